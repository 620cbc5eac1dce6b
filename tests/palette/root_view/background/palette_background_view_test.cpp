#include "palette/root_view/background/palette_background_view.h"

#include "foundation/async/clocks/manual_clock.h"
#include "platform/qt/qt_image.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/qt/image_difference.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zelmar {
namespace {

constexpr Rect kDisplay(0, 0, 800, 600);

// Broad bands of colour: blurred, they still show where on the wallpaper a plate samples.
ImageRepresentation picture(QColor from, QColor to) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height() / 3.0);
    gradient.setColorAt(0, from);
    gradient.setColorAt(0.5, QColor(0x20, 0xc0, 0x60));
    gradient.setColorAt(1, to);
    gradient.setSpread(QGradient::ReflectSpread);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return platform::qt::imageFromQImage(image)->representations().front();
}

// One frame of a palette's plate: where it stands, how long it is, and how it looks.
struct Frame {
    PaletteEdge edge = PaletteEdge::bottom;
    double length = 500;
    double thickness = 80;
    PaletteMaterial material = PaletteMaterial::glassClear;
    ui::ColorScheme scheme = ui::ColorScheme::light;
    bool reduceTransparency = false;
    double scale = 1;
    double cornerRadius = 12;
    int wallpaper = 0;
};

using test_support::largestDifference;

class PaletteBackgroundViewTest : public ::testing::Test {
protected:
    PaletteBackgroundViewTest() { test_support::offscreenQtApplication(); }

