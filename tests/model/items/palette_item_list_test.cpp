/*
 * Checks the functions that work on a whole palette list: splitting it into sections at its
 * dividers, dropping items whose identifier occurs twice, and renumbering saved positions within
 * each section. The helpers build bare items with small numbered identifiers, so a test makes a
 * repeat by giving the same number again.
 */
#include "model/items/palette_item_list.h"
#include "support/uuids.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

PaletteItem item(std::string_view kind, int n = 1, std::string path = {}) {
    PaletteItem made = PaletteItem::makeBareItem(uuidNumber(n), kind);
    made.path = std::move(path);
    return made;
}

// Numbers the items from 1 upwards, so a list made here has no repeated identifiers.
std::vector<PaletteItem> items(std::initializer_list<std::string_view> kinds) {
    std::vector<PaletteItem> list;
    int n = 0;
    for (const std::string_view kind : kinds) {
        list.push_back(item(kind, ++n));
    }
    return list;
}

TEST(PaletteSections, CountIsOnePlusTheDividers) {
    EXPECT_EQ(paletteSectionCount({}), 1);
    EXPECT_EQ(paletteSectionCount(items({"divider"})), 2);
    EXPECT_EQ(paletteSectionCount(items({"app", "divider", "divider", "folder"})), 3);
}

TEST(PaletteSections, RangesClampTheSectionNumber) {
    // The ranges are half open and leave the dividers out. With dividers at 1 and 4, section 2 is
    // {2, 4}, the folder and the file. Numbers start at 1; 0 is taken as the first section and 9
    // as the last.
    const auto list = items({"app", "divider", "folder", "file", "divider", "trash"});
    EXPECT_EQ(paletteSectionRange(1, list), (PaletteSectionRange{0, 1}));
    EXPECT_EQ(paletteSectionRange(2, list), (PaletteSectionRange{2, 4}));
    EXPECT_EQ(paletteSectionRange(3, list), (PaletteSectionRange{5, 6}));
    EXPECT_EQ(paletteSectionRange(0, list), (PaletteSectionRange{0, 1}));
    EXPECT_EQ(paletteSectionRange(9, list), (PaletteSectionRange{5, 6}));
    EXPECT_EQ(paletteSectionRange(1, items({"divider"})), (PaletteSectionRange{0, 0}));
    EXPECT_EQ(paletteSectionRange(2, items({"divider"})), (PaletteSectionRange{1, 1}));
    EXPECT_EQ(paletteSectionRange(1, {}), (PaletteSectionRange{0, 0}));
}

TEST(PaletteItemList, UniqueItemsKeepTheFirstOccurrenceInOrder) {
    // The third item shares identifier 1 with the first. It is dropped though its kind and path
    // differ, since only the identifier counts.
    std::vector<PaletteItem> list{item("app", 1, "/a"), item("file", 2), item("folder", 1, "/b"), item("trash", 3)};
    const auto unique = uniquePaletteItems(list);
    ASSERT_EQ(unique.size(), 3u);
    EXPECT_EQ(unique[0].path, "/a");
    EXPECT_EQ(unique[2].kind, PaletteItemKind::trash);
}

// Dropping repeats in place copies a shared list only when it has some, and never changes the
// copies that share it.
TEST(PaletteItemList, DroppingRepeatsInPlaceLeavesAListWithoutRepeatsShared) {
    SharedVector<PaletteItem> list = items({"app", "file", "trash"});
    const SharedVector<PaletteItem> copy = list;
    dropRepeatedPaletteItems(list);
    EXPECT_TRUE(list.sharesBufferWith(copy));

    // Identifier 2 already belongs to the file, so this item is a repeat. Dropping it must give
    // the list its own buffer, and the copy taken just below still has all four items.
    list.push_back(item("folder", 2, "/b"));
    const SharedVector<PaletteItem> repeated = list;
    dropRepeatedPaletteItems(list);
    EXPECT_EQ(list, copy);
    EXPECT_EQ(repeated.size(), 4u);
    EXPECT_EQ(repeated.back().path, "/b");
}

TEST(PaletteItemList, RenumberingCountsFromEachSectionsStartOrEnd) {
    auto list = items({"app", "file", "folder", "divider", "file", "app"});
    // The sign picks the end to count from and the old amount is ignored. In the first section 5,
    // -1, 1 become 1, -2, 3: the file is second from the end. After the divider, which keeps its
    // 7, -9 and 3 become -2 and 2.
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

TEST(PaletteItemList, RenumberingAnEmptyListOrOnlyDividersChangesNothing) {
    std::vector<PaletteItem> empty;
    renumberSavedPositions(empty);
    EXPECT_THAT(empty, IsEmpty());
    auto dividers = items({"divider", "divider"});
    renumberSavedPositions(dividers);
    // A bare item starts with position 1, and the dividers still have it afterwards.
    EXPECT_EQ(dividers[0].savedPosition, 1);
}

} // namespace
} // namespace zelmar
