/*
 * Checks which of several image representations is drawn, and that the faster ways of drawing one
 * give exactly the pixels of Qt's own draw. The choice is tested directly and then through
 * painters, where a solid colour per representation tells which one was used. The other drawing
 * tests mostly paint the same picture twice under the same painter set-up, once through the code
 * under test and once through QPainter::drawImage, and compare the two targets without tolerance.
 * Draws that the one-to-one blend has to decline, and the visible bounds that limit the drawing,
 * have tests of their own.
 */
#include "ui/drawing/image_drawing.h"

#include "support/qt/icon_artwork.h"
#include "support/qt/qt_application.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar::ui {
namespace {

// One solid colour survives scaling unchanged, so a single pixel read from a target names the
// representation that was drawn.
QImage square(int pixels, QColor color) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class ImageDrawingTest : public ::testing::Test {
protected:
    ImageDrawingTest() { test_support::qtApplication(); }

    // The list is out of order and holds a null image in the middle, so the choice may neither
    // rely on sorting nor stop at, or return, an image without pixels.
    const std::vector<QImage> representations = {square(64, Qt::blue), QImage(), square(16, Qt::red),
                                                 square(32, Qt::green)};
};

TEST_F(ImageDrawingTest, TheSmallestRepresentationWithEnoughPixelsIsChosen) {
    struct Case {
        double pixels;
        int width;
    };
    // 16.5 needs the 32-pixel image because 16 falls short, and 40 passes over 32 for 64. No image
    // has 500 pixels, so the largest one serves.
    const Case cases[] = {{1, 16}, {16, 16}, {16.5, 32}, {32, 32}, {40, 64}, {64, 64}, {500, 64}};
    for (const Case& c : cases) {
        const QImage* chosen = bestRepresentation(representations, c.pixels);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->width(), c.width) << c.pixels;
    }
    // An empty list and a list of null images both give a null pointer, which callers have to
    // expect.
    EXPECT_EQ(bestRepresentation({}, 10), nullptr);
    const std::vector<QImage> nulls = {QImage(), QImage()};
    EXPECT_EQ(bestRepresentation(nulls, 10), nullptr);
}

TEST_F(ImageDrawingTest, TheDeviceScaleAndTransformCountInThePixelsCovered) {
    struct Case {
        double deviceScale;
        double transformScale;
        QRgb colour;
    };
    // The same 20 points cover 20, 40 and 10 device pixels in turn (20 × device scale × transform
    // scale), which selects the green 32, the blue 64 and the red 16.
    const Case cases[] = {{1, 1, qRgb(0, 255, 0)}, {2, 1, qRgb(0, 0, 255)}, {1, 0.5, qRgb(255, 0, 0)}};
    for (const Case& c : cases) {
        QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
        // The ratio is set before the painter begins, as the painter takes its mapping from points
        // to pixels from the device at that moment. The image size stays in pixels: 40 pixels at
        // ratio 2 are 20 points, which the rectangle just fills.
        target.setDevicePixelRatio(c.deviceScale);
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.scale(c.transformScale, c.transformScale);
        drawImageRepresentation(painter, QRectF(0, 0, 20, 20), representations);
        painter.end();
        EXPECT_EQ(target.pixel(2, 2), c.colour) << c.deviceScale << " " << c.transformScale;
    }
}

// A widget that draws the representations the way the item views do.
class RepresentationWidget : public QWidget {
public:
    // The widget keeps a span, not a copy, so the images must outlive it. In the test they belong
    // to the fixture, which is destroyed after the widget.
    explicit RepresentationWidget(std::span<const QImage> representations) : representations_(representations) {
        resize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawImageRepresentation(painter, QRectF(0, 0, 20, 20), representations_);
    }

private:
    std::span<const QImage> representations_;
};

TEST_F(ImageDrawingTest, AWidgetRenderedIntoAnImageOfTwiceItsScreensRatioChoosesForTheImagesPixels) {
    RepresentationWidget widget(representations);
    QImage target(80, 80, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::white);
    // render() redirects the painter opened in paintEvent to the target, so the scale has to be
    // read from where the painter really draws. Going by a widget ratio of 1 would give 20 pixels
    // and choose the green 32.
    widget.render(&target);
    EXPECT_EQ(target.pixel(4, 4), qRgb(0, 0, 255)) << "20 points are 40 pixels here: the 64-pixel blue one";
}

