/*
 * Checks badge diameters and divider blend styles as plain values, then paints one divider into an
 * offscreen image and reads a pixel back.
 */
#include "palette/item_views/cells/palette_cell_decoration_view.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(PaletteCellDecorations, BadgeDiametersAndDividerBlending) {
    struct Case {
        double iconSize;
        double diameter;
    } const cases[] = {{16, 8}, {100, 26}, {50, 17}, {0, 8}};
    // Icon sizes 0 and 16 both expect 8, so a tiny or absent icon still gets a badge of that
    // diameter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconSize);
        EXPECT_DOUBLE_EQ(positionBadgeDiameter(c.iconSize), c.diameter);
    }
    EXPECT_EQ(dividerBlendStyle(ui::ColorScheme::dark),
              (PaletteDividerBlendStyle{65.0 / 255.0, ui::BlendMode::plusLighter}));
    EXPECT_EQ(dividerBlendStyle(ui::ColorScheme::light),
              (PaletteDividerBlendStyle{198.0 / 255.0, ui::BlendMode::plusDarker}));
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

TEST(PaletteCellDecorations, TheLightDividerDarkensWhatLiesBelow) {
    test_support::qtApplication();
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(180, 140, 250));
    {
        QPainter painter(&image);
        painter.translate(3, 2);
        paintDivider(painter, QPointF(7, 8), 12, PaletteEdge::bottom, ui::ColorScheme::light);
    }
    // The painter's offset (3, 2) plus the divider's origin (7, 8) is (10, 10) in points, which is
    // device pixel (20, 20) at a pixel ratio of 2.
    const QColor line = image.pixelColor(20, 20);
    EXPECT_LT(line.red(), 180 - 40);
    EXPECT_LT(line.blue(), 250 - 40);
}

} // namespace
} // namespace zelmar
