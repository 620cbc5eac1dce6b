/*
 * Builds references from one item while only its bookmark changes, so the comparisons show that
 * the bookmark takes part in a reference's equality alongside the path.
 */
#include "store/exclusions/application_exclusion.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(ApplicationExclusionItemReference, TheSamePathWithAnotherBookmarkIsAnotherReference) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    item.path = "/Applications/Mail.app";
    const auto withoutBookmark = ApplicationExclusionItemReference::of(item);
    // A bookmark that is present but holds no bytes has to count as different from no bookmark.
    item.bookmark = Bytes{};
    const auto withEmptyBookmark = ApplicationExclusionItemReference::of(item);
    item.bookmark = Bytes{1};
    const auto withBookmark = ApplicationExclusionItemReference::of(item);

    EXPECT_NE(withoutBookmark, withEmptyBookmark);
    EXPECT_NE(withEmptyBookmark, withBookmark);
    EXPECT_EQ(withBookmark, ApplicationExclusionItemReference::of(item));
}

} // namespace
} // namespace zelmar
