#include "platform/sim/system/sim_text_measurement.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

// At 10 points regular every unit is 5 points wide.
const SystemFont kFont{10, FontWeight::regular};

TEST(SimTextMeasurement, AdvancesAreFixedPerWeight) {
    SimTextMeasurement measurement;
    EXPECT_EQ(measurement.width(kFont, u"abcd"), 20);
    EXPECT_EQ(measurement.width({10, FontWeight::bold}, u"abcd"), 26);
    EXPECT_EQ(measurement.width(kFont, u"ab\ncd"), 20);
    EXPECT_EQ(measurement.lineHeight(kFont), 12);
}

struct BreakCase {
    std::u16string_view text;
    std::size_t start;
    double width;
    std::size_t expected;
};

TEST(SimTextMeasurement, BreaksLikeATypesetter) {
    const BreakCase cases[] = {
        {u"Hello World", 0, 100, 11}, // everything fits
        {u"Hello World", 0, 35, 6},   // after the space, which hangs
        {u"Hello World", 0, 25, 6},   // the space hangs past the width
        {u"Hello World", 6, 35, 5},   // the rest from a position
        {u"Superlong", 0, 22, 4},     // a word longer than the line breaks inside
        {u"Superlong", 0, 1, 1},      // narrower than one letter still makes progress
        {u"ab\ncd", 0, 100, 3},       // a line break ends the line and belongs to it
        {u"ab\u2028cd", 0, 100, 3},   // so does the line separator
        {u"abc", 3, 100, 0},          // nothing left
        {u"abc", 0, 0, 0},            // no width
    };
    SimTextMeasurement measurement;
    for (const BreakCase& test : cases) {
        EXPECT_EQ(measurement.suggestLineBreak(kFont, test.text, test.start, test.width), test.expected)
            << std::string(test.text.begin(), test.text.end()) << " from " << test.start << " at " << test.width;
    }
}

} // namespace
} // namespace zelmar::platform::sim
