/*
 * Checks how the picker's model narrows a library of shortcuts by search text and folder, and what
 * becomes of the highlight and the folder when the library or the filter changes. Both filters are
 * kept in the model and applied together whenever the matches are read. A highlight that is no
 * longer among the matches is cleared, not merely hidden, and a folder filter is dropped once no
 * shortcut carries that folder.
 */
#include "editor/sheets/shortcut_picker_model.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

ShortcutReference shortcut(std::string id, std::string name, std::optional<std::string> folder = std::nullopt) {
    return ShortcutReference{std::move(id), std::move(name), std::move(folder)};
}

// Keeps the order of the matches, so comparing the result checks order as well as membership.
std::vector<std::string> ids(const std::vector<ShortcutReference>& shortcuts) {
    std::vector<std::string> result;
    for (const ShortcutReference& reference : shortcuts) {
        result.push_back(reference.id);
    }
    return result;
}

class ShortcutPickerModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shortcut 4 has no folder and shortcut 5 has an empty one; the folder tests rely on the
        // two being different.
        model.update({shortcut("1", "Café Order", "Food"), shortcut("2", "CAFÉ", "Food"),
                      shortcut("3", "Morning", "Routines"), shortcut("4", "Loose"), shortcut("5", "Blank", "")});
    }
    ShortcutPickerModel model;
};

TEST_F(ShortcutPickerModelTest, SearchIsOneTrimmedPieceIgnoringCaseAndDiacritics) {
    struct Case {
        const char* query;
        std::vector<std::string> matches;
    };
    // The query is matched as one run of text, so "order cafe" misses "Café Order" although both
    // words occur in it. A query of blanks trims to nothing and matches everything, and "Food"
    // finds nothing because folder names are not searched.
    for (const Case& test : {Case{"cafe", {"1", "2"}}, Case{"order cafe", {}},
                             Case{" \n\t ", {"1", "2", "3", "4", "5"}}, Case{"  morn ", {"3"}}, Case{"Food", {}}}) {
        SCOPED_TRACE(test.query);
        model.setSearchText(test.query);
        EXPECT_EQ(ids(model.matchingShortcuts()), test.matches);
    }
}

TEST_F(ShortcutPickerModelTest, FolderFilterNeedsTheExactFolderAndFoldersAreListedOnce) {
    // Food is carried by two shortcuts and listed once. The empty name comes from shortcut 5,
    // while shortcut 4 adds no entry.
    EXPECT_EQ(model.folderNames(), (std::vector<std::string>{"", "Food", "Routines"}));
    model.setSelectedFolder("Food");
    EXPECT_EQ(ids(model.matchingShortcuts()), (std::vector<std::string>{"1", "2"}));
    // Folder names are compared exactly, unlike search text, so another case matches nothing.
    model.setSelectedFolder("food");
    EXPECT_TRUE(model.matchingShortcuts().empty());
    model.setSelectedFolder("");
    EXPECT_EQ(ids(model.matchingShortcuts()), (std::vector<std::string>{"5"})) << "an empty folder is a folder";
    model.setSelectedFolder(std::nullopt);
    EXPECT_EQ(model.matchingShortcuts().size(), 5U);
}

TEST_F(ShortcutPickerModelTest, FolderNamesFollowTheFileBrowsersOrder) {
    // The expected order ignores case and compares digits as numbers: 2 comes before 10, where a
    // plain text comparison would put 10 first.
    model.update({shortcut("a", "A", "Folder 10"), shortcut("b", "B", "folder 2"), shortcut("c", "C", "Archive")});
    EXPECT_EQ(model.folderNames(), (std::vector<std::string>{"Archive", "folder 2", "Folder 10"}));
}

TEST_F(ShortcutPickerModelTest, ANewListKeepsAFolderThatStillExistsAndDropsHiddenHighlights) {
    model.setSelectedFolder("Food");
    model.setSelectedID("2");
    model.update({shortcut("2", "CAFÉ", "Food"), shortcut("6", "Tea", "Food")});
    EXPECT_EQ(model.selectedFolder(), "Food");
    EXPECT_EQ(model.selectedID(), "2");
    // Only the highlight goes at this step: shortcut 6 still carries Food, so the folder filter
    // stays until the next update.
    model.update({shortcut("6", "Tea", "Food")});
    EXPECT_FALSE(model.selectedID()) << "the highlighted shortcut is gone";
    model.update({shortcut("7", "Walk", "Routines")});
    EXPECT_FALSE(model.selectedFolder()) << "no shortcut carries the folder any more";
    EXPECT_EQ(ids(model.matchingShortcuts()), (std::vector<std::string>{"7"}));
}

TEST_F(ShortcutPickerModelTest, ASearchHidingTheHighlightClearsItForGood) {
    model.setSelectedID("3");
    ASSERT_TRUE(model.selectedShortcut());
    model.setSearchText("cafe");
    EXPECT_FALSE(model.selectedID());
    // Clearing the search brings every row back but not the highlight, which was dropped when the
    // search hid it.
    model.setSearchText("");
    EXPECT_FALSE(model.selectedShortcut());
    EXPECT_EQ(model.matchingShortcuts().size(), 5U);
}

TEST_F(ShortcutPickerModelTest, TenThousandShortcutsAreSearchedInOrder) {
    std::vector<ShortcutReference> many;
    for (int index = 0; index < 10000; ++index) {
        many.push_back(shortcut(std::to_string(index), "Shortcut " + std::to_string(index)));
    }
    model.update(many);
    model.setSearchText("shortcut 999");
    // The digits must follow the space directly, so 1999 does not match. That leaves 999 itself
    // and the ten numbers from 9990 to 9999, in library order.
    EXPECT_EQ(ids(model.matchingShortcuts()), (std::vector<std::string>{"999", "9990", "9991", "9992", "9993", "9994",
                                                                        "9995", "9996", "9997", "9998", "9999"}));
}

} // namespace
} // namespace zelmar::editor
