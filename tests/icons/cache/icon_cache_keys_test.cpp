/*
 * Fixes the exact text of the keys under which icons are cached: the size and scale components,
 * the Trash artwork names, and the keys of a cell and its custom icon.
 */
#include "icons/cache/keys/icon_cache_keys.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

using test_support::itemCell;
using test_support::pinnedItem;

// A size becomes the decimal form of its double's bits, raised to at least 1 first: 1.0 is
// 0x3FF0000000000000, or 4607182418800017408. Sizes below one, NaN and infinity all share that
// key.
TEST(IconCacheKeysTest, SizesAreTheBitPatternsOfAtLeastOnePoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double size;
        const char* component;
    };
    for (const Case& test : std::vector<Case>{{1, "4607182418800017408"},
                                              {48, "4631952216750555136"},
                                              {64, "4634204016564240384"},
                                              {0.5, "4607182418800017408"},
                                              {0, "4607182418800017408"},
                                              {-1, "4607182418800017408"},
                                              {nan, "4607182418800017408"},
                                              {inf, "4607182418800017408"}}) {
        EXPECT_EQ(sizeComponent(test.size), test.component) << test.size;
    }
    EXPECT_EQ(scaleComponent(1), "1.0");
    // 207/256 is exact in binary, so its decimal form is finite and nothing is rounded.
    EXPECT_EQ(scaleComponent(207.0 / 256), "0.80859375");
}

// The first argument says whether the Trash is full, the second whether it is dark; light adds no
// suffix.
TEST(IconCacheKeysTest, TrashAndPresentationKeysKeepTheirForms) {
    EXPECT_EQ(trashArtworkKey(false, false), "#systemTrashEmpty");
    EXPECT_EQ(trashArtworkKey(true, false), "#systemTrashFull");
    EXPECT_EQ(trashArtworkKey(true, true), "#systemTrashFull:dark");
    EXPECT_EQ(trashArtworkKey(false, true), "#systemTrashEmpty:dark");
    const PaletteItem item = pinnedItem(1, PaletteItemKind::trash);
    EXPECT_EQ(presentationKey(itemCell(item)), "item:" + item.id.uuidString());
    EXPECT_EQ(activeCustomIconKey("item:X", ItemCustomizationAppearance::dark), "item:X#custom:dark");
}

} // namespace
} // namespace zelmar
