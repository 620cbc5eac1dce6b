/*
 * Maps gestures to freshly allocated action objects and builds the context those actions run in. A
 * primary click first goes through resolveFolderClickAction; an empty result there sends the item
 * on to the defaults by kind. Drops are matched against the cell's content first and against its
 * stored item kind last, and a null result means that the drop is not taken. Choosing an action
 * reads only the arguments, apart from the Command click on a file, which builds a context from
 * the router's services to ask whether the file can be revealed.
 */
#include "items/interaction/item_interaction_router.h"

#include "items/interaction/item_actions.h"
#include "items/interaction/item_drop_actions.h"
#include "items/shortcuts/shortcut_item_action.h"
#include "items/volumes/volume_item_action.h"
#include "platform/windows/input_event.h"

namespace zelmar {

namespace {

using flags = platform::ModifierFlags;

// The palette's folder-click setting, or its built-in default without a palette.
FolderClickAction setting(const std::optional<PaletteConfiguration>& configuration,
                          FolderClickAction PaletteSettings::*field, FolderClickAction fallback) {
    // The member pointer belongs to PaletteSettings but is applied to the configuration itself, so
    // PaletteConfiguration has to keep PaletteSettings as an accessible base.
    return configuration ? (*configuration).*field : fallback;
}

// Picks the style in the order item, palette, built-in list. The configuration's entry with the
// same id replaces the resolved item's own copy completely: if that entry has no style, the
// palette's style is used even when the resolved copy carries one.
FolderContentsStyle contentsStyle(const ResolvedItem& item, const std::optional<PaletteConfiguration>& configuration) {
    // Needs item.item to be set. The pointer refers either to the resolved item or to the
    // configuration's vector, and both outlast this call.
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

// The order of the tests is the precedence, so the first held key decides and later ones are
// ignored. Command with Shift gives the Command setting, and Control with Command and Option gives
// the right-click setting. Only Command with Option has a combined setting of its own.
std::optional<FolderClickAction>
ItemInteractionRouter::resolveFolderClickAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                                const std::optional<PaletteConfiguration>& configuration) {
    if (item.item->kind != PaletteItemKind::folder && item.item->kind != PaletteItemKind::volume) {
        return std::nullopt;
    }
    const auto held = [modifierFlags](std::uint64_t flag) { return (modifierFlags & flag) != 0; };
    // ItemPressMachine adds this flag to a secondary press, so flags coming from there resolve
    // like a Control-click.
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

// Needs item.item to be set, because its kind is read without a test. Each folder-click value
// returns inside the switch, so folders and volumes do not reach the file test below.
std::unique_ptr<ItemAction>
ItemInteractionRouter::primaryAction(const ResolvedItem& item, std::uint64_t modifierFlags,
                                     const std::optional<PaletteConfiguration>& configuration) const {
    if (const std::optional<FolderClickAction> folderAction =
            resolveFolderClickAction(item, modifierFlags, configuration)) {
        switch (*folderAction) {
        case FolderClickAction::openInFinder:
            // Goes through the default for the kind, so a volume gets openOrMount here while a
            // folder gets the plain open action.
            return defaultAction(item.item->kind);
        case FolderClickAction::revealInFinder:
            return std::make_unique<RevealInFinderAction>();
        case FolderClickAction::showContents:
            return std::make_unique<ShowFolderContentsAction>(contentsStyle(item, configuration));
        // A click configured for the context menu yields an action that does nothing, since no
        // menu is opened on this path. A caller that wants the menu can ask
        // resolveFolderClickAction before it gets here.
        case FolderClickAction::contextMenu:
        case FolderClickAction::doNothing:
            return std::make_unique<DoNothingItemAction>();
        }
    }
    // Other held keys do not matter as long as Command is among them. When the reveal is not
    // available for this item, control falls through and the file gets its default open action
    // instead.
    if (item.item->kind == PaletteItemKind::file && (modifierFlags & flags::command) != 0) {
        auto reveal = std::make_unique<RevealInFinderAction>();
        if (reveal->isAvailableIn(context(item))) {
            return reveal;
        }
    }
    return defaultAction(item.item->kind);
}

// Kinds not tested here end at OpenFileAction, so a new kind that must not open like a file needs
// its own branch above the last line.
std::unique_ptr<ItemAction> ItemInteractionRouter::defaultAction(const PaletteItemKind& kind) {
    if (kind == PaletteItemKind::folder) {
        return std::make_unique<OpenFolderInFinderAction>();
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

// The order matters: a cell with an application URL opens the dropped files even if a later test
// would match it as well.
std::unique_ptr<ItemDropAction> ItemInteractionRouter::dropAction(const PalettePresentationItem& cell) const {
    if (cell.applicationURL()) {
        return std::make_unique<OpenWithAppAction>();
    }
    if (const ResolvedItem* item = cell.resolvedItem(); item != nullptr && item->isFolderLike()) {
        return std::make_unique<MoveOrCopyIntoFolderAction>();
    }
    if (std::holds_alternative<PalettePresentationItem::Trash>(cell.content.value())) {
        return std::make_unique<MoveToTrashAction>();
    }
    // Reached by cells whose content matched none of the tests above; the stored item's kind still
    // decides. A plain file item, for instance, goes on to the overload by kind and gets null
    // there.
    if (const std::optional<PaletteItem> item = cell.paletteItem()) {
        return dropAction(item->kind);
    }
    return nullptr;
}

// Returns null for kinds that take no drops, such as files and shortcuts, so callers have to test
// the result.
std::unique_ptr<ItemDropAction> ItemInteractionRouter::dropAction(const PaletteItemKind& kind) {
    if (kind == PaletteItemKind::folder || kind == PaletteItemKind::volume) {
        return std::make_unique<MoveOrCopyIntoFolderAction>();
    }
    if (kind == PaletteItemKind::app) {
        return std::make_unique<OpenWithAppAction>();
    }
    if (kind == PaletteItemKind::trash) {
        return std::make_unique<MoveToTrashAction>();
    }
    return nullptr;
}

// The commands are handed out without asking isAvailableIn, unlike the Command click in
// primaryAction.
std::unique_ptr<ItemAction> ItemInteractionRouter::action(ResolvedItemContextMenuCommand command,
                                                          const ResolvedItem& item) {
    switch (command) {
    case ResolvedItemContextMenuCommand::primaryAction:
        // Only the unmounted status selects the plain mount command; a volume in another status
        // gets openOrMount from defaultAction.
        if (item.item->kind == PaletteItemKind::volume && item.status == ResolvedItem::Status::unmounted) {
            return std::make_unique<VolumeItemAction>(VolumeItemAction::Command::mount);
        }
        return defaultAction(item.item->kind);
    case ResolvedItemContextMenuCommand::revealInFinder:
        return std::make_unique<RevealInFinderAction>();
    case ResolvedItemContextMenuCommand::copyPath:
        return std::make_unique<CopyPathAction>();
    case ResolvedItemContextMenuCommand::ejectVolume:
        return std::make_unique<VolumeItemAction>(VolumeItemAction::Command::eject);
    }
    // Reached only with a value outside the four enumerators, since each case returns.
    return std::make_unique<DoNothingItemAction>();
}

// Everything except emptyTrash opens the Trash, so a command added to the enumeration would do so
// too until it gets a branch.
std::unique_ptr<ItemAction> ItemInteractionRouter::action(TrashContextMenuCommand command) {
    if (command == TrashContextMenuCommand::emptyTrash) {
        return std::make_unique<EmptyTrashAction>(true);
    }
    return std::make_unique<OpenTrashAction>();
}

// The first five values are passed by position and must keep the order in which ItemActionContext
// takes them; the others are assigned by name. The payload stays empty unless the caller supplies
// one, as in primaryAction's availability check.
ItemActionContext ItemInteractionRouter::context(const PalettePresentationItem& cell,
                                                 std::optional<DropPayload> payload) const {
    ItemActionContext made{cell, shortcutService, access, fileOperations, openURL};
    made.bookmarks = bookmarks;
    made.trashState = trashState;
    made.moveDirectoryPolicy = moveDirectoryPolicy;
    made.directMoves = directMoves;
    made.queues = queues;
    made.payload = std::move(payload);
    return made;
}

ItemActionContext ItemInteractionRouter::context(const ResolvedItem& item, std::optional<DropPayload> payload) const {
    return context(cellFor(item), std::move(payload));
}

// Wraps the item as File content whatever its kind, so a folder or volume arrives in that form
// too. The cell's id comes from the item's id, which gives repeated calls for one item the same
// cell id.
PalettePresentationItem ItemInteractionRouter::cellFor(const ResolvedItem& item) {
    return PalettePresentationItem{PalettePresentationItem::File{item},
                                   PalettePresentationItemID::paletteItem(item.item->id)};
}

} // namespace zelmar
