// The drawn parts of a dragged cell's image: the name label in the colour the palette shows names
// in, a spacer's outline, a divider's line.

#include "palette/drag_images/palette_drag_image_renderer.h"

#include "platform/qt/qt_image.h"

#include "support/palette/palette_model_fixture.h"
#include "support/qt/qt_application.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmar::views {
namespace {

using namespace test_support;

// The luminance of the pixels that are more than faintly drawn: the darkest and the brightest.
std::pair<double, double> luminanceRange(const Image& image) {
    // A fixed 32-bit format with straight alpha gives the loop the same channels whatever format
    // the renderer drew in.
    const QImage pixels = platform::qt::toQImage(image).convertToFormat(QImage::Format_ARGB32);
    // The range starts inverted, so an image with no pixel above the alpha limit returns {1, 0}.
    // Such an image passes neither a "darkest below" nor a "brightest above" check.
    double darkest = 1;
    double brightest = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor color = pixels.pixelColor(x, y);
            // Antialiased edges and soft shadows fall below this limit, so they cannot pass for
            // the fill colour.
            if (color.alphaF() > 0.4) {
                const double luminance = 0.3 * color.redF() + 0.59 * color.greenF() + 0.11 * color.blueF();
                darkest = std::min(darkest, luminance);
                brightest = std::max(brightest, luminance);
            }
        }
    }
    return {darkest, brightest};
}

class PaletteDragImageRendererTest : public PaletteModelTest {
protected:
    // Builds a resolved model of a bottom palette that holds just this item. Names are switched on
    // here because the label test needs an image of the name.
    std::shared_ptr<PaletteModel> paletteWith(PaletteItem item, NameTextColorMode mode) {
        PaletteConfiguration palette = makePalette({std::move(item)});
        palette.edge = PaletteEdge::bottom;
        palette.appearance.showNames = true;
        palette.appearance.nameTextColorMode = mode;
        return makeResolvedModel(palette);
    }

    // Members are initialised in declaration order: the application must exist before the text
    // measurement, and the measurement before the renderer that is given it.
    QApplication& application = qtApplication();
    platform::qt::QtTextMeasurement measurement;
    PaletteDragImageRenderer renderer{measurement, nullptr};
};

// Each case renders the same item and reads the label's extremes of luminance, so the shade is
// judged from pixels and not from the renderer's settings.
TEST_F(PaletteDragImageRendererTest, TheLabelTakesTheShadeTheModeChoosesAndAnAutomaticOneThePalettes) {
    const PaletteItem notes = pinnedItem(1, PaletteItemKind::file, "Notes");
    const Size cell{80, 100};
    struct Case {
        const char* name;
        NameTextColorMode mode;
        // For the fixed light and dark modes this is the opposite shade, so a renderer that
        // followed the palette instead of the mode would fail those rows.
        NameTextShade paletteShade;
        bool darkFill;
    };
    const std::vector<Case> cases{
        {"light", NameTextColorMode::light, NameTextShade::dark, false},
        {"dark", NameTextColorMode::dark, NameTextShade::light, true},
        {"a dark stencil on a light palette", NameTextColorMode::stencilDark, NameTextShade::light, true},
        {"automatic on a light palette", NameTextColorMode::automatic, NameTextShade::light, false},
        {"automatic on a dark palette", NameTextColorMode::automatic, NameTextShade::dark, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<PaletteModel> model = paletteWith(notes, c.mode);
        model->dockConflict().setNameTextShade(c.paletteShade);
        const PaletteDragImage image =
            renderer.makeDragImage(itemCell(notes), *model, cell, 1.0, ItemCustomizationAppearance::light);
        ASSERT_TRUE(image.name);
        EXPECT_DOUBLE_EQ(image.scale, 1);
        const auto [darkest, brightest] = luminanceRange(image.name->image);
        // Comparing two booleans checks absence as well as presence: a light label must have no
        // pixel darker than 0.2, a dark one must have some.
        EXPECT_EQ(darkest < 0.2, c.darkFill) << darkest;
        // The dark stencil is the one case that needs both extremes, dark pixels and bright ones
        // in the same label. The plain dark label must stay at 0.8 or below.
        EXPECT_EQ(brightest > 0.8, !c.darkFill || c.mode == NameTextColorMode::stencilDark) << brightest;
    }
}

TEST_F(PaletteDragImageRendererTest, AWindowlessViewRendersAtScaleTwoAndASpacerDragsItsOutline) {
    const PaletteItem spacer = pinnedItem(2, PaletteItemKind::spacer);
    const std::shared_ptr<PaletteModel> model = paletteWith(spacer, NameTextColorMode::light);
    const Cell cell{Cell::Spacer{spacer}, CellID::paletteItem(spacer.id)};
    // No scale is passed here, which stands for a view without a window; the renderer then chooses
    // 2 itself.
    const PaletteDragImage image =
        renderer.makeDragImage(cell, *model, {80, 100}, std::nullopt, ItemCustomizationAppearance::light);
    EXPECT_DOUBLE_EQ(image.scale, 2);
    EXPECT_FALSE(image.name) << "a spacer has no label";
    EXPECT_EQ(image.image.size(), image.draggingFrame.size);
    // If nothing were drawn, the brightest value would stay at its initial 0, so this also catches
    // an empty image.
    EXPECT_GT(luminanceRange(image.image).second, 0.5) << "the outline is drawn";
}

TEST_F(PaletteDragImageRendererTest, ADividersImageIsItsLineAtSixtyPercent) {
    PaletteMetricsInputs inputs;
    // At scale 1 one point is one pixel, so the sample positions below are plain point
    // coordinates.
    const Image line =
        PaletteDragImageRenderer::drawDividerDragImage(PaletteMetrics(inputs), PaletteEdge::bottom, {20, 96}, 1);
    const QImage pixels = platform::qt::toQImage(line).convertToFormat(QImage::Format_ARGB32);
    // The line is one point wide across the middle of the 20-point image.
    EXPECT_NEAR(std::max(pixels.pixelColor(9, 48).alphaF(), pixels.pixelColor(10, 48).alphaF()), 0.6, 0.02)
        << "on the line";
    // Row 5 lies near the top of the 96-point height, where the line has already stopped. Together
    // with the sample at column 3 it shows that the clear space around the line is fully
    // transparent.
    EXPECT_EQ(pixels.pixelColor(9, 5).alpha(), 0) << "beyond its end";
    EXPECT_EQ(pixels.pixelColor(3, 48).alpha(), 0) << "beside it";
}

} // namespace
} // namespace zelmar::views