// A busy pattern, opaque or with clear margins (as icon artwork has) of `margin` pixels.
QImage patterned(int margin = 0) {
    QImage pattern(256, 256, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::transparent);
    // A margin of 128 leaves no rows to fill in a 256-pixel image, so the pattern stays fully
    // transparent; one case below relies on this.
    for (int y = margin; y < pattern.height() - margin; ++y) {
        // Rows start at the margin, one or two pixels after it, in turn, so the left edge is
        // ragged and the visible bounds have to be gathered over several rows, not taken from one.
        for (int x = margin + y % 3; x < pattern.width() - margin; ++x) {
            pattern.setPixel(x, y, qRgba((x * 7 + y * 3) % 256, (x ^ y) % 256, (y * 5) % 256, 255));
        }
    }
    return pattern;
}

QImage whiteTarget(double deviceScale) {
    // The size is in device pixels, so each target measures 200 points a side whatever its scale:
    // at scale 3 it is 600 pixels wide.
    QImage target(200 * deviceScale, 200 * deviceScale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(deviceScale);
    target.fill(Qt::white);
    return target;
}

// The times this thread waited so far: a draw Qt hands to its thread pool waits for the pool.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // This counts voluntary context switches of the calling thread, which happen when it blocks.
    // Being pre-empted by the scheduler is counted separately, so a busy machine does not by
    // itself raise the number.
    return usage.ru_nvcsw;
}

TEST_F(ImageDrawingTest, DrawsThatCoverQtsParallelRowCountWaitForNoOtherThread) {
    const std::vector<QImage> only = {patterned()};
    // Rectangles a little under 96 pixels tall whose edges round outwards, and taller ones.
    const std::pair<double, QRectF> cases[] = {{1, QRectF(10.3, 10.3, 95.4, 95.4)},
                                               {1, QRectF(3.45, 7.45, 95.1, 95.1)},
                                               {2, QRectF(5.2, 5.2, 47.8, 47.8)},
                                               {1, QRectF(0, 0, 96, 96)},
                                               {2, QRectF(1.5, 2.5, 90, 90)}};
    for (const auto& [deviceScale, rect] : cases) {
        // In the first case the bottom edge lies at 10.3 + 95.4 = 105.7, so the draw touches rows
        // 10 to 105, which are 96 although the height is below 96. In the third, 5.2 and 47.8
        // points at scale 2 run from 10.4 to 106, again 96 rows.
        QImage target = whiteTarget(deviceScale);
        QPainter painter(&target);
        // Read after the target and its painter exist, so that setting them up does not count.
        const long before = waits();
        // A pool that finishes before this thread starts to wait leaves no switch to count, so one
        // draw could miss a hand-over; twenty make that unlikely.
        for (int draw = 0; draw < 20; ++draw) {
            drawImageRepresentation(painter, rect, only);
        }
        EXPECT_EQ(waits() - before, 0) << deviceScale << " " << rect.height();
    }
}

