// What palettes' resolutions tell the icon cache, at the bound of what is remembered of it.

#include "central/requests/icon_source_changes.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

TEST(ReportedItemIconSourcesTest, PastItsBoundItForgetsWhatItWasToldAndReportsAgain) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::file);
    std::vector<ResolvedItem> entries;
    // The inclusive bound builds one entry more than may be remembered: with a bound of N, entries
    // 0 to N-1 fill the memory and entries.back(), number N, is the one that overflows it.
    for (std::size_t number = 0; number <= ReportedItemIconSources::kMostRemembered; ++number) {
        item.path = "/Users/alex/Notes " + std::to_string(number) + ".txt";
        entries.emplace_back(item, Url::fileURL(item.path));
    }
    const auto told = [](const ResolvedItem& entry) {
        // The map points at the caller's entry, so the vector is filled completely before the
        // first report and does not grow afterwards.
        return std::map<std::string, const ResolvedItem*>{{entry.url.path(), &entry}};
    };
    ReportedItemIconSources reports;
    for (std::size_t number = 0; number < ReportedItemIconSources::kMostRemembered; ++number) {
        ASSERT_EQ(reports.reportAnew(told(entries[number])).size(), 1u);
    }
    EXPECT_EQ(reports.rememberedCount(), ReportedItemIconSources::kMostRemembered);
    EXPECT_TRUE(reports.reportAnew(told(entries.front())).empty()) << "remembered at the bound";

    // The overflowing report empties the full memory and leaves only itself in it, hence a count
    // of 1, not N or N+1.
    EXPECT_EQ(reports.reportAnew(told(entries.back())).size(), 1u);
    EXPECT_EQ(reports.rememberedCount(), 1u) << "one past it, it starts again";
    EXPECT_EQ(reports.reportAnew(told(entries.front())).size(), 1u) << "what was forgotten is told again";
}

} // namespace
} // namespace zelmar