    QImage paint(PaletteBackgroundView& view, const Frame& frame) {
        const bool horizontal = frame.edge == PaletteEdge::bottom || frame.edge == PaletteEdge::top;
        const double width = horizontal ? frame.length : frame.thickness;
        const double height = horizontal ? frame.thickness : frame.length;
        // Centred on the display's bottom or left edge, as a palette stands.
        const Rect onScreen = horizontal ? Rect((kDisplay.width() - width) / 2, 6, width, height)
                                         : Rect(6, (kDisplay.height() - height) / 2, width, height);
        QImage target((QSizeF(width + 20, height + 20) * frame.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(frame.scale);
        target.fill(Qt::transparent);
        PaletteBackgroundInputs inputs;
        inputs.edge = frame.edge;
        inputs.appearance.material = frame.material;
        inputs.appearance.cornerRadius = frame.cornerRadius;
        inputs.appearance.glassTintColor = CodableColor::archive(Color{0.9, 0.3, 0.2, 0.8});
        ui::MaterialContext context;
        context.colorScheme = frame.scheme;
        context.reduceTransparency = frame.reduceTransparency;
        QPainter painter(&target);
        // A fraction of a point in, as a magnified plate usually lies.
        view.paint(painter, QRectF(10.3, 9.6, width, height), onScreen, inputs, context,
                   wallpapers_[static_cast<std::size_t>(frame.wallpaper)].get());
        painter.end();
        return target;
    }

    // The frame as drawn from nothing.
    QImage reference(const Frame& frame) {
        PaletteBackgroundView direct(coreAnimation_, PlateDrawing::direct);
        return paint(direct, frame);
    }

    ManualExecutor main_;
    ManualClock clock_;
    platform::sim::SimCoreAnimationFilters coreAnimation_;
    std::vector<std::shared_ptr<WallpaperSampler>> wallpapers_{
        test_support::fixedWallpaperSampler(main_, clock_, kDisplay, picture(QColor(0x4f, 0x8e, 0xe8), Qt::yellow)),
        test_support::fixedWallpaperSampler(main_, clock_, kDisplay, picture(QColor(0xe8, 0x30, 0x50), Qt::blue))};
};

// Composing misplaces what shows through by up to half a pixel, takes the plate's far end between
// two lines of a face drawn within a sixteenth of a pixel of it, and keeps what the plate adds in
// whole steps of colour.
constexpr int kComposingTolerance = 20;

TEST_F(PaletteBackgroundViewTest, ASweptPlateLooksLikeOneDrawnFromNothing) {
    struct Case {
        const char* name;
        Frame frame;
    } const cases[] = {
        {"clear glass", {}},
        {"glass, dark", {.material = PaletteMaterial::glass, .scheme = ui::ColorScheme::dark}},
        {"tinted glass on the left edge", {.edge = PaletteEdge::left, .material = PaletteMaterial::glassTinted}},
        {"a material at scale 2", {.material = PaletteMaterial::mediumLight, .scale = 2}},
        {"reduced transparency", {.material = PaletteMaterial::dark, .reduceTransparency = true}},
        {"the clear material", {.edge = PaletteEdge::right, .material = PaletteMaterial::clear}},
        {"a plate shorter than its ends", {.length = 60, .cornerRadius = 30}},
        {"the Dock material", {.material = PaletteMaterial::dock}},
        {"the Dock material on the right edge, dark, at scale 2",
         {.edge = PaletteEdge::right,
          .material = PaletteMaterial::dockMacOS15,
          .scheme = ui::ColorScheme::dark,
          .scale = 2}},
        {"the Dock material that bends what lies behind it", {.material = PaletteMaterial::dockMacOS27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteBackgroundView view(coreAnimation_);
        Frame frame = c.frame;
        const double base = frame.length;
        paint(view, frame);
        const std::uint64_t faces = view.plateFaceRenderCount();
        const std::uint64_t backdrops = view.plateBackdropRenderCount();
        for (const double grown : {0.0, 7.3, 31.85, 64.5, 12.125}) {
            frame.length = base + grown;
            SCOPED_TRACE(frame.length);
            EXPECT_LE(largestDifference(paint(view, frame), reference(frame)), kComposingTolerance);
        }
        if (base > 100) {
            // Fractions of a pixel may draw another face; the kept backdrop serves every length.
            EXPECT_LE(view.plateFaceRenderCount() - faces, 4u) << "a longer plate is composed, not drawn";
            EXPECT_EQ(view.plateBackdropRenderCount(), backdrops);
        }
    }
}

TEST_F(PaletteBackgroundViewTest, EveryChangeOfLookReachesTheComposedPlate) {
    struct Step {
        const char* name;
        void (*change)(Frame&);
    } const steps[] = {
        {"longer", [](Frame& f) { f.length += 40; }},
        {"thicker", [](Frame& f) { f.thickness += 12; }},
        {"dark", [](Frame& f) { f.scheme = ui::ColorScheme::dark; }},
        {"scale 2", [](Frame& f) { f.scale = 2; }},
        {"another wallpaper", [](Frame& f) { f.wallpaper = 1; }},
        {"another material", [](Frame& f) { f.material = PaletteMaterial::glass; }},
        {"the Dock material", [](Frame& f) { f.material = PaletteMaterial::dock; }},
        {"the Dock material, light", [](Frame& f) { f.scheme = ui::ColorScheme::light; }},
        {"the Dock material, longer", [](Frame& f) { f.length += 30; }},
        {"the Dock material over the first wallpaper", [](Frame& f) { f.wallpaper = 0; }},
        {"the Dock material at scale 1", [](Frame& f) { f.scale = 1; }},
        {"the Dock material, thinner", [](Frame& f) { f.thickness -= 20; }},
        {"the Dock material with larger corners", [](Frame& f) { f.cornerRadius = 24; }},
        {"tinted glass", [](Frame& f) { f.material = PaletteMaterial::glassTinted; }},
        {"smaller corners", [](Frame& f) { f.cornerRadius = 6; }},
        {"on the left edge", [](Frame& f) { f.edge = PaletteEdge::left; }},
        {"the clear glass on the left edge", [](Frame& f) { f.material = PaletteMaterial::glassClear; }},
        {"the clear glass on the left edge, longer", [](Frame& f) { f.length += 30; }},
        {"the clear glass on the bottom edge", [](Frame& f) { f.edge = PaletteEdge::bottom; }},
        {"reduced transparency", [](Frame& f) { f.reduceTransparency = true; }},
        {"a material, dark",
         [](Frame& f) {
             f.material = PaletteMaterial::mediumLight;
             f.scheme = ui::ColorScheme::dark;
         }},
        {"transparency again", [](Frame& f) { f.reduceTransparency = false; }},
    };
    PaletteBackgroundView kept(coreAnimation_);
    Frame frame;
    paint(kept, frame);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(frame);
        PaletteBackgroundView fresh(coreAnimation_);
        const QImage drawn = paint(kept, frame);
        EXPECT_LE(largestDifference(drawn, paint(fresh, frame)), 1) << "as a view that kept nothing";
        EXPECT_LE(largestDifference(drawn, reference(frame)), kComposingTolerance);
    }
}

} // namespace
} // namespace zelmar
