#include "ui/drawing/image_drawing.h"

#include "support/qt/qt_application.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <vector>

namespace zelmar::ui {
namespace {

QImage square(int pixels, QColor color) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class ImageDrawingTest : public ::testing::Test {
protected:
    ImageDrawingTest() { test_support::qtApplication(); }

    const std::vector<QImage> representations = {square(64, Qt::blue), QImage(), square(16, Qt::red),
                                                 square(32, Qt::green)};
};

TEST_F(ImageDrawingTest, TheSmallestRepresentationWithEnoughPixelsIsChosen) {
    struct Case {
        double pixels;
        int width;
    };
    const Case cases[] = {{1, 16}, {16, 16}, {16.5, 32}, {32, 32}, {40, 64}, {64, 64}, {500, 64}};
    for (const Case& c : cases) {
        const QImage* chosen = bestRepresentation(representations, c.pixels);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->width(), c.width) << c.pixels;
    }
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
    const Case cases[] = {{1, 1, qRgb(0, 255, 0)}, {2, 1, qRgb(0, 0, 255)}, {1, 0.5, qRgb(255, 0, 0)}};
    for (const Case& c : cases) {
        QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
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
    widget.render(&target);
    EXPECT_EQ(target.pixel(4, 4), qRgb(0, 0, 255)) << "20 points are 40 pixels here: the 64-pixel blue one";
}

QImage patterned() {
    QImage pattern(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x) {
            pattern.setPixel(x, y, qRgba((x * 7 + y * 3) % 256, (x ^ y) % 256, (y * 5) % 256, 255));
        }
    }
    return pattern;
}

// The times this thread waited so far: a draw Qt hands to its thread pool waits for the pool.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST_F(ImageDrawingTest, DrawsThatCoverQtsParallelRowCountWaitForNoOtherThread) {
    const std::vector<QImage> only = {patterned()};
    struct Case {
        double deviceScale;
        QRectF rect;
    };
    // Rectangles a little under 96 pixels tall whose edges round outwards, and taller ones.
    const Case cases[] = {{1, QRectF(10.3, 10.3, 95.4, 95.4)},
                          {1, QRectF(3.45, 7.45, 95.1, 95.1)},
                          {2, QRectF(5.2, 5.2, 47.8, 47.8)},
                          {1, QRectF(0, 0, 96, 96)},
                          {2, QRectF(1.5, 2.5, 90, 90)}};
    for (const Case& c : cases) {
        QImage target(200 * c.deviceScale, 200 * c.deviceScale, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(c.deviceScale);
        target.fill(Qt::white);
        QPainter painter(&target);
        const long before = waits();
        for (int draw = 0; draw < 20; ++draw) {
            drawImageRepresentation(painter, c.rect, only);
        }
        EXPECT_EQ(waits() - before, 0) << c.deviceScale << " " << c.rect.height();
    }
}

TEST_F(ImageDrawingTest, ATallDrawGivesThePixelsOfOneDrawOfTheWholeImage) {
    const QImage pattern = patterned();
    const std::vector<QImage> only = {pattern};
    struct Case {
        double deviceScale;
        QRectF rect;
    };
    const Case cases[] = {{2, QRectF(3.3, 7.6, 100.4, 100.4)},
                          {1, QRectF(0.5, 0.25, 180, 180)},
                          {3, QRectF(1, 1, 61.7, 61.7)},
                          {1, QRectF(10.3, 10.3, 95.4, 95.4)},
                          {2, QRectF(5.2, 5.2, 47.8, 47.8)}};
    for (const Case& c : cases) {
        const auto paint = [&](bool whole) {
            QImage target(200 * c.deviceScale, 200 * c.deviceScale, QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(c.deviceScale);
            target.fill(Qt::white);
            QPainter painter(&target);
            if (whole) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(c.rect, pattern);
            } else {
                drawImageRepresentation(painter, c.rect, only);
            }
            painter.end();
            return target;
        };
        EXPECT_TRUE(paint(false) == paint(true)) << c.deviceScale;
    }
}

} // namespace
} // namespace zelmar::ui
