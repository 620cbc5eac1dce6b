#pragma once

// ItemInteractionRouter: which item action a gesture on a palette item means (a primary click
// under the click settings of the item's palette, a drop onto a cell, a context-menu command), and
// the action context for an item built from the services it holds. It never performs anything;
// every call makes fresh action values.
//
// - Folder and volume items follow the palette's folder-click settings (Control wins over every
//   other key, Command over Option and Shift, Option over Shift); without a configuration the
//   built-in defaults apply.
// - Other kinds get their default action, except that Command reveals a resolved file.
// - Drops: application cells open the files, folder-like items take them in, the Trash recycles
//   them; dividers, spacers and the other cells take none.
// - The menu's primary command ignores the click settings: the kind's default, or mounting an
//   unmounted volume.
// Main thread only.

#include "items/item_action.h"
#include "model/palettes/palette_configuration.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar {

enum class TrashContextMenuCommand { open, emptyTrash };
enum class ResolvedItemContextMenuCommand { primaryAction, revealInFinder, copyPath, ejectVolume };

struct ItemInteractionRouter {
    ShortcutService shortcutService;
    SecurityScopedResourceAccess access;
    FileOperations fileOperations;
    // Opens a URL through the workspace; false when it refuses.
    std::function<bool(const Url&)> openURL;
    BookmarkServices bookmarks;
    std::shared_ptr<DirectMoveDirectoryPolicy> moveDirectoryPolicy;
    DirectMoveEnvironment directMoves;
    ItemActionQueues queues;
    std::optional<TrashStateUpdates> trashState;

    // The action of a primary click with `modifierFlags` on `item`.
    std::unique_ptr<ItemAction> primaryAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                              const std::optional<PaletteConfiguration>& configuration) const;
    // Nothing for items that are neither folders nor volumes.
    static std::optional<FolderClickAction>
    resolveFolderClickAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                             const std::optional<PaletteConfiguration>& configuration);
    static std::unique_ptr<ItemAction> defaultAction(const PaletteItemKind& kind);

    // What a drop onto the cell does; nothing when it takes no drops.
    std::unique_ptr<ItemDropAction> dropAction(const PalettePresentationItem& cell) const;
    static std::unique_ptr<ItemDropAction> dropAction(const PaletteItemKind& kind);
    static std::unique_ptr<ItemAction> action(ResolvedItemContextMenuCommand command, const ResolvedItem& item);
    static std::unique_ptr<ItemAction> action(TrashContextMenuCommand command);

    // The context for a cell, or for a pinned item's own cell; no folder presentation, no launch
    // report.
    ItemActionContext context(const PalettePresentationItem& cell,
                              std::optional<DropPayload> payload = std::nullopt) const;
    ItemActionContext context(const ResolvedItem& item, std::optional<DropPayload> payload = std::nullopt) const;
    // The cell an action on a pinned item targets.
    static PalettePresentationItem cellFor(const ResolvedItem& item);
};

} // namespace zelmar
