/*
 * Builds menus as flat lists of variant values: shared constant fragments are joined in display
 * order, and entries the facts rule out are erased where needed. itemContextMenuContent corrects a
 * copy of the facts and then picks a composer by cell kind. The Trash, shortcut and file composers
 * build the item's own entries and pass them to a common step that adds the palette section or the
 * multi-removal, while the application composer places its palette section itself. describe goes
 * the other way and turns one entry into text.
 */
#include "items/interaction/item_context_menu_content.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelmar {

namespace {

using List = std::vector<MenuContent>;
using enum MenuEntry;

// Built on the first call and shared afterwards, so callers copy the list before adding entries of
// their own.
const List& paletteSettingsEntries() {
    static const List list{paletteVisibility, paletteLayer, paletteAnchor, paletteMaterial, paletteMagnification};
    return list;
}

// Each enumerator becomes its own variant alternative, so TrashContextMenuCommand::open and
// RunningInBackgroundApplicationAction::open differ although both are called open: comparing two
// entries looks at the alternative first and at the value second.
const List kTrashEntries{TrashContextMenuCommand::open, separator, TrashContextMenuCommand::emptyTrash};
const List kShortcutEntries{ShortcutContextMenuCommand::run, ShortcutContextMenuCommand::edit, replaceShortcut};
const List kEditEntries{replaceItem, separator, customizeItem};
// The composers leave this pair out while Option is down; removeItems is then in the list instead,
// from the palette section or from kMultiRemoval.
const List kRemoval{separator, removeItem};
const List kMultiRemoval{separator, removeItems};
const List kFileEntries{ResolvedItemContextMenuCommand::primaryAction, ResolvedItemContextMenuCommand::revealInFinder,
                        ResolvedItemContextMenuCommand::copyPath};
const List kVolumeEntries{ResolvedItemContextMenuCommand::primaryAction, ResolvedItemContextMenuCommand::copyPath};
const List kEject{separator, ResolvedItemContextMenuCommand::ejectVolume};
// The separator comes last because kFileEditEntries follows directly: the edit menu of a volume
// reads hideWhenNotMounted, separator, replaceItem.
const List kVolumeEditHead{hideWhenNotMounted, separator};
const List kFileEditEntries{replaceItem,       separator,           customizeItem,
                            squircleJailbreak, folderContentsStyle, folderIconStyle};
const List kContentsStyleTail{separator, folderContentsStyle};
const List kBadgeEntry{separator, notificationBadgeVisibility};
// This is the fullest form of the list. applicationMenu erases the reopen, reopenAndShowAll and
// unminimize entries without Option, and keepRunningApplication when the facts hide it, so a new
// Option entry needs a place here and an erase there.
const List kRunningApplicationEntries{RunningApplicationClickAction::showAllWindows,
                                      unminimizeAllApplicationWindows,
                                      RunningApplicationClickAction::activate,
                                      RunningApplicationClickAction::reopen,
                                      RunningApplicationClickAction::reopenAndShowAll,
                                      RunningApplicationClickAction::hide,
                                      separator,
                                      keepRunningApplication};
const List kBackgroundApplicationEntries{RunningInBackgroundApplicationAction::open, separator, keepRunningApplication};

// Both application edit lists share their head.
List applicationEditEntries(bool saved) {
    // applicationPosition must keep a separator right behind it, since applicationMenu erases the
    // two together when the position is not shown.
    List list{applicationPosition, separator, ApplicationFileCommand::revealInFinder, ApplicationFileCommand::copyPath};
    const List tail =
        saved
            ? List{separator, customizeItem, squircleJailbreak, separator, removeSavedApplicationPosition}
            : List{replaceItem,          separator, customizeItem, squircleJailbreak, separator, keepRunningApplication,
                   removeApplicationItem};
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
}

// The two arguments must be different lists: inserting a vector's own range into itself is
// undefined.
void append(List& list, const List& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// The content must not refer to an element of the list, because std::remove moves elements while
// it is still comparing against it. The remaining entries keep their order, and separators around
// an erased entry stay.
void removeAll(List& list, const MenuContent& content) {
    list.erase(std::remove(list.begin(), list.end(), content), list.end());
}

List paletteEntries(bool editing) {
    List list = paletteSettingsEntries();
    list.push_back(separator);
    if (editing) {
        list.push_back(removeItems);
    }
    list.push_back(editPalette);
    return list;
}

// removeItems appears once at most: outside editing Option puts it on top, and in edit mode
// paletteEntries adds it. With Option outside editing the result has ten entries: the Palette
// header, removeItems, five settings, a separator, editPalette and the Item header.
List paletteSection(bool editing, bool option) {
    List list{MenuSectionHeader::palette};
    if (!editing && option) {
        list.push_back(removeItems);
    }
    append(list, paletteEntries(editing));
    list.push_back(MenuSectionHeader::item);
    return list;
}

// The palette section before the item's entries, or the multi-removal after them with Option.
List withPaletteSection(const ItemMenuFacts& facts, const List& base) {
    // The palette section already deals with removeItems, so returning here keeps the
    // multi-removal tail from adding it a second time.
    if (facts.includesPaletteSettings) {
        List list = paletteSection(facts.editing, facts.option);
        append(list, base);
        return list;
    }
    List list = base;
    if (facts.option) {
        append(list, kMultiRemoval);
    }
    return list;
}

List trashMenu(const ItemMenuFacts& facts) {
    List base = kTrashEntries;
    if (facts.editing) {
        append(base, kEditEntries);
    }
    // Removal is offered in edit mode, without a palette model, or when removalOutsideEditMode
    // allows it. With just that last fact set, no Option and no palette section, the menu is open,
    // separator, emptyTrash, separator, removeItem.
    const bool removal = facts.editing || !facts.hasPaletteModel || facts.removalOutsideEditMode;
    if (removal && !facts.option) {
        append(base, kRemoval);
    }
    List list = withPaletteSection(facts, base);
    // Erasing after composition can leave a separator at the front: in the case traced above,
    // canOpenTrash being false gives separator, emptyTrash, separator, removeItem.
    if (!facts.canOpenTrash) {
        removeAll(list, TrashContextMenuCommand::open);
    }
    if (!facts.canEmptyTrash) {
        removeAll(list, TrashContextMenuCommand::emptyTrash);
    }
    return list;
}

List shortcutMenu(const ItemMenuFacts& facts) {
    List base = kShortcutEntries;
    if (facts.editing) {
        append(base, kEditEntries);
    }
    // The same removal rule as for the Trash. In edit mode without Option the item part is run,
    // edit, replaceShortcut, replaceItem, separator, customizeItem, separator, removeItem.
    const bool removal = facts.editing || !facts.hasPaletteModel || facts.removalOutsideEditMode;
    if (removal && !facts.option) {
        append(base, kRemoval);
    }
    return withPaletteSection(facts, base);
}

List fileMenu(const ItemMenuFacts& facts) {
    List base;
    if (facts.isVolume) {
        base = kVolumeEntries;
        if (facts.isMountedVolume) {
            append(base, kEject);
        }
        if (facts.editing) {
            append(base, kVolumeEditHead);
        }
    } else {
        base = kFileEntries;
    }
    if (facts.editing) {
        append(base, kFileEditEntries);
        if (!facts.option) {
            append(base, kRemoval);
        }
    } else if (!facts.option && (!facts.hasPaletteModel || facts.removalOutsideEditMode)) {
        append(base, kRemoval);
    }
    // This entry needs Option down and kRemoval needs it up, so the two groups never meet in one
    // menu.
    if (facts.option && facts.isApplicationBundle && facts.hasPaletteModel && facts.showsNotificationBadges) {
        append(base, kBadgeEntry);
    }
    List list = withPaletteSection(facts, base);
    // kFileEditEntries already holds folderContentsStyle, so adding the tail outside edit mode
    // alone keeps the entry single. It is added after withPaletteSection, so with Option and no
    // palette section it comes below removeItems.
    if (!facts.editing) {
        append(list, kContentsStyleTail);
    }
    return list;
}

List applicationMenu(const ItemMenuFacts& facts) {
    // Saved and other cells have running false, which also makes background, forceQuit and badge
    // false; outside edit mode they get the plain running list.
    const bool running = facts.kind == ItemMenuCellKind::runningApplication;
    const bool background = running && facts.runsInBackground;
    // Force quit takes the place of quit when a process is alive and either Option is down or the
    // application is unresponsive, so an unresponsive one gets it without Option.
    const bool forceQuit = running && facts.hasLiveProcess && (facts.option || facts.isUnresponsive);
    // Without a palette model the wish to hide the entry is ignored.
    const bool showsKeep = !facts.hidesKeepInPaletteEntry || !facts.hasPaletteModel;
    const bool badge =
        running && facts.hasBundleIdentifier && facts.option && facts.hasPaletteModel && facts.showsNotificationBadges;
    List base;
    if (facts.editing) {
        base = applicationEditEntries(facts.kind == ItemMenuCellKind::savedApplication);
        if (!facts.showsApplicationPosition) {
            // erase returns the position behind the removed entry, which is the separator in both
            // edit lists; taking that too makes the menu start at revealInFinder. The end checks
            // cover a list that lacks the entry or ends with it.
            const auto position = std::find(base.begin(), base.end(), MenuContent{applicationPosition});
            if (position != base.end()) {
                const auto next = base.erase(position);
                if (next != base.end() && *next == MenuContent{separator}) {
                    base.erase(next);
                }
            }
        }
    } else {
        base = background ? kBackgroundApplicationEntries : kRunningApplicationEntries;
    }
    if (badge) {
        append(base, kBadgeEntry);
    }
    if (!facts.editing && facts.includesQuitApplicationAction) {
        base.push_back(separator);
        // A background application gets stop even when forceQuit is true.
        if (background) {
            base.push_back(RunningInBackgroundApplicationAction::stop);
        } else {
            base.push_back(forceQuit ? RunningApplicationTerminationAction::forceQuit
                                     : RunningApplicationTerminationAction::quit);
        }
    }
    // The edit lists hold none of these three, so this changes nothing there. The running list
    // shrinks from eight entries to five: showAllWindows, activate, hide, separator,
    // keepRunningApplication, with any badge and quit groups behind them.
    if (!facts.option) {
        removeAll(base, RunningApplicationClickAction::reopen);
        removeAll(base, RunningApplicationClickAction::reopenAndShowAll);
        removeAll(base, unminimizeAllApplicationWindows);
    }
    if (!showsKeep && !facts.editing) {
        removeAll(base, keepRunningApplication);
    }
    if (!facts.includesPaletteSettings) {
        return base;
    }
    // paletteSection is not used here, so Option alone does not bring removeItems into an
    // application's menu; edit mode still does, through paletteEntries.
    List list{MenuSectionHeader::palette};
    append(list, paletteEntries(facts.editing));
    list.push_back(MenuSectionHeader::item);
    append(list, base);
    return list;
}

} // namespace

const char* title(MenuSectionHeader header) {
    return header == MenuSectionHeader::palette ? "Palette" : "Item";
}

std::vector<MenuContent> itemContextMenuContent(const ItemMenuFacts& given) {
    // The composers receive this corrected copy and may rely on it, for example on editing being
    // false whenever there is no palette model.
    ItemMenuFacts facts = given;
    // Without a palette model: palette settings shown, not editing, no badges.
    if (!facts.hasPaletteModel) {
        facts.includesPaletteSettings = true;
        facts.editing = false;
        facts.showsNotificationBadges = false;
    }
    switch (facts.kind) {
    case ItemMenuCellKind::divider:
    case ItemMenuCellKind::spacer:
        // Dividers and spacers look at neither Option nor includesPaletteSettings: outside edit
        // mode they get the palette's entries without section headers.
        if (facts.editing) {
            return {removeItem};
        }
        return [] {
            List list = paletteSettingsEntries();
            list.push_back(separator);
            list.push_back(editPalette);
            return list;
        }();
    case ItemMenuCellKind::trash:
        return trashMenu(facts);
    case ItemMenuCellKind::shortcut:
        return shortcutMenu(facts);
    case ItemMenuCellKind::handoff:
        // An empty list is a valid result: outside edit mode this kind has no entries at all.
        return facts.editing ? List{customizeItem} : List{};
    case ItemMenuCellKind::file:
        return fileMenu(facts);
    case ItemMenuCellKind::runningApplication:
    case ItemMenuCellKind::savedApplication:
    case ItemMenuCellKind::other:
        break;
    }
    return applicationMenu(facts);
}

std::vector<MenuContent> paletteContextMenuContent(bool editing) {
    return paletteEntries(editing);
}

std::string describe(const MenuContent& content) {
    // std::visit needs an overload for each alternative, so a type added to MenuContent does not
    // compile until it has one here.
    struct Describe {
        std::string operator()(ResolvedItemContextMenuCommand c) const {
            // Names are found by enum position and must follow the order of declaration; at()
            // throws std::out_of_range for a value past the last name.
            static constexpr std::array<std::string_view, 4> names{"primaryAction", "revealInFinder", "copyPath",
                                                                   "ejectVolume"};
            return "resolvedItemAction(" + std::string(names.at(static_cast<std::size_t>(c))) + ")";
        }
        std::string operator()(ShortcutContextMenuCommand c) const {
            return c == ShortcutContextMenuCommand::run ? "shortcutAction(run)" : "shortcutAction(edit)";
        }
        std::string operator()(TrashContextMenuCommand c) const {
            return c == TrashContextMenuCommand::open ? "trashAction(open)" : "trashAction(emptyTrash)";
        }
        std::string operator()(RunningApplicationClickAction c) const {
            static constexpr std::array<std::string_view, 9> names{
                "showAllWindows", "activate", "reopen",       "reopenAndShowAll", "hide",
                "revealInFinder", "quit",     "hidePrevious", "hideOthers"};
            return "runningApplicationAction(" + std::string(names.at(static_cast<std::size_t>(c))) + ")";
        }
        std::string operator()(RunningApplicationTerminationAction c) const {
            return c == RunningApplicationTerminationAction::quit ? "runningApplicationTermination(quit)"
                                                                  : "runningApplicationTermination(forceQuit)";
        }
        std::string operator()(RunningInBackgroundApplicationAction c) const {
            return c == RunningInBackgroundApplicationAction::open ? "runningInBackgroundApplicationAction(open)"
                                                                   : "runningInBackgroundApplicationAction(stop)";
        }
        std::string operator()(ApplicationFileCommand c) const {
            return c == ApplicationFileCommand::revealInFinder ? "applicationFileCommand(revealInFinder)"
                                                               : "applicationFileCommand(copyPath)";
        }
        std::string operator()(MenuSectionHeader header) const {
            return std::string("sectionHeader(") + title(header) + ")";
        }
        std::string operator()(MenuEntry entry) const {
            // Must stay in the order of MenuEntry: removeItem has index 13 and finds the
            // fourteenth name. An enumerator inserted there without a name at the same place here
            // shifts the text of every entry behind it.
            static constexpr std::array<std::string_view, 22> names{"hideWhenNotMounted",
                                                                    "folderContentsStyle",
                                                                    "folderIconStyle",
                                                                    "replaceShortcut",
                                                                    "unminimizeAllApplicationWindows",
                                                                    "keepRunningApplication",
                                                                    "removeApplicationItem",
                                                                    "applicationPosition",
                                                                    "notificationBadgeVisibility",
                                                                    "removeSavedApplicationPosition",
                                                                    "replaceItem",
                                                                    "customizeItem",
                                                                    "squircleJailbreak",
                                                                    "removeItem",
                                                                    "removeItems",
                                                                    "paletteVisibility",
                                                                    "paletteLayer",
                                                                    "paletteAnchor",
                                                                    "paletteMaterial",
                                                                    "paletteMagnification",
                                                                    "editPalette",
                                                                    "separator"};
            return std::string(names.at(static_cast<std::size_t>(entry)));
        }
    };
    return std::visit(Describe{}, content);
}

} // namespace zelmar
