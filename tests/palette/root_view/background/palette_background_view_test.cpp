#include "palette/root_view/background/palette_background_view.h"

#include "foundation/async/clocks/manual_clock.h"
#include "platform/qt/qt_image.h"
#include "platform/sim/dock/sim_core_animation_filters.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/qt/image_difference.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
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

// Where a plate is painted and over what.
struct Placement {
    // Its top left, in points.
    QPointF at{10.3, 9.6};
    // How far the painter is moved first.
    QPointF translation;
    // The painter's clip, in points, and the device's own, in device pixels.
    std::optional<QRegion> clip;
    QRegion deviceClip;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    // What lies in the image before the plate; transparent when not given.
    std::function<void(QImage&)> drawnBefore;
    // The image's size in points, when not the plate's and a margin.
    std::optional<QSizeF> device;
};

class PaletteBackgroundViewTest : public ::testing::Test {
protected:
    PaletteBackgroundViewTest() { test_support::offscreenQtApplication(); }

    QImage paint(PaletteBackgroundView& view, const Frame& frame, const Placement& placement = {}) {
        const bool horizontal = frame.edge == PaletteEdge::bottom || frame.edge == PaletteEdge::top;
        const double width = horizontal ? frame.length : frame.thickness;
        const double height = horizontal ? frame.thickness : frame.length;
        // Centred on the display's bottom or left edge, as a palette stands.
        const Rect onScreen = horizontal ? Rect((kDisplay.width() - width) / 2, 6, width, height)
                                         : Rect(6, (kDisplay.height() - height) / 2, width, height);
        QImage target((placement.device.value_or(QSizeF(width + 20, height + 20)) * frame.scale).toSize(),
                      placement.format);
        target.setDevicePixelRatio(frame.scale);
        if (placement.drawnBefore) {
            placement.drawnBefore(target);
        } else {
            target.fill(Qt::transparent);
        }
        if (!placement.deviceClip.isEmpty()) {
            target.paintEngine()->setSystemClip(placement.deviceClip);
        }
        PaletteBackgroundInputs inputs;
        inputs.edge = frame.edge;
        inputs.appearance.material = frame.material;
        inputs.appearance.cornerRadius = frame.cornerRadius;
        inputs.appearance.glassTintColor = CodableColor::archive(Color{0.9, 0.3, 0.2, 0.8});
        ui::MaterialContext context;
        context.colorScheme = frame.scheme;
        context.reduceTransparency = frame.reduceTransparency;
        QPainter painter(&target);
        if (placement.clip) {
            painter.setClipRegion(*placement.clip);
        }
        painter.translate(placement.translation);
        view.paint(painter, QRectF(placement.at - placement.translation, QSizeF(width, height)), onScreen, inputs,
                   context, wallpapers_[static_cast<std::size_t>(frame.wallpaper)].get());
        painter.end();
        return target;
    }

