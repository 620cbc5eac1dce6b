// The entries of item context menus, per cell kind, as golden lists: what the composition puts in,
// before entries that do not apply and redundant separators drop out.

#include "items/interaction/item_context_menu_content.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

// Joins the descriptions with ", " so that a whole menu compares as one string and a failing case
// prints both lists in full. An empty list gives "", which is what Handoff outside edit mode
// expects.
std::string listOf(const std::vector<MenuContent>& list) {
    std::string text;
    for (const MenuContent& content : list) {
        // The comma depends on text still being empty, so the first entry gets none: "separator",
        // then "separator, removeItem".
        text += (text.empty() ? "" : ", ") + describe(content);
    }
    return text;
}

// Starts from default facts, sets the kind and applies adjust last, so a case spells out only what
// differs from the defaults. A changed default in ItemMenuFacts therefore shifts every case that
// does not set that field. adjust is a plain function pointer, so the lambdas passed here cannot
// capture anything.
ItemMenuFacts facts(ItemMenuCellKind kind, void (*adjust)(ItemMenuFacts&) = nullptr) {
    ItemMenuFacts f;
    f.kind = kind;
    if (adjust) {
        adjust(f);
    }
    return f;
}

// The head of an expected list with palette settings and without Option. It ends in the Item
// header and has no trailing comma, so each case appends its own entries starting with ", ". The
// Option cases cannot use it, because removeItems lands inside the section, and neither can the
// divider, which has no headers.
const std::string kPaletteSection =
    "sectionHeader(Palette), paletteVisibility, paletteLayer, paletteAnchor, "
    "paletteMaterial, paletteMagnification, separator, editPalette, sectionHeader(Item)";

