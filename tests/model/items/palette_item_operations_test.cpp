/*
 * Checks what a single palette item can do: being made by kind, being copied under a new
 * identifier, moving into the current user's home on template import, and telling which
 * application it stands for. It also covers spacer names and the list functions for sections,
 * repeats and renumbering. Items come from small helpers that number their identifiers. The import
 * tests start from an item that carries bookmarks and the permission to move, so a move and a
 * refusal can be told apart by more than the path.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "model/items/palette_item_list.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only the last byte is set, and n is cut to eight bits, so identifiers are distinct for 0 to 255;
// 256 would equal 0.
Uuid uuid(int n) {
    Uuid::ByteArray bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

PaletteItem item(std::string_view kind, int n = 1, std::string path = {}) {
    PaletteItem made = PaletteItem::makeBareItem(uuid(n), kind);
    made.path = std::move(path);
    return made;
}

// The counter is raised before each use, so the items get the identifiers 1, 2, 3 and so on,
// without repeats.
std::vector<PaletteItem> items(std::initializer_list<std::string_view> kinds) {
    std::vector<PaletteItem> list;
    int n = 0;
    for (const std::string_view kind : kinds) {
        list.push_back(item(kind, ++n));
    }
    return list;
}

TEST(PaletteItemMakers, makeItemsWithoutFilesAndDefaults) {
    EXPECT_EQ(PaletteItem::makeDivider(uuid(1)), (PaletteItem{uuid(1), PaletteItemKind::divider}));
    EXPECT_EQ(PaletteItem::makeTrash(uuid(2)).kind, PaletteItemKind::trash);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::regular, uuid(3)).kind, PaletteItemKind::spacer);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::small, uuid(3)).kind, PaletteItemKind::smallSpacer);
    EXPECT_EQ(PaletteItem::makeSpacer(PaletteSpacerKind::flexible, uuid(3)).kind, PaletteItemKind::flexibleSpacer);

    const PaletteItem shortcut = PaletteItem::makeShortcut(uuid(4), ShortcutReference{"S1", "Backup"});
    EXPECT_EQ(shortcut.kind, PaletteItemKind::shortcut);
    // A shortcut is found through its reference and has no file, so its path stays empty.
    EXPECT_EQ(shortcut.path, "");
    EXPECT_EQ(shortcut.shortcut, (ShortcutReference{"S1", "Backup"}));
    EXPECT_EQ(shortcut.savedPosition, 1);
}

TEST(PaletteItemMakers, replacingIdentifierKeepsEverythingElse) {
    PaletteItem source = item(PaletteItemKind::folder, 1, "/Work");
    source.bookmark = Bytes{4};
    // Zero is not carried over: the copy below comes out with position 1, while the bookmark and
    // the path are kept as they are.
    source.savedPosition = 0;

    const PaletteItem copy = PaletteItem::replacingIdentifier(source, uuid(9));

    EXPECT_EQ(copy.id, uuid(9));
    EXPECT_EQ(copy.bookmark, source.bookmark);
    EXPECT_EQ(copy.path, "/Work");
    EXPECT_EQ(copy.savedPosition, 1);
}

TEST(PaletteSpacerKind, rawValuesTitlesAndLabels) {
    EXPECT_EQ(fromRawValue<PaletteSpacerKind>("smallSpacer"), PaletteSpacerKind::small);
    // Raw values are matched with their case, so a capital S finds nothing and gives an empty
    // optional.
    EXPECT_EQ(fromRawValue<PaletteSpacerKind>("SmallSpacer"), std::nullopt);
    EXPECT_EQ(title(PaletteSpacerKind::small), "Spacer (Small)");
    EXPECT_EQ(shortLabel(PaletteSpacerKind::small), "sm");
    EXPECT_EQ(title(PaletteSpacerKind::flexible), "Spacer (Flexible)");
}

TEST(PaletteSections, countIsOnePlusTheDividers) {
    EXPECT_EQ(paletteSectionCount({}), 1);
    // A divider by itself still parts two sections, both empty, and two dividers in a row have an
    // empty section between them.
    EXPECT_EQ(paletteSectionCount(items({"divider"})), 2);
    EXPECT_EQ(paletteSectionCount(items({"app", "divider", "divider", "folder"})), 3);
}

TEST(PaletteSections, rangesClampTheSectionNumber) {
    const auto list = items({"app", "divider", "folder", "file", "divider", "trash"});
    EXPECT_EQ(paletteSectionRange(1, list), (PaletteSectionRange{0, 1}));
    EXPECT_EQ(paletteSectionRange(2, list), (PaletteSectionRange{2, 4}));
    EXPECT_EQ(paletteSectionRange(3, list), (PaletteSectionRange{5, 6}));
    EXPECT_EQ(paletteSectionRange(0, list), (PaletteSectionRange{0, 1}));
    EXPECT_EQ(paletteSectionRange(9, list), (PaletteSectionRange{5, 6}));
    // The two sections around a lone divider are empty but differ in place: {0, 0} lies before the
    // divider and {1, 1} after it. An empty list has one section, {0, 0}.
    EXPECT_EQ(paletteSectionRange(1, items({"divider"})), (PaletteSectionRange{0, 0}));
    EXPECT_EQ(paletteSectionRange(2, items({"divider"})), (PaletteSectionRange{1, 1}));
    EXPECT_EQ(paletteSectionRange(1, {}), (PaletteSectionRange{0, 0}));
}

TEST(PaletteItemList, uniqueItemsKeepTheFirstOccurrenceInOrder) {
    // Items 1 and 3 of the list share an identifier. The earlier one stays with its path /a, and
    // the trash moves up to index 2.
    std::vector<PaletteItem> list{item("app", 1, "/a"), item("file", 2), item("folder", 1, "/b"), item("trash", 3)};
    const auto unique = uniquePaletteItems(list);
    ASSERT_EQ(unique.size(), 3u);
    EXPECT_EQ(unique[0].path, "/a");
    EXPECT_EQ(unique[2].kind, PaletteItemKind::trash);
}

TEST(PaletteItemList, renumberingCountsFromEachSectionsStartOrEnd) {
    auto list = items({"app", "file", "folder", "divider", "file", "app"});
    // Positive positions are counted from the start of their section and negative ones from its
    // end, so the file in a section of three gets -2 whatever number it had. The divider's 7 is
    // not touched.
    const std::vector<std::int64_t> before{5, -1, 1, 7, -9, 3};
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].savedPosition = before[i];
    }
    renumberSavedPositions(list);

    std::vector<std::int64_t> after;
    for (const auto& each : list) {
        after.push_back(each.savedPosition);
    }
    EXPECT_THAT(after, ElementsAre(1, -2, 3, 7, -2, 2));
}

TEST(PaletteItemList, renumberingAnEmptyListOrOnlyDividersChangesNothing) {
    std::vector<PaletteItem> empty;
    renumberSavedPositions(empty);
    EXPECT_THAT(empty, IsEmpty());
    auto dividers = items({"divider", "divider"});
    renumberSavedPositions(dividers);
    EXPECT_EQ(dividers[0].savedPosition, 1);
}

// Template import ----------------------------------------------------------------------------

const std::optional<Url> kHome = Url::fileURL("/Users/me", true);

// Fills in each field that a move is expected to clear, and allows the move. Without these values
// the checks for empty fields would pass even if nothing had been cleared.
PaletteItem templateItem(std::string_view kind, std::string path) {
    PaletteItem made = item(kind, 1, std::move(path));
    made.allowsTemplateImportFallbacks = true;
    made.bookmark = Bytes{1};
    made.aliasTargetBookmark = Bytes{2};
    made.aliasTargetRemountURLString = "smb://h/s";
    return made;
}

struct RelocationCase {
    // Used as the name of the test, so it may hold only letters, digits and underscores and must
    // not repeat.
    const char* name;
    std::string_view kind;
    std::string path;
    std::string expectedPath; // the path unchanged when not relocated
};

class TemplateImport : public ::testing::TestWithParam<RelocationCase> {};

TEST_P(TemplateImport, relocatesOnlyWhatTheRulesAllow) {
    LogCapture capture;
    const RelocationCase& c = GetParam();
    const PaletteItem original = templateItem(c.kind, c.path);

    const PaletteItem result = original.applyingTemplateImportFallback(kHome);

    EXPECT_EQ(result.path, c.expectedPath);
    // Equal paths mean that the item was refused, and then the whole item has to be the same,
    // bookmarks included.
    if (c.expectedPath == c.path) {
        EXPECT_EQ(result, original);
    } else {
        // A moved item gives up both bookmarks and the remount address, which belonged to the old
        // path. It keeps its identifier and its permission, so it could be moved again.
        EXPECT_EQ(result.bookmark, std::nullopt);
        EXPECT_EQ(result.aliasTargetBookmark, std::nullopt);
        EXPECT_EQ(result.aliasTargetRemountURLString, std::nullopt);
        EXPECT_TRUE(result.allowsTemplateImportFallbacks);
        EXPECT_EQ(result.id, original.id);
    }
    // Neither a move nor a refusal by the rules is logged when the home folder is known.
    EXPECT_THAT(capture.messages(), IsEmpty());
}

// A move replaces the first two components, /Users and the name after it, by the home folder:
// /Users/other/Documents/Work becomes /Users/me/Documents/Work, and /Users/other alone becomes
// /Users/me. An app moves only from the Applications folder of a home, not from a desktop. Shared,
// a path with a parent component, /Users by itself and a lower case /users stay, as do files and
// volumes wherever they lie.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateImport,
    ::testing::Values(
        RelocationCase{"folderInAnotherHome", "folder", "/Users/other/Documents/Work", "/Users/me/Documents/Work"},
        RelocationCase{"theOtherHomeItself", "folder", "/Users/other", "/Users/me"},
        RelocationCase{"appInHomeApplications", "app", "/Users/other/Applications/Editor.app",
                       "/Users/me/Applications/Editor.app"},
        RelocationCase{"appInSystemApplications", "app", "/Applications/Editor.app", "/Applications/Editor.app"},
        RelocationCase{"appOnAnotherDesktop", "app", "/Users/other/Desktop/Editor.app",
                       "/Users/other/Desktop/Editor.app"},
        RelocationCase{"sharedFolder", "folder", "/Users/Shared/Work", "/Users/Shared/Work"},
        RelocationCase{"volumesFolder", "folder", "/Volumes/Disk/Work", "/Volumes/Disk/Work"},
        RelocationCase{"parentComponent", "folder", "/Users/other/../root/Work", "/Users/other/../root/Work"},
        RelocationCase{"usersAlone", "folder", "/Users", "/Users"},
        RelocationCase{"lowerCaseUsers", "folder", "/users/other/Work", "/users/other/Work"},
        RelocationCase{"fileNeverMoves", "file", "/Users/other/Documents/a.txt", "/Users/other/Documents/a.txt"},
        RelocationCase{"volumeNeverMoves", "volume", "/Users/other/Disk", "/Users/other/Disk"}),
    [](const ::testing::TestParamInfo<RelocationCase>& info) { return std::string(info.param.name); });

TEST(TemplateImportFallback, itemsWithoutPermissionStayPut) {
    PaletteItem folder = templateItem("folder", "/Users/other/Work");
    // This path would move if the item were allowed to, so the flag alone makes the difference.
    folder.allowsTemplateImportFallbacks = false;
    EXPECT_EQ(folder.applyingTemplateImportFallback(kHome), folder);
}

TEST(TemplateImportFallback, missingHomeFolderIsReportedOncePerItem) {
    LogCapture capture;
    const PaletteItem folder = templateItem("folder", "/Users/other/Work");

    EXPECT_EQ(folder.applyingTemplateImportFallback(std::nullopt), folder);
    // A path outside any home would not move in any case, so the missing home folder does not
    // matter and adds no second line to the log.
    EXPECT_EQ(templateItem("folder", "/Applications").applyingTemplateImportFallback(std::nullopt).path,
              "/Applications");
    EXPECT_THAT(capture.messages("items"),
                ElementsAre("Could not find the current user's home directory to import /Users/other/Work"));
}

// Application identity ---------------------------------------------------------------------------

TEST(ResolvedApplicationIdentity, onlyApplicationItemsHaveOne) {
    // The folder has both an app path and a stored identifier and still gives none, so the kind is
    // decisive.
    PaletteItem folder = item("folder", 1, "/Applications/Editor.app");
    folder.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("a.b");
    EXPECT_EQ(folder.resolvedApplicationCustomizationIdentifier(), std::nullopt);

    PaletteItem stored = item("app", 1, "/Applications/Editor.app");
    stored.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("a.b");
    // A stored identifier is returned as it is and takes precedence over the path, which would
    // give a file path identifier.
    EXPECT_EQ(stored.resolvedApplicationCustomizationIdentifier(), stored.applicationCustomizationIdentifier);

    // With neither a stored identifier nor a path there is nothing to identify the application by.
    EXPECT_EQ(item("app").resolvedApplicationCustomizationIdentifier(), std::nullopt);
}

TEST(ResolvedApplicationIdentity, pathIsStandardizedAndSymbolicLinksResolved) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "resolved-identity";
    // Clears what an interrupted run may have left, since creating a symbolic link that already
    // exists would throw.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Real" / "Editor.app");
    std::filesystem::create_directory_symlink(root / "Real" / "Editor.app", root / "Link.app");
    // The temporary folder may itself be reached through a symbolic link, so the expected path is
    // made canonical too. This needs the folders to exist already, as canonical throws on a
    // missing path.
    const std::string real = std::filesystem::canonical(root / "Real" / "Editor.app").string();

    EXPECT_EQ(item("app", 1, (root / "Link.app").string()).resolvedApplicationCustomizationIdentifier(),
              ApplicationCustomizationIdentifier::filePath(real));
    EXPECT_EQ(item("app", 1, (root / "Real" / "." / ".." / "Real" / "Editor.app").string())
                  .resolvedApplicationCustomizationIdentifier(),
              ApplicationCustomizationIdentifier::filePath(real));
    // Nothing exists at this path, so no link can be resolved, but the dot component is still
    // removed.
    EXPECT_EQ(item("app", 1, "/Nowhere/./Editor.app").resolvedApplicationCustomizationIdentifier(),
              ApplicationCustomizationIdentifier::filePath("/Nowhere/Editor.app"));
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace zelmar
