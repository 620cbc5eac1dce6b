/*
 * Tests the cache that remembers the size of a tooltip's content, so that equal content is
 * measured once. The fixture passes the cache a measuring callback that records the key it was
 * asked for and returns a size chosen by the test. Comparing the number of recorded keys with the
 * number of stored sizes tells a hit from a new measurement, an emptied cache or a result that was
 * not kept.
 */
#include "palette/window/tooltip/tooltip_measurement_cache.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// NaN equals nothing, itself included, so a plain == would fail for the NaN height even when it
// came back unchanged. Infinity needs no such care.
bool sameLength(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

TooltipMeasurementKey key(std::string title) {
    return {std::move(title), std::nullopt, BubbleArrowEdge::bottom, Appearance::aqua, 2};
}

class TooltipMeasurementCacheTest : public ::testing::Test {
protected:
    Size size(const TooltipMeasurementKey& measured, Size answer = {100, 40}) {
        // The callback runs on a miss; a hit leaves measuredKeys as it was and ignores the answer.
        return cache.size(measured, [&](const TooltipMeasurementKey& asked) {
            measuredKeys.push_back(asked);
            return answer;
        });
    }

    TooltipMeasurementCache cache;
    std::vector<TooltipMeasurementKey> measuredKeys;
};

TEST_F(TooltipMeasurementCacheTest, EachContentIsMeasuredOnceAndEveryFieldOfTheKeyCounts) {
    EXPECT_EQ(size(key("Notes")), (Size{100, 40}));
    EXPECT_EQ(size(key("Notes"), {1, 1}), (Size{100, 40})) << "the stored size, not a second measurement";
    ASSERT_EQ(measuredKeys.size(), 1u);

    // Five copies that differ from the stored key in one field each, so a field left out of the
    // comparison would lower the count below 1 + 5 = 6. An empty subtitle counts as different from
    // none.
    std::vector<TooltipMeasurementKey> others(5, key("Notes"));
    others[0].title = "Mail";
    others[1].subtitle = "";
    others[2].arrowEdge = std::nullopt;
    others[3].appearanceName = Appearance::darkAqua;
    others[4].backingScaleFactor = 1;
    for (const TooltipMeasurementKey& other : others) {
        size(other);
    }
    EXPECT_EQ(measuredKeys.size(), 6u);
    EXPECT_EQ(cache.sizes.size(), 6u);
}

TEST_F(TooltipMeasurementCacheTest, MinusZeroScaleFindsTheSizeOfZeroScale) {
    TooltipMeasurementKey zero = key("Notes");
    zero.backingScaleFactor = 0;
    TooltipMeasurementKey minusZero = zero;
    minusZero.backingScaleFactor = -0.0;
    // 0 and −0.0 compare equal but differ in their bits, and equal keys must have equal hashes or
    // the lookup could miss the stored size.
    EXPECT_EQ(zero.hash(), minusZero.hash());
    size(zero);
    size(minusZero);
    EXPECT_EQ(measuredKeys.size(), 1u);
}

TEST_F(TooltipMeasurementCacheTest, TheCacheIsEmptiedBeforeItWouldHoldMoreThan128Sizes) {
    for (int index = 0; index < 128; ++index) {
        size(key("Item " + std::to_string(index)));
    }
    EXPECT_EQ(cache.sizes.size(), 128u);
    size(key("Item 5"));
    EXPECT_EQ(cache.sizes.size(), 128u) << "a stored size is no new entry";

    // The 129th distinct key finds 128 sizes stored, so they are all dropped first and this one is
    // left alone.
    size(key("One more"));
    EXPECT_EQ(cache.sizes.size(), 1u);
    EXPECT_TRUE(cache.sizes.contains(key("One more")));
    size(key("Item 5"));
    // 128 items, "One more", and "Item 5" a second time make 130.
    EXPECT_EQ(measuredKeys.size(), 130u) << "what was dropped is measured again";
}

TEST_F(TooltipMeasurementCacheTest, AnUnusableMeasurementIsLoggedAndUsedOnceButNeverStored) {
    const double infinity = std::numeric_limits<double>::infinity();
    const Size unusable[] = {{0, 40}, {100, -1}, {infinity, 40}, {100, std::nan("")}};
    for (const Size& measured : unusable) {
        // A new capture for each round, so that exactly one entry is expected every time.
        LogCapture log;
        const Size answer = size(key("Notes"), measured);
        EXPECT_TRUE(sameLength(answer.width, measured.width) && sameLength(answer.height, measured.height))
            << "the show that measured it still uses it";
        EXPECT_TRUE(cache.sizes.empty());
        const std::vector<LogEntry> entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::error);
        EXPECT_EQ(entries[0].category, "windows");
        EXPECT_TRUE(entries[0].message.starts_with("Invalid tooltip measurement width=")) << entries[0].message;
    }
    LogCapture log;
    size(key("Notes"), {0, 40});
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Invalid tooltip measurement width=0.000000 height=40.000000"});
    // Four rounds of the loop and the call above used the same key, and each of the five had to
    // measure.
    EXPECT_EQ(measuredKeys.size(), 5u) << "nothing unusable was kept";
}

} // namespace
} // namespace zelmar
