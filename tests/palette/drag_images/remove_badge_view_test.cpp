// The Remove indicator's title comes from the string table, as every text the user reads does.

#include "palette/drag_images/remove_badge_view.h"

#include "support/qt/qt_application.h"

#include "foundation/text/localized_strings.h"

#include <gtest/gtest.h>

namespace zelmar::views {
namespace {

TEST(RemoveBadgeViewTest, TheTitleIsTheStringTablesRemove) {
    test_support::qtApplication();
    const platform::qt::QtTextMeasurement measurement;
    const std::optional<Image> english = renderRemoveBadge(measurement, ui::ColorScheme::light, 2);
    ASSERT_TRUE(english);

    LocalizedStringTable previous = setLocalizedStringTable({{"Remove", "Aus der Palette entfernen"}});
    const std::optional<Image> translated = renderRemoveBadge(measurement, ui::ColorScheme::light, 2);
    setLocalizedStringTable(std::move(previous));
    ASSERT_TRUE(translated);
    EXPECT_GT(translated->size().width, english->size().width + 40);
    EXPECT_EQ(translated->size().height, english->size().height);
}

} // namespace
} // namespace zelmar::views