// Each row is the complete, ordered result for one set of facts, so an added, moved or dropped
// entry or separator fails the rows it touches.
TEST(ItemContextMenuContentTest, GoldenListsPerCellKind) {
    using K = ItemMenuCellKind;
    const struct {
        std::string name;
        ItemMenuFacts facts;
        std::string expected;
    } cases[] = {
        {"document", facts(K::file),
         kPaletteSection + ", resolvedItemAction(primaryAction), resolvedItemAction(revealInFinder), "
                           "resolvedItemAction(copyPath), separator, folderContentsStyle"},
        {"document, removal outside edit mode, no palette settings",
         facts(K::file,
               [](ItemMenuFacts& f) {
                   // Without palette settings both section headers go too, and the list starts
                   // directly with the primary action. removeItem comes between separators of its
                   // own, although editing is not set.
                   f.includesPaletteSettings = false;
                   f.removalOutsideEditMode = true;
               }),
         "resolvedItemAction(primaryAction), resolvedItemAction(revealInFinder), resolvedItemAction(copyPath), "
         "separator, removeItem, separator, folderContentsStyle"},
        {"document with Option: multi-removal under the header, no single removal",
         facts(K::file,
               [](ItemMenuFacts& f) {
                   // Option wins over the single removal: removalOutsideEditMode is set, yet only
                   // removeItems appears, directly under the Palette header.
                   f.option = true;
                   f.removalOutsideEditMode = true;
               }),
         "sectionHeader(Palette), removeItems, paletteVisibility, paletteLayer, paletteAnchor, paletteMaterial, "
         "paletteMagnification, separator, editPalette, sectionHeader(Item), resolvedItemAction(primaryAction), "
         "resolvedItemAction(revealInFinder), resolvedItemAction(copyPath), separator, folderContentsStyle"},
        {"document with Option, no palette settings: multi-removal at the end of the base",
         facts(K::file,
               [](ItemMenuFacts& f) {
                   // With no Palette header to sit under, removeItems takes the place after
                   // copyPath where removeItem stands without Option.
                   f.option = true;
                   f.includesPaletteSettings = false;
               }),
         "resolvedItemAction(primaryAction), resolvedItemAction(revealInFinder), resolvedItemAction(copyPath), "
         "separator, removeItems, separator, folderContentsStyle"},
        {"application file in edit mode with Option and badges",
         facts(K::file,
               [](ItemMenuFacts& f) {
                   // Editing moves removeItems from under the header to just before editPalette.
                   // squircleJailbreak and folderIconStyle also appear for the mounted volume
                   // below, so they do not hinge on isApplicationBundle. The badge entry closes
                   // the list after a separator.
                   f.editing = true;
                   f.option = true;
                   f.isApplicationBundle = true;
                   f.showsNotificationBadges = true;
               }),
         "sectionHeader(Palette), paletteVisibility, paletteLayer, paletteAnchor, paletteMaterial, "
         "paletteMagnification, separator, removeItems, editPalette, sectionHeader(Item), "
         "resolvedItemAction(primaryAction), resolvedItemAction(revealInFinder), resolvedItemAction(copyPath), "
         "replaceItem, separator, customizeItem, squircleJailbreak, folderContentsStyle, folderIconStyle, separator, "
         "notificationBadgeVisibility"},
        {"mounted volume in edit mode",
         facts(K::file,
               [](ItemMenuFacts& f) {
                   // A mounted volume loses revealInFinder and gains ejectVolume and
                   // hideWhenNotMounted in a group of their own. Without Option, edit mode puts
                   // the single removeItem at the very end.
                   f.isVolume = true;
                   f.isMountedVolume = true;
                   f.editing = true;
                   f.includesPaletteSettings = false;
               }),
         "resolvedItemAction(primaryAction), resolvedItemAction(copyPath), separator, "
         "resolvedItemAction(ejectVolume), hideWhenNotMounted, separator, replaceItem, separator, customizeItem, "
         "squircleJailbreak, folderContentsStyle, folderIconStyle, separator, removeItem"},
        {"Trash that cannot be emptied", facts(K::trash, [](ItemMenuFacts& f) { f.canEmptyTrash = false; }),
         kPaletteSection + ", trashAction(open), separator"},
        {"Trash without palette model: removal shown",
         facts(K::trash, [](ItemMenuFacts& f) { f.hasPaletteModel = false; }),
         kPaletteSection + ", trashAction(open), separator, trashAction(emptyTrash), separator, removeItem"},
        {"Shortcut in edit mode",
         facts(K::shortcut,
               [](ItemMenuFacts& f) {
                   // Shortcuts share replaceItem, customizeItem and the final removeItem with
                   // files in edit mode, but get neither squircleJailbreak nor the folder style
                   // entries.
                   f.editing = true;
                   f.includesPaletteSettings = false;
               }),
         "shortcutAction(run), shortcutAction(edit), replaceShortcut, replaceItem, separator, customizeItem, "
         "separator, removeItem"},
        {"divider", facts(K::divider),
         "paletteVisibility, paletteLayer, paletteAnchor, paletteMaterial, paletteMagnification, separator, "
         "editPalette"},
        {"spacer in edit mode", facts(K::spacer, [](ItemMenuFacts& f) { f.editing = true; }), "removeItem"},
        {"Handoff outside edit mode", facts(K::handoff), ""},
        {"Handoff in edit mode", facts(K::handoff, [](ItemMenuFacts& f) { f.editing = true; }), "customizeItem"},
        {"running application, responsive",
         facts(K::runningApplication, [](ItemMenuFacts& f) { f.hasLiveProcess = true; }),
         kPaletteSection + ", runningApplicationAction(showAllWindows), runningApplicationAction(activate), "
                           "runningApplicationAction(hide), separator, keepRunningApplication, separator, "
                           "runningApplicationTermination(quit)"},
        {"running application with Option: reopen entries, force quit and badges",
         facts(K::runningApplication,
               [](ItemMenuFacts& f) {
                   // Compared with the plain running application, this adds the unminimize and two
                   // reopen entries and turns quit into forceQuit. The badge entry stands before
                   // the termination entry here, whereas for files it comes last.
                   f.hasLiveProcess = true;
                   f.option = true;
                   f.hasBundleIdentifier = true;
                   f.showsNotificationBadges = true;
                   f.includesPaletteSettings = false;
               }),
         "runningApplicationAction(showAllWindows), unminimizeAllApplicationWindows, "
         "runningApplicationAction(activate), runningApplicationAction(reopen), "
         "runningApplicationAction(reopenAndShowAll), runningApplicationAction(hide), separator, "
         "keepRunningApplication, separator, notificationBadgeVisibility, separator, "
         "runningApplicationTermination(forceQuit)"},
        {"hung application: force quit without Option, Keep in Palette hidden",
         facts(K::runningApplication,
               [](ItemMenuFacts& f) {
                   // isUnresponsive alone is enough for forceQuit, as option stays unset. Hiding
                   // keepRunningApplication leaves the separators on both sides of it, hence
                   // "separator, separator" in the expected list.
                   f.hasLiveProcess = true;
                   f.isUnresponsive = true;
                   f.hidesKeepInPaletteEntry = true;
                   f.includesPaletteSettings = false;
               }),
         "runningApplicationAction(showAllWindows), runningApplicationAction(activate), "
         "runningApplicationAction(hide), separator, separator, runningApplicationTermination(forceQuit)"},
        {"background application",
         facts(K::runningApplication,
               [](ItemMenuFacts& f) {
                   // runsInBackground swaps the window actions for open, and the termination entry
                   // for stop. The keep entry stays between them.
                   f.runsInBackground = true;
                   f.includesPaletteSettings = false;
               }),
         "runningInBackgroundApplicationAction(open), separator, keepRunningApplication, separator, "
         "runningInBackgroundApplicationAction(stop)"},
        {"running application in edit mode without position, Keep in Palette stays",
         facts(K::runningApplication,
               [](ItemMenuFacts& f) {
                   // hidesKeepInPaletteEntry has no effect in this combination:
                   // keepRunningApplication is still listed, right before removeApplicationItem.
                   // The process actions make way for the two file commands.
                   f.editing = true;
                   f.hidesKeepInPaletteEntry = true;
                   f.includesPaletteSettings = false;
               }),
         "applicationFileCommand(revealInFinder), applicationFileCommand(copyPath), replaceItem, separator, "
         "customizeItem, squircleJailbreak, separator, keepRunningApplication, removeApplicationItem"},
        {"saved application in edit mode with position",
         facts(K::savedApplication,
               [](ItemMenuFacts& f) {
                   // The position entry comes first with its own separator. Compared with the
                   // running application in edit mode, replaceItem is absent and the removal entry
                   // is removeSavedApplicationPosition.
                   f.editing = true;
                   f.showsApplicationPosition = true;
                   f.includesPaletteSettings = false;
               }),
         "applicationPosition, separator, applicationFileCommand(revealInFinder), applicationFileCommand(copyPath), "
         "separator, customizeItem, squircleJailbreak, separator, removeSavedApplicationPosition"},
        {"no quit entry when the builder leaves it out",
         facts(K::runningApplication,
               [](ItemMenuFacts& f) {
                   // The separator before the termination entry goes together with it, so the list
                   // ends at keepRunningApplication. That differs from the Trash that cannot be
                   // emptied, whose list keeps its trailing separator.
                   f.includesQuitApplicationAction = false;
                   f.includesPaletteSettings = false;
               }),
         "runningApplicationAction(showAllWindows), runningApplicationAction(activate), "
         "runningApplicationAction(hide), separator, keepRunningApplication"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed name tells which
    // row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(listOf(itemContextMenuContent(c.facts)), c.expected) << c.name;
    }
}

// hasPaletteModel = false overrides two other facts. The palette section shows although
// includesPaletteSettings is false, and replaceItem and customizeItem stay out although editing is
// true. What remains equals the document list with removal outside edit mode, preceded by the
// palette section.
TEST(ItemContextMenuContentTest, WithoutPaletteModelSettingsShowAndNothingIsEdited) {
    ItemMenuFacts f;
    f.kind = ItemMenuCellKind::file;
    f.hasPaletteModel = false;
    f.editing = true;
    f.includesPaletteSettings = false;
    EXPECT_EQ(listOf(itemContextMenuContent(f)),
              kPaletteSection + ", resolvedItemAction(primaryAction), resolvedItemAction(revealInFinder), "
                                "resolvedItemAction(copyPath), separator, removeItem, separator, folderContentsStyle");
    // The palette's own menu has the same settings entries but no section headers. With true it
    // also holds removeItems, in the same place before editPalette as in the edit mode case with
    // Option.
    EXPECT_EQ(listOf(paletteContextMenuContent(true)),
              "paletteVisibility, paletteLayer, paletteAnchor, paletteMaterial, paletteMagnification, separator, "
              "removeItems, editPalette");
}

} // namespace
} // namespace zelmar