    // The frame as drawn from nothing.
    QImage reference(const Frame& frame, const Placement& placement = {}) {
        PaletteBackgroundView direct(coreAnimation_, PlateDrawing::direct);
        return paint(direct, frame, placement);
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

// A plate magnified past its display's ends takes what lies behind it from an image twice its own
// length; back at rest it lets that go, and drawn again at rest it keeps no more than a plate that
// never grew.
TEST_F(PaletteBackgroundViewTest, WhatLiesBehindAPlateAtRestIsMadeAtItsRestSize) {
    PaletteBackgroundView view(coreAnimation_);
    Frame frame;
    view.setAtRest(true);
    paint(view, frame);
    const qsizetype atRest = view.plateBackdropBytes();
    ASSERT_GT(atRest, 0);
    view.setAtRest(false);
    frame.length = kDisplay.width() + 100;
    paint(view, frame);
    ASSERT_GT(view.plateBackdropBytes(), atRest) << "the magnified plate reaches past the display";
    frame.length = Frame().length;
    paint(view, frame);
    view.setAtRest(true);
    view.releaseChangingPlateImages();
    EXPECT_EQ(view.plateBackdropBytes(), 0);
    EXPECT_LE(largestDifference(paint(view, frame), reference(frame)), kComposingTolerance);
    EXPECT_EQ(view.plateBackdropBytes(), atRest) << "made again for the plate at rest";
}

// A plate that grows through fractions of a pixel draws a face for each; back at rest it keeps only
// the face of its rest length, as much as a plate that never grew, draws the same pixels from it,
// and grows again as it did the first time.
TEST_F(PaletteBackgroundViewTest, APlateAtRestKeepsOnlyTheFaceOfItsRestLength) {
    for (const PaletteMaterial material : {PaletteMaterial::glassClear, PaletteMaterial::dock}) {
        SCOPED_TRACE(static_cast<int>(material));
        PaletteBackgroundView view(coreAnimation_);
        Frame frame{.material = material};
        view.setAtRest(true);
        const QImage drawn = paint(view, frame);
        view.releaseChangingPlateImages();
        const qsizetype atRest = view.plateFaceBytes();
        ASSERT_GT(atRest, 0);
        view.setAtRest(false);
        for (const double grown : {7.25, 31.5, 64.125, 12.75}) {
            frame.length = Frame().length + grown;
            paint(view, frame);
        }
        ASSERT_GT(view.plateFaceBytes(), 2 * atRest) << "a face for each fraction of a pixel";
        frame.length = Frame().length;
        view.setAtRest(true);
        EXPECT_EQ(paint(view, frame), drawn);
        view.releaseChangingPlateImages();
        EXPECT_EQ(view.plateFaceBytes(), atRest);
        EXPECT_EQ(paint(view, frame), drawn) << "drawn from the face it kept";
        view.setAtRest(false);
        frame.length += 31.5;
        EXPECT_LE(largestDifference(paint(view, frame), reference(frame)), kComposingTolerance);
    }
}

// What lies beyond a plate's ends is there for a plate that grows: a plate at rest lets go of what
// lies behind it, draws the same pixels again over what it makes anew behind the plate alone, a
// plate that grows again makes the whole area anew, and back at rest it draws what it drew before.
TEST_F(PaletteBackgroundViewTest, APlateAtRestLetsGoOfWhatLiesBehindItAndDrawsTheSamePixelsAgain) {
    struct Case {
        const char* name;
        Frame frame;
    } const cases[] = {
        {"along the bottom", {.material = PaletteMaterial::dock}},
        {"along the left edge at scale 2", {.edge = PaletteEdge::left, .length = 300, .scale = 2}},
        {"a short plate, reaching its least beyond each end", {.length = 60, .cornerRadius = 30}},
        {"a visual-effect material", {.material = PaletteMaterial::mediumLight, .scale = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteBackgroundView view(coreAnimation_);
        Frame frame = c.frame;
        view.setAtRest(true);
        const QImage drawn = paint(view, frame);
        EXPECT_LE(largestDifference(drawn, reference(frame)), kComposingTolerance);
        // The plate's pixels, four more beyond each end, and one for where its ends round to.
        const auto pixels = [&](double points, int beyond) {
            return static_cast<qsizetype>(std::ceil(points * frame.scale)) + 2 * beyond + 1;
        };
        const qsizetype behind = view.plateBackdropBytes();
        EXPECT_LE(behind, pixels(frame.length, 4) * pixels(frame.thickness, 4) * 4);
        view.releaseChangingPlateImages();
        EXPECT_EQ(view.plateBackdropBytes(), 0);
        const std::uint64_t made = view.plateBackdropRenderCount();
        EXPECT_EQ(paint(view, frame), drawn) << "drawn again at rest over what was made anew";
        EXPECT_EQ(view.plateBackdropRenderCount(), made + 1);
        EXPECT_EQ(view.plateBackdropBytes(), behind);
        view.setAtRest(false);
        frame.length += 64.5;
        EXPECT_LE(largestDifference(paint(view, frame), reference(frame)), kComposingTolerance);
        EXPECT_EQ(view.plateBackdropRenderCount(), made + 2);
        EXPECT_GT(view.plateBackdropBytes(), behind) << "made for the grown plate, with room beyond its ends";
        frame.length = c.frame.length;
        paint(view, frame);
        EXPECT_EQ(view.plateBackdropRenderCount(), made + 2) << "the grown plate's image serves the shrinking one";
        view.setAtRest(true);
        EXPECT_EQ(paint(view, frame), drawn) << "back at rest, drawn over an image made at rest";
        EXPECT_EQ(view.plateBackdropBytes(), behind);
    }
}

// A plate far longer than its display (a palette of a hundred thousand items) keeps images the size
// of what shows of it, not of the plate, magnified or at rest, and looks as one drawn whole.
TEST_F(PaletteBackgroundViewTest, APlateFarLongerThanItsDisplayKeepsImagesTheSizeOfWhatShows) {
    for (const PaletteMaterial material : {PaletteMaterial::glassClear, PaletteMaterial::matchSystem}) {
        for (const double scale : {1.0, 2.0}) {
            for (const bool atRest : {false, true}) {
                SCOPED_TRACE(std::string(rawValue(material)) + " at scale " + std::to_string(scale) +
                             (atRest ? ", at rest" : ", magnified"));
                const Frame frame{.length = 20000, .material = material, .scale = scale};
                // The plate's window as wide as the display, laid where the display lies.
                Placement placement;
                placement.at = {(kDisplay.width() - frame.length) / 2 + 0.3, 9.6};
                placement.device = QSizeF(kDisplay.width(), frame.thickness + 20);
                PaletteBackgroundView view(coreAnimation_);
                view.setAtRest(atRest);
                const QImage drawn = paint(view, frame, placement);
                // A few times the display's width, each pixel of it across the plate.
                const auto shownBytes =
                    static_cast<qsizetype>(4 * 4 * kDisplay.width() * (frame.thickness + 10) * scale * scale);
                EXPECT_LT(view.plateBackdropBytes(), shownBytes);
                EXPECT_LT(view.changingPlateBytes(), shownBytes);
                EXPECT_LE(largestDifference(drawn, reference(frame, placement)), kComposingTolerance);
            }
        }
    }
}

// A repaint of a few cells of a palette at rest composes the plate where it repaints, with what
// lies behind that part alone, and draws the pixels a whole plate would.
TEST_F(PaletteBackgroundViewTest, ARepaintOfAPartOfAPlateComposesThatPartAlone) {
    for (const PaletteMaterial material : {PaletteMaterial::glassClear, PaletteMaterial::matchSystem}) {
        SCOPED_TRACE(rawValue(material));
        const Frame frame{.length = 700, .material = material};
        PaletteBackgroundView whole(coreAnimation_);
        whole.setAtRest(true);
        paint(whole, frame);
        Placement placement;
        placement.deviceClip = QRegion(300, 0, 48, 120);
        PaletteBackgroundView part(coreAnimation_);
        part.setAtRest(true);
        const QImage drawn = paint(part, frame, placement);
        EXPECT_LT(part.plateBackdropBytes(), whole.plateBackdropBytes() / 3);
        EXPECT_LT(part.changingPlateBytes(), whole.changingPlateBytes() / 3);
        EXPECT_EQ(largestDifference(drawn, paint(whole, frame, placement)), 0);
    }
}

// The wallpaper is captured again once its capture is a minute old: once every palette draws over
// the new capture, the old one's pixels are held by nothing (they are a large image each).
TEST_F(PaletteBackgroundViewTest, PalettesLetGoOfAnOldWallpaperCaptureOnceTheyAllDrawOverTheNewOne) {
    const SharedWallpaperImages& images = SharedWallpaperImages::forPalettes();
    ASSERT_EQ(images.heldCount(), 0u);
    PaletteBackgroundView first(coreAnimation_);
    PaletteBackgroundView second(coreAnimation_);
    const Frame frame;
    paint(first, frame);
    paint(second, frame);
    EXPECT_EQ(images.heldCount(), 1u) << "one image for both";

    clock_.advance(WallpaperSampler::kMaximumImageAge);
    paint(first, frame);
    main_.runUntilIdle();
    paint(first, frame);
    EXPECT_EQ(images.heldCount(), 2u) << "the second palette still draws over the old capture";
    paint(second, frame);
    EXPECT_EQ(images.heldCount(), 1u);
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

// What a window painted before its plate (a shadow, a cleared or opaque backing store).
void translucentBands(QImage& image) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QLinearGradient gradient(0, 0, image.width() / 3.0, image.height());
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(0.4, QColor(30, 10, 60, 140));
    gradient.setColorAt(1, QColor(250, 250, 200, 255));
    gradient.setSpread(QGradient::ReflectSpread);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), gradient);
}

// Marks drawn before the plate over a part of its rows, near its ends and across its middle, on
// either axis: the rows that hold them take the plate laid over them, the others it as it is.
void marksInParts(QImage& image) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(30, 40, 40, 30), QColor(200, 30, 30, 255));
    painter.fillRect(QRectF(150, 20, 60, 12), QColor(20, 60, 200, 120));
    painter.fillRect(QRectF(40, 280, 20, 30), QColor(20, 160, 60, 90));
}