// Bands, and the visible bounds of an image with clear margins, change no pixel of one draw of the
// whole image, also within a clip of the caller's, at an opacity, and under a scale.
TEST_F(ImageDrawingTest, BandsAndVisibleBoundsGiveThePixelsOfOneDrawOfTheWholeImage) {
    struct Case {
        const char* name;
        double deviceScale;
        QRectF rect;
        int margin;
        std::optional<QRectF> clip;
        double opacity;
        double scale;
    };
    const Case cases[] = {
        {"tall, scale 2", 2, QRectF(3.3, 7.6, 100.4, 100.4), 0, std::nullopt, 1, 1},
        {"tall", 1, QRectF(0.5, 0.25, 180, 180), 0, std::nullopt, 1, 1},
        {"scale 3", 3, QRectF(1, 1, 61.7, 61.7), 0, std::nullopt, 1, 1},
        {"rounds to 96 rows", 1, QRectF(10.3, 10.3, 95.4, 95.4), 0, std::nullopt, 1, 1},
        {"scale 2, under 48 points", 2, QRectF(5.2, 5.2, 47.8, 47.8), 0, std::nullopt, 1, 1},
        {"margins, tall", 1, QRectF(10.3, 10.7, 150.2, 150.2), 40, std::nullopt, 1, 1},
        {"margins, short", 1, QRectF(2.6, 3.1, 60.3, 60.3), 30, std::nullopt, 1, 1},
        {"margins, scale 2", 2, QRectF(5.2, 5.9, 47.8, 47.8), 25, std::nullopt, 1, 1},
        {"margins, magnified", 2, QRectF(5.25, 4.1, 48, 48), 20, std::nullopt, 1, 1.37},
        {"margins, dimmed", 1, QRectF(2.6, 3.1, 120.3, 120.3), 30, std::nullopt, 0.4, 1},
        {"margins, the caller's clip", 2, QRectF(3.3, 7.6, 100.4, 100.4), 30, QRectF(20.5, 10, 50, 40.25), 1, 1},
        {"the caller's clip", 1, QRectF(0.5, 0.25, 180, 180), 0, QRectF(30, 35, 100, 60), 1, 1},
        {"nothing visible", 1, QRectF(1, 1, 100, 100), 128, std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        const QImage pattern = patterned(c.margin);
        // Both runs share the target, opacity, scale and clip, so any difference comes from the
        // draw call alone.
        const auto paint = [&](bool whole) {
            QImage target = whiteTarget(c.deviceScale);
            QPainter painter(&target);
            painter.setOpacity(c.opacity);
            painter.scale(c.scale, c.scale);
            if (c.clip) {
                // The clip is set after the scale and so is read in the painter's scaled
                // coordinates.
                painter.setClipRect(*c.clip);
            }
            if (whole) {
                // The hint is off by default and is given to the reference only. The call in the
                // other branch has to ask for smooth sampling itself to match.
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(c.rect, pattern);
            } else {
                // For the fully transparent pattern the bounds are empty, and the draw must then
                // leave the target as it was.
                drawImage(painter, c.rect, pattern, visibleBounds(pattern));
            }
            painter.end();
            return target;
        };
        EXPECT_TRUE(paint(false) == paint(true)) << c.name;
    }
}

// How a one-to-one copy is drawn: the painter's set-up before it, and the device's own clip.
struct CopyCase {
    const char* name;
    double deviceScale;
    QRectF rect;
    int margin = 0;
    std::function<void(QPainter&)> setUp = {};
    // An empty region stands for no device clip; see the check in drawnCopy.
    QRegion deviceClip = {};
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
};

QImage drawnCopy(const CopyCase& c, const QImage& image, bool ours) {
    QImage target = test_support::backdrop(c.deviceScale, c.format);
    // The system clip belongs to the device and is given in its pixels, untouched by the painter's
    // transform or its own clip. It is in place before the painter begins, as it is for a widget's
    // repaint.
    if (!c.deviceClip.isEmpty()) {
        target.paintEngine()->setSystemClip(c.deviceClip);
    }
    QPainter painter(&target);
    if (c.setUp) {
        c.setUp(painter);
    }
    if (ours) {
        // The result tells whether the copy was made. On false nothing is drawn here in its place,
        // so a refusal fails the test instead of being covered by a Qt draw.
        EXPECT_TRUE(blendOntoDevice(painter, c.rect, image, visibleBounds(image))) << c.name;
    } else {
        painter.drawImage(c.rect, image);
    }
    painter.end();
    return target;
}

// An image copied one to one onto whole device pixels and blended by our own code takes Qt's
// pixels: at either display scale, under a translation, within clips cut at whole pixels or lying
// clear of it, in a repaint region of several rectangles, on an opaque device.
TEST_F(ImageDrawingTest, ACopyBlendedStraightTakesQtsPixels) {
    // The rectangle is captured by value because the returned function runs later, when the
    // argument of the outer call is gone.
    const auto clip = [](QRectF rect) { return [rect](QPainter& p) { p.setClipRect(rect); }; };
    // Each position lands on whole device pixels once scale and translation are applied: 5.5
    // points at scale 2 are pixel 11, and 1 + 3.5 = 4.5 points are pixel 9. A new case must keep
    // to this, or the blend declines it.
    const CopyCase cases[] = {
        {"scale 1", 1, QRectF(10, 7, 48, 48)},
        {"margins", 1, QRectF(3, 4, 64, 64), 9},
        {"scale 2", 2, QRectF(5.5, 6, 32, 32), 4},
        {"odd widths, scale 2", 2, QRectF(0.5, 20, 18.5, 18.5)},
        {"a translated painter", 1, QRectF(-2, 1, 40, 40), 3, [](QPainter& p) { p.translate(21, 3); }},
        {"a translated painter, scale 2", 2, QRectF(1, 2.5, 40, 40), 0, [](QPainter& p) { p.translate(3.5, 2); }},
        {"a clip cutting it", 1, QRectF(10, 10, 64, 64), 0, clip(QRectF(27, 15, 31, 40))},
        {"a clip cutting it, scale 2", 2, QRectF(4, 4.5, 40, 40), 2, clip(QRectF(20, 12.5, 40.5, 50))},
        {"a clip of fractions around it", 2, QRectF(10, 10, 44, 44), 0, clip(QRectF(6.3, 5.5, 60.2, 59.9))},
        {"across the device's edge", 1, QRectF(130, 90, 48, 48)},
        {"a repaint region", 1, QRectF(4, 3, 96, 96), 6, {}, QRegion(10, 10, 30, 70) + QRegion(55, 20, 35, 20)},
        {"an opaque device", 1, QRectF(10, 7, 50, 50), 3, {}, {}, QImage::Format_RGB32},
    };
    for (const CopyCase& c : cases) {
        // The artwork gets exactly as many pixels as the rectangle covers, such as 18.5 × 2 = 37,
        // so nothing is scaled. Only the width is used, which is enough because the rectangles
        // above are square.
        const QImage image = test_support::artwork(int(c.rect.width() * c.deviceScale), c.margin);
        const QImage qts = drawnCopy(c, image, false);
        // An image over our own bitmaps' pixels (RGBA8888) lays those of the same picture.
        for (const QImage::Format source :
             {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied}) {
            const QImage ours = drawnCopy(c, image.convertToFormat(source), true);
            EXPECT_EQ(test_support::differingPixels(ours, qts), 0) << c.name << ", source format " << source;
            // Two untouched targets would also be equal, so the result must differ from the bare
            // backdrop as well.
            EXPECT_GT(test_support::differingPixels(ours, test_support::backdrop(c.deviceScale, c.format)), 0)
                << c.name << ": nothing drawn";
        }
    }
}

// Copies Qt would not lay pixel for pixel, or under a painter our rows do not follow, are left to
// Qt, untouched.
TEST_F(ImageDrawingTest, OtherCopiesAreLeftToQt) {
    const QImage image = test_support::artwork(40, 0);
    // The rectangle handed in has the image's size and a whole position, so its geometry gives no
    // cause to decline; the three cases added after it vary the geometry instead.
    std::vector<test_support::DrawLeftToQt> others = test_support::paintersLeftToQt(QRectF(1, 1, 40, 40), image);
    others.push_back({"scaled", QRectF(1, 1, 40, 40), [](QPainter& p) { p.scale(1.5, 1.5); }, image});
    others.push_back({"at a fraction of a pixel", QRectF(1.25, 1, 40, 40), [](QPainter&) {}, image});
    // 40.5 points for 40 pixels would need resampling, however slight.
    others.push_back({"not its size", QRectF(1, 1, 40.5, 40), [](QPainter&) {}, image});
    test_support::expectLeftToQt(others, [](QPainter& painter, const QRectF& rect, const QImage& source) {
        return blendOntoDevice(painter, rect, source, source.rect());
    });
}

TEST_F(ImageDrawingTest, VisibleBoundsHoldEveryPixelThatIsNotZero) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    EXPECT_TRUE(visibleBounds(image).isEmpty());
    // The two marked pixels sit at opposite corners of the expected bounds. The first has the
    // lowest alpha there is and no colour, the second colour without alpha, so a test of alpha or
    // of colour alone would miss one of them.
    image.setPixel(5, 7, qRgba(0, 0, 0, 1));
    image.setPixel(30, 20, qRgba(3, 0, 0, 0));
    // A QRect built from two points includes both, so these bounds are 26 pixels wide and 14 high.
    EXPECT_EQ(visibleBounds(image), QRect(QPoint(5, 7), QPoint(30, 20)))
        << "a clear pixel with colour still adds to what it is drawn over";
    EXPECT_EQ(visibleBounds(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)),
              QRect(QPoint(5, 7), QPoint(30, 20)));
    // This format has no alpha and each of its pixels is opaque, so the bounds are the whole image
    // even where it is black.
    EXPECT_EQ(visibleBounds(image.convertToFormat(QImage::Format_RGB32)), QRect(0, 0, 40, 30));
}

} // namespace
} // namespace zelmar::ui
