#include "ui/drawing/image_drawing.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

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

} // namespace
} // namespace zelmar::ui
