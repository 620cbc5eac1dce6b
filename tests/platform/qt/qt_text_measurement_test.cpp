/*
 * Measures text with real fonts and checks widths, line heights and line breaks. Widths are
 * compared as ranges and ratios, since exact values depend on the font rendering. The break
 * function takes a start index and a width and returns how many characters the line takes, so a
 * caller can add the result to the start to reach the next line.
 */
#include "platform/qt/qt_text_measurement.h"

#include "support/qt/qt_application.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

const SystemFont kRegular{12, FontWeight::regular};

class QtTextMeasurementTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::qtApplication(); }

    QtTextMeasurement measurement;
};

TEST_F(QtTextMeasurementTest, MeasuresWithThePinnedFamily) {
    // QFontInfo describes the font Qt really resolved, not the one requested, so a missing family
    // shows up here.
    EXPECT_EQ(QFontInfo(measurement.qtFont(kRegular)).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontInfo(measurement.qtFont({12, FontWeight::bold})).bold());
}

TEST_F(QtTextMeasurementTest, WidthsFollowSizeAndWeightInPoints) {
    const double regular = measurement.width(kRegular, u"Applications");
    EXPECT_GT(regular, 50);
    EXPECT_LT(regular, 90);
    EXPECT_NEAR(measurement.width({24, FontWeight::regular}, u"Applications"), 2 * regular, 1);
    EXPECT_GT(measurement.width({12, FontWeight::bold}, u"Applications"), regular);
    EXPECT_EQ(measurement.width(kRegular, u""), 0);
    const double line = measurement.lineHeight(kRegular);
    EXPECT_GT(line, 12);
    EXPECT_LT(line, 16);
}

TEST_F(QtTextMeasurementTest, BreaksLinesAtWordsAndInsideOverlongWords) {
    const std::u16string_view text = u"Hello World";
    const double whole = measurement.width(kRegular, text);
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, text, 0, whole + 1), text.size());
    // The first word and its hanging space make the line.
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, text, 0, measurement.width(kRegular, u"Hello W")), 6u);
    // The result is a length, not an end index: from 6, "World" gives 5 and not 11.
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, text, 6, whole), 5u);
    const std::size_t inside = measurement.suggestLineBreak(kRegular, u"Supercalifragilistic", 0, 30);
    EXPECT_GE(inside, 1u);
    EXPECT_LT(inside, 10u);
}

TEST_F(QtTextMeasurementTest, LineBreakCharactersEndTheirLine) {
    // The break character counts towards its line, so "ab" and the newline make 3, and the next
    // line starts at 3.
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"ab\ncd", 0, 500), 3u);
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"ab\u2029cd", 0, 500), 3u);
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"ab\ncd", 3, 500), 2u);
}

TEST_F(QtTextMeasurementTest, NothingLeftOrNoWidthMakesNoLine) {
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"abc", 3, 100), 0u);
    // Zero means no line at all. A positive width must give at least 1 while text is left, or a
    // loop over the lines would never advance.
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"abc", 0, 0), 0u);
    // Even a width narrower than one letter makes progress.
    EXPECT_EQ(measurement.suggestLineBreak(kRegular, u"abc", 0, 0.5), 1u);
}

} // namespace
} // namespace zelmar::platform::qt
