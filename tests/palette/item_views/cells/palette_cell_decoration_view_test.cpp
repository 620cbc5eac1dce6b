#include "palette/item_views/cells/palette_cell_decoration_view.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(PaletteCellDecorations, BadgeDiametersAndDividerBlending) {
    struct Case {
        double iconSize;
        double diameter;
    } const cases[] = {{16, 8}, {100, 26}, {50, 17}, {0, 8}};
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
