#pragma once

// ItemInteractionRouter: which item action a gesture on a palette item means, under the click
// settings of the item's palette, and the action context for an item built from the services it
// holds. It never performs anything; every call makes fresh action values.
//
// - Folder and volume items follow the palette's folder-click settings (Control wins over every
//   other key, Command over Option and Shift, Option over Shift); without a configuration the
//   built-in defaults apply.
// - Other kinds get their default action, except that Command reveals a resolved file.
// Main thread only.

#include "items/item_action.h"
#include "model/palettes/palette_configuration.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar {

struct ItemInteractionRouter {
    ShortcutService shortcutService;
    SecurityScopedResourceAccess access;
    FileOperations fileOperations;
    // Opens a URL through the workspace; false when it refuses.
    std::function<bool(const Url&)> openURL;

    // The action of a primary click with `modifierFlags` on `item`.
    std::unique_ptr<ItemAction> primaryAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                              const std::optional<PaletteConfiguration>& configuration) const;
    // Nothing for items that are neither folders nor volumes.
    static std::optional<FolderClickAction>
    resolveFolderClickAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                             const std::optional<PaletteConfiguration>& configuration);
    static std::unique_ptr<ItemAction> defaultAction(const PaletteItemKind& kind);

    // The context for a cell, or for a pinned item's own cell; no folder presentation, no launch
    // report.
    ItemActionContext context(const PalettePresentationItem& cell) const;
    ItemActionContext context(const ResolvedItem& item) const;
    // The cell an action on a pinned item targets.
    static PalettePresentationItem cellFor(const ResolvedItem& item);
};

} // namespace zelmar
