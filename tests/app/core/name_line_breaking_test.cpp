/*
 * Checks that palette names wrap through a NameLineBreaker. One test launches the program, takes
 * the breaker out of its components and gives it to hand-built PaletteMetrics; the other puts a
 * breaker over a Qt text measurement and expects both to break the same text alike. Each calls
 * qtApplication() first, because Qt needs its application object before it can measure fonts.
 */
#include "support/app/app_core_fixture.h"
#include "support/qt/qt_application.h"

#include "app/core/name_line_breaking.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "platform/qt/qt_text_measurement.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// A palette on the left edge showing names of up to two lines, measured with `breaker`.
PaletteMetrics sidePalette(std::vector<std::string> names, std::shared_ptr<const NameLineBreaker> breaker) {
    PaletteMetricsInputs inputs;
    // The count is read before the vector is moved from; after the move, names.size() could no
    // longer be relied on.
    inputs.itemCount = static_cast<std::int64_t>(names.size());
    inputs.itemNames = std::move(names);
    inputs.iconSize = 48;
    inputs.isHorizontal = false;
    inputs.showNames = true;
    inputs.nameTextSize = 12;
    inputs.nameLineLimit = 2;
    return PaletteMetrics(std::move(inputs), 1, std::move(breaker));
}

class NameLineBreakingTest : public AppCoreTest {};

TEST_F(NameLineBreakingTest, TheComposedBreakerWrapsALongNameOnASidePaletteWithThePinnedFont) {
    test_support::qtApplication();
    launch();
    const std::shared_ptr<const NameLineBreaker> breaker = components().central.nameLineBreaker;
    ASSERT_NE(breaker, nullptr);

    const std::string longName = "Quarterly Financial Report Summary";
    const PaletteMetrics metrics = sidePalette({"Mail", longName}, breaker);
    EXPECT_EQ(metrics.lineCountForName("Mail"), 1);
    // Two is also nameLineLimit, so this proves that the name wraps, not how many lines it would
    // take without a limit.
    EXPECT_EQ(metrics.lineCountForName(longName), 2);
    EXPECT_EQ(metrics.itemNameLineCounts().at(longName), 2);
    // Without a breaker the same name would take one line.
    EXPECT_EQ(sidePalette({longName}, nullptr).lineCountForName(longName), 1);
}

TEST(TextMeasurementNameLineBreakerTest, SetsNamesInTheSystemFontAtTheNameSizeAndWeight) {
    test_support::qtApplication();
    const auto measurement = std::make_shared<platform::qt::QtTextMeasurement>();
    const TextMeasurementNameLineBreaker breaker(measurement);
    const std::u16string text = u"Quarterly Financial Report";
    struct Case {
        NameFont font;
        platform::SystemFont system;
    };
    // The first two cases differ only in weight and the last two only in size, so each property is
    // varied alone.
    for (const Case& c : {Case{{12, NameTextWeight::regular}, {12, platform::FontWeight::regular}},
                          Case{{12, NameTextWeight::bold}, {12, platform::FontWeight::bold}},
                          Case{{9, NameTextWeight::bold}, {9, platform::FontWeight::bold}}}) {
        for (const double width : {40.0, 90.0, 400.0}) {
            EXPECT_EQ(breaker.suggestLineBreak(text, 0, width, c.font),
                      measurement->suggestLineBreak(c.system, text, 0, width))
                << c.font.size << " " << width;
        }
    }
}

} // namespace
} // namespace zelmar::app
