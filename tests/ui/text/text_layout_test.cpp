#include "ui/text/text_layout.h"

#include "platform/qt/qt_text_measurement.h"
#include "platform/sim/system/sim_text_measurement.h"

#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

// Fixed advances: every unit of a 10-point regular font is 5 points wide, a line 12 tall.
const platform::SystemFont kFont{10, platform::FontWeight::regular};

std::vector<std::u16string> linesOf(const WrappedText& text) {
    std::vector<std::u16string> lines;
    for (const TextLine& line : text.lines) {
        lines.push_back(line.text);
    }
    return lines;
}

TEST(TextLayoutTest, MiddleTruncationKeepsAsMuchOfBothEndsAsFits) {
    const platform::sim::SimTextMeasurement measurement;
    struct Case {
        std::u16string text;
        double width;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"abcdefghij", 50, u"abcdefghij"},
        {u"abcdefghij", 30, u"abc\u2026ij"},
        {u"abcdefghij", 34, u"abc\u2026ij"},
        {u"abcdefghij", 10, u"a\u2026"},
        {u"abcdefghij", 3, u"\u2026"},
        // A letter with its combining accent is one cluster and is never split.
        {u"e\u0301bcde\u0301", 30, u"e\u0301b\u2026e\u0301"},
        {u"", 10, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncateMiddle(measurement, kFont, c.text, c.width), c.expected) << c.width;
    }
}

TEST(TextLayoutTest, WrapsAtWordsUpToTheLineLimitAndCutsTheRestInTheMiddle) {
    const platform::sim::SimTextMeasurement measurement;
    WrappedText text = wrapText(measurement, kFont, u"alpha beta gamma delta", 60, 2);
    EXPECT_EQ(linesOf(text), (std::vector<std::u16string>{u"alpha beta", u"gamma delta"}));
    EXPECT_FALSE(text.truncated);
    EXPECT_EQ(text.lines[0].width, 50);
    EXPECT_EQ(text.lineHeight, 12);
    EXPECT_EQ(text.height(), 24);

    text = wrapText(measurement, kFont, u"alpha beta gamma delta", 60, 1);
    EXPECT_EQ(linesOf(text), (std::vector<std::u16string>{u"alpha \u2026delta"}));
    EXPECT_TRUE(text.truncated);

    text = wrapText(measurement, kFont, u"one\ntwo\nthree", 60, 0);
    EXPECT_EQ(linesOf(text), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    text = wrapText(measurement, kFont, u"one\ntwo three", 100, 1);
    EXPECT_EQ(linesOf(text), (std::vector<std::u16string>{u"one two three"}));
    EXPECT_TRUE(wrapText(measurement, kFont, u"", 60, 2).lines.empty());
}

TEST(TextLayoutTest, OnThePinnedFontTruncatedTextFitsAndIsDrawn) {
    test_support::qtApplication();
    const platform::qt::QtTextMeasurement measurement;
    const std::u16string name = u"Application With A Rather Long Name.app";
    const std::u16string cut = truncateMiddle(measurement, kFont, name, 80);
    EXPECT_LE(measurement.width(kFont, cut), 80);
    EXPECT_EQ(cut.substr(0, 3), u"App");
    EXPECT_EQ(cut.substr(cut.size() - 4), u".app");
    EXPECT_NE(cut.find(kEllipsis), std::u16string::npos);

    const WrappedText text = wrapText(measurement, kFont, name, 80, 2);
    ASSERT_EQ(text.lines.size(), 2u);
    for (const TextLine& line : text.lines) {
        EXPECT_LE(line.width, 80);
    }
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawTextLines(painter, text, measurement.qtFont(kFont), QRectF(10, 5, 80, 30), Qt::AlignHCenter);
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            if (x < 9 || x > 91) {
                EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 50);
}

} // namespace
} // namespace zelmar::ui