TEST_F(PaletteBackgroundViewTest, APlateComposedIntoItsDeviceLooksAsOneDrawnThroughAnImage) {
    // The same plate through Qt's drawing of a composed image: a clip of several rectangles is one
    // a plate is never composed straight through. A pixel in the far corner, away from the plate,
    // is taken out of a whole clip or added to a given one.
    const auto throughAnImage = [](Placement placement, const QImage& device) {
        const QSize size = device.deviceIndependentSize().toSize();
        const QRegion corner(size.width() - 1, size.height() - 1, 1, 1);
        placement.clip = placement.clip ? *placement.clip + corner : QRegion(QRect(QPoint(0, 0), size)) - corner;
        return placement;
    };
    struct Row {
        const char* name;
        void (*place)(Placement&);
    } const rows[] = {
        {"a fraction of a point in", [](Placement&) {}},
        {"on whole points",
         [](Placement& p) {
             p.at = {12, 8};
         }},
        {"on half points",
         [](Placement& p) {
             p.at = {7.5, 10.5};
         }},
        {"partly beyond the image",
         [](Placement& p) {
             p.at = {-40.7, 3.2};
         }},
        {"through a moved painter",
         [](Placement& p) {
             p.at = {9.75, 11.25};
             p.translation = {3.25, -2.5};
         }},
        {"clipped to a rectangle", [](Placement& p) { p.clip = QRegion(60, 0, 90, 200); }},
        {"in a region the device repaints",
         [](Placement& p) {
             p.deviceClip = QRegion(40, 0, 100, 60) + QRegion(200, 20, 64, 300) + QRegion(10, 70, 50, 200) +
                            QRegion(70, 100, 20, 50);
         }},
        {"over what was drawn before", [](Placement& p) { p.drawnBefore = translucentBands; }},
        {"over marks in a part of its rows", [](Placement& p) { p.drawnBefore = marksInParts; }},
        {"over marks, in a region the device repaints",
         [](Placement& p) {
             p.drawnBefore = marksInParts;
             p.deviceClip = QRegion(20, 10, 200, 50) + QRegion(100, 30, 30, 300);
         }},
        {"over an opaque image",
         [](Placement& p) {
             p.at = {10.6, 9.4};
             p.format = QImage::Format_RGB32;
             p.drawnBefore = translucentBands;
         }},
    };
    const PaletteMaterial materials[] = {
        PaletteMaterial::glassClear, PaletteMaterial::glass, PaletteMaterial::glassTinted, PaletteMaterial::mediumLight,
        PaletteMaterial::clear,      PaletteMaterial::dock,  PaletteMaterial::dockMacOS15,
    };
    for (const PaletteMaterial material : materials) {
        for (const double scale : {1.0, 2.0}) {
            for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left}) {
                for (const Row& row : rows) {
                    SCOPED_TRACE(std::string(rawValue(material)) + " at scale " + std::to_string(scale) + " on the " +
                                 std::string(rawValue(edge)) + " edge, " + row.name);
                    Placement placement;
                    row.place(placement);
                    const Frame frame{.edge = edge, .length = 300, .material = material, .scale = scale};
                    PaletteBackgroundView direct(coreAnimation_);
                    PaletteBackgroundView drawn(coreAnimation_);
                    // A plate that changes on every frame, as a magnified one does; both views keep
                    // alike.
                    Frame shorter = frame;
                    shorter.length -= 9.5;
                    const QImage first = paint(direct, shorter, placement);
                    paint(drawn, shorter, throughAnImage(placement, first));
                    const QImage composed = paint(direct, frame, placement);
                    const QImage expected = paint(drawn, frame, throughAnImage(placement, composed));
                    EXPECT_EQ(largestDifference(composed, expected), 0);
                    // Painted again unchanged, the plate is kept, then drawn from what was kept.
                    EXPECT_EQ(largestDifference(paint(direct, frame, placement), expected), 0) << "kept";
                    EXPECT_EQ(largestDifference(paint(direct, frame, placement), expected), 0) << "drawn as kept";
                }
            }
        }
    }
}

} // namespace
} // namespace zelmar
