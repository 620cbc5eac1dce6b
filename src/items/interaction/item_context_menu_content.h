#pragma once

// The content of an item's context menu, as an ordered list of entries chosen by the cell's kind,
// the edit mode, the Option key and the palette's settings. The list is composed first and turned
// into menu items afterwards; an entry that does not apply to the cell then adds nothing, and the
// separators are tidied in a last pass, so the lists here may hold separators freely.
// Pure values; the lists are the same for equal facts.

#include "items/interaction/item_interaction_router.h"
#include "items/shortcuts/shortcut_item_action.h"
#include "model/placement/running_application_behavior.h"
#include "running/operations/running_application_operations.h"

#include <string>
#include <variant>
#include <vector>

namespace zelmar {

enum class RunningInBackgroundApplicationAction { open, stop };
enum class ApplicationFileCommand { revealInFinder, copyPath };

// The two section headers, "Palette" and "Item".
enum class MenuSectionHeader { palette, item };
const char* title(MenuSectionHeader header);

// The entries without a payload.
enum class MenuEntry {
    hideWhenNotMounted,
    folderContentsStyle,
    folderIconStyle,
    replaceShortcut,
    unminimizeAllApplicationWindows,
    keepRunningApplication,
    removeApplicationItem,
    applicationPosition,
    notificationBadgeVisibility,
    removeSavedApplicationPosition,
    replaceItem,
    customizeItem,
    squircleJailbreak,
    removeItem,
    removeItems,
    paletteVisibility,
    paletteLayer,
    paletteAnchor,
    paletteMaterial,
    paletteMagnification,
    editPalette,
    separator,
};

using MenuContent =
    std::variant<ResolvedItemContextMenuCommand, ShortcutContextMenuCommand, TrashContextMenuCommand,
                 RunningApplicationClickAction, RunningApplicationTerminationAction,
                 RunningInBackgroundApplicationAction, ApplicationFileCommand, MenuSectionHeader, MenuEntry>;

enum class ItemMenuCellKind {
    divider,
    // A spacer of a known spacer kind; others count as `other`.
    spacer,
    trash,
    shortcut,
    handoff,
    // A pinned file, folder, application or volume.
    file,
    runningApplication,
    savedApplication,
    // Minimized windows and spacers of no known kind.
    other,
};

// What the composition looks at, read once per menu.
struct ItemMenuFacts {
    ItemMenuCellKind kind = ItemMenuCellKind::file;
    bool hasPaletteModel = true;
    // Any edit mode, quick or plain.
    bool editing = false;
    bool option = false;
    bool includesPaletteSettings = true;
    bool removalOutsideEditMode = false;
    bool showsNotificationBadges = false;
    // The Trash.
    bool canOpenTrash = true;
    bool canEmptyTrash = true;
    // Files.
    bool isVolume = false;
    bool isMountedVolume = false;
    bool isApplicationBundle = false;
    // Running and saved applications.
    bool runsInBackground = false;
    bool includesQuitApplicationAction = true;
    bool hasLiveProcess = false;
    bool isUnresponsive = false;
    bool showsApplicationPosition = false;
    bool hidesKeepInPaletteEntry = false;
    bool hasBundleIdentifier = false;
};

std::vector<MenuContent> itemContextMenuContent(const ItemMenuFacts& facts);
// The palette's own menu (no cell).
std::vector<MenuContent> paletteContextMenuContent(bool editing);

// "resolvedItemAction(copyPath)", "separator", "sectionHeader(Palette)" …: for logs and tests.
std::string describe(const MenuContent& content);

} // namespace zelmar
