#include "items/interaction/item_interaction_router.h"

#include "items/interaction/item_actions.h"
#include "items/shortcuts/shortcut_item_action.h"
#include "items/volumes/volume_item_action.h"
#include "platform/windows/input_event.h"

namespace zelmar {

namespace {

using flags = platform::ModifierFlags;

// The palette's folder-click setting, or its built-in default without a palette.
FolderClickAction setting(const std::optional<PaletteConfiguration>& configuration,
                          FolderClickAction PaletteSettings::*field, FolderClickAction fallback) {
    return configuration ? (*configuration).*field : fallback;
}

FolderContentsStyle contentsStyle(const ResolvedItem& item, const std::optional<PaletteConfiguration>& configuration) {
    const PaletteItem* stored = &*item.item;
    if (configuration) {
        for (const PaletteItem& candidate : configuration->items) {
            if (candidate.id == item.item->id) {
                stored = &candidate;
                break;
            }
        }
    }
    if (stored->folderContentsStyle) {
        return *stored->folderContentsStyle;
    }
    return configuration ? configuration->folderContentsStyle : FolderContentsStyle::list;
}

} // namespace

std::optional<FolderClickAction>
ItemInteractionRouter::resolveFolderClickAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                                const std::optional<PaletteConfiguration>& configuration) {
    if (item.item->kind != PaletteItemKind::folder && item.item->kind != PaletteItemKind::volume) {
        return std::nullopt;
    }
    const auto held = [modifierFlags](std::uint64_t flag) { return (modifierFlags & flag) != 0; };
    if (held(flags::control)) {
        return setting(configuration, &PaletteSettings::folderRightClickAction, FolderClickAction::contextMenu);
    }
    if (held(flags::command)) {
        return held(flags::option) ? setting(configuration, &PaletteSettings::folderCommandOptionClickAction,
                                             FolderClickAction::openInFinder)
                                   : setting(configuration, &PaletteSettings::folderCommandClickAction,
                                             FolderClickAction::revealInFinder);
    }
    if (held(flags::option)) {
        return setting(configuration, &PaletteSettings::folderOptionClickAction, FolderClickAction::doNothing);
    }
    if (held(flags::shift)) {
        return setting(configuration, &PaletteSettings::folderShiftClickAction, FolderClickAction::doNothing);
    }
    return setting(configuration, &PaletteSettings::folderClickAction, FolderClickAction::showContents);
}

std::unique_ptr<ItemAction>
ItemInteractionRouter::primaryAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                     const std::optional<PaletteConfiguration>& configuration) const {
    if (const std::optional<FolderClickAction> folderAction =
            resolveFolderClickAction(item, modifierFlags, configuration)) {
        switch (*folderAction) {
        case FolderClickAction::openInFinder:
            return defaultAction(item.item->kind);
        case FolderClickAction::revealInFinder:
            return std::make_unique<RevealInFinderAction>();
        case FolderClickAction::showContents:
            return std::make_unique<ShowFolderContentsAction>(contentsStyle(item, configuration));
        case FolderClickAction::contextMenu:
        case FolderClickAction::doNothing:
            return std::make_unique<DoNothingItemAction>();
        }
    }
    if (item.item->kind == PaletteItemKind::file && (modifierFlags & flags::command) != 0) {
        auto reveal = std::make_unique<RevealInFinderAction>();
        if (reveal->isAvailableIn(context(item))) {
            return reveal;
        }
    }
    return defaultAction(item.item->kind);
}

std::unique_ptr<ItemAction> ItemInteractionRouter::defaultAction(const PaletteItemKind& kind) {
    if (kind == PaletteItemKind::folder) {
        return std::make_unique<OpenFileAction>(OpenFileAction::Kind::folder);
    }
    if (kind == PaletteItemKind::volume) {
        return std::make_unique<VolumeItemAction>(VolumeItemAction::Command::openOrMount);
    }
    if (kind == PaletteItemKind::app) {
        return std::make_unique<LaunchAppAction>();
    }
    if (kind == PaletteItemKind::shortcut) {
        return std::make_unique<ShortcutItemAction>(ShortcutContextMenuCommand::run);
    }
    if (kind == PaletteItemKind::trash) {
        return std::make_unique<OpenTrashAction>();
    }
    return std::make_unique<OpenFileAction>();
}

ItemActionContext ItemInteractionRouter::context(const PalettePresentationItem& cell) const {
    return ItemActionContext{cell, shortcutService, access, fileOperations, openURL};
}

ItemActionContext ItemInteractionRouter::context(const ResolvedItem& item) const {
    return context(cellFor(item));
}

PalettePresentationItem ItemInteractionRouter::cellFor(const ResolvedItem& item) {
    return PalettePresentationItem{PalettePresentationItem::File{item},
                                   PalettePresentationItemID::paletteItem(item.item->id)};
}

} // namespace zelmar
