/*
 * Checks that the line counts of palette names are measured once and reused while nothing they
 * depend on has changed. Most tests reach the cache through PaletteMetrics: a breaker that ignores
 * width and font tallies its own calls, so reuse shows as an unchanged tally and a new measurement
 * as a higher one. The last test drives a NameLineCountCache of its own to see which key goes when
 * it is full.
 */
#include "layout/geometry/metrics/name_line_count_cache.h"

#include <gtest/gtest.h>

#include <functional>

#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {
namespace {

// Breaks a line after `unitsPerLine` units and counts how often it is asked.
class CountingNameLineBreaker final : public NameLineBreaker {
public:
    explicit CountingNameLineBreaker(std::size_t unitsPerLine) : unitsPerLine_(unitsPerLine) {}

    // Returns a number of units counted from `start`, not a position in the text: at 4 units a
    // line, "Notes Helper" (12 units) takes three steps of 4. `start` must not lie past the end,
    // or the unsigned subtraction wraps.
    std::size_t suggestLineBreak(std::u16string_view text, std::size_t start, double, const NameFont&) const override {
        ++calls;
        return std::min(unitsPerLine_, text.size() - start);
    }

    mutable int calls = 0;

private:
    std::size_t unitsPerLine_;
};

PaletteMetricsInputs namedHorizontal(std::vector<std::string> names) {
    PaletteMetricsInputs inputs;
    // The size has to be read before the names are moved from on the next line.
    inputs.itemCount = static_cast<std::int64_t>(names.size());
    inputs.itemNames = std::move(names);
    inputs.iconSize = 48;
    inputs.showNames = true;
    inputs.nameLineLimit = 3;
    return inputs;
}

TEST(NameLineCountCache, MetricsOfTheSameNamesShareOneMeasurement) {
    const auto breaker = std::make_shared<CountingNameLineBreaker>(4);
    const PaletteMetricsInputs inputs = namedHorizontal({"Mail", "Activity", "Mail", "Notes Helper"});
    const PaletteMetrics first(inputs, 1, breaker);
    const int measured = breaker->calls;
    // Without this check the test would also pass if neither construction measured anything.
    EXPECT_GT(measured, 0);
    const PaletteMetrics second(inputs, 1, breaker);
    EXPECT_EQ(breaker->calls, measured);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second.nameLineCount(), 3);
    EXPECT_EQ(second.itemNameLineCounts(),
              (std::map<std::string, int>{{"Activity", 2}, {"Mail", 1}, {"Notes Helper", 3}}));
}

// Each change of what the counts depend on measures again, and gives that key's counts.
TEST(NameLineCountCache, EveryPartOfTheKeyMeasuresAgain) {
    struct Change {
        const char* name;
        std::function<void(PaletteMetricsInputs&, double& scale)> apply;
        int expectedLineCount;
    };
    // The breaker ignores text size, weight and width, so those rows stay at 3 lines and only the
    // call count proves a new measurement. "Notes" has 5 units and gives 2 lines; the lower limit
    // cuts the 3 lines of "Notes Helper" to 2.
    const Change changes[] = {
        {"names",
         [](PaletteMetricsInputs& inputs, double&) {
             inputs.itemNames = {"Mail", "Notes"};
         },
         2},
        {"line limit", [](PaletteMetricsInputs& inputs, double&) { inputs.nameLineLimit = 2; }, 2},
        {"text size", [](PaletteMetricsInputs& inputs, double&) { inputs.nameTextSize = 13; }, 3},
        {"weight", [](PaletteMetricsInputs& inputs, double&) { inputs.nameTextWeight = NameTextWeight::regular; }, 3},
        {"label width", [](PaletteMetricsInputs&, double& scale) { scale = 0.5; }, 3},
    };
    for (const Change& change : changes) {
        // A new breaker for each row keeps counts cached by an earlier row from answering this
        // one.
        const auto breaker = std::make_shared<CountingNameLineBreaker>(4);
        const PaletteMetricsInputs original = namedHorizontal({"Mail", "Notes Helper"});
        (void)PaletteMetrics(original, 1, breaker);
        PaletteMetricsInputs changed = original;
        double scale = 1;
        change.apply(changed, scale);
        const int before = breaker->calls;
        const PaletteMetrics metrics(changed, scale, breaker);
        EXPECT_GT(breaker->calls, before) << change.name;
        EXPECT_EQ(metrics.nameLineCount(), change.expectedLineCount) << change.name;
    }
}

TEST(NameLineCountCache, EachBreakerGetsItsOwnCounts) {
    // Sixteen units: one line at 16 a line, two at 8, and four at 4, which the limit of 3 cuts to
    // three.
    const PaletteMetricsInputs inputs = namedHorizontal({"Activity Monitor"});
    for (int round = 0; round < 4; ++round) {
        // A breaker made after another is gone may take its address; it must not take its counts.
        const std::size_t unitsPerLine = round % 2 ? 8 : 16;
        const auto breaker = std::make_shared<CountingNameLineBreaker>(unitsPerLine);
        EXPECT_EQ(PaletteMetrics(inputs, 1, breaker).nameLineCount(), round % 2 ? 2 : 1) << round;
    }
    const auto wide = std::make_shared<CountingNameLineBreaker>(16);
    const auto narrow = std::make_shared<CountingNameLineBreaker>(4);
    EXPECT_EQ(PaletteMetrics(inputs, 1, wide).nameLineCount(), 1);
    EXPECT_EQ(PaletteMetrics(inputs, 1, narrow).nameLineCount(), 3);
    EXPECT_EQ(PaletteMetrics(inputs, 1, nullptr).nameLineCount(), 1);
}

TEST(NameLineCountCache, ForgetsTheLeastRecentlyUsedKeyWhenFull) {
    NameLineCountCache cache;
    const auto breaker = std::make_shared<CountingNameLineBreaker>(4);
    int measured = 0;
    const auto measure = [&](const std::string& name) {
        ++measured;
        return static_cast<int>(name.size() / 4);
    };
    const std::vector<std::string> names{"Activity"};
    const auto first = cache.counts(breaker, names, 1, NameFont{}, 3, measure);
    // Together with width 1 above, this makes kCapacity keys that differ in width alone.
    for (std::size_t width = 2; width <= NameLineCountCache::kCapacity; ++width) {
        cache.counts(breaker, names, static_cast<double>(width), NameFont{}, 3, measure);
    }
    // Full: using the first key again keeps it, and the next new key pushes out the second.
    EXPECT_EQ(cache.counts(breaker, names, 1, NameFont{}, 3, measure), first);
    // This width is a new key only while kCapacity stays below 1000.
    cache.counts(breaker, names, 1000, NameFont{}, 3, measure);
    const int before = measured;
    EXPECT_EQ(cache.counts(breaker, names, 1, NameFont{}, 3, measure), first);
    EXPECT_EQ(measured, before);
    // Width 2 became the oldest key once width 1 was used again, so it has to be measured anew.
    cache.counts(breaker, names, 2, NameFont{}, 3, measure);
    EXPECT_EQ(measured, before + 1);
    EXPECT_EQ(first->byName.at("Activity"), 2);
}

} // namespace
} // namespace zelmar
