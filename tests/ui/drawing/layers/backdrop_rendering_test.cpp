#include "ui/drawing/layers/backdrop_rendering.h"

#include "platform/sim/dock/sim_core_animation_filters.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zelmar::ui {
namespace {

// A backdrop of 256 × 32 pixels, red on its left half and blue on its right.
QImage halves() {
    QImage image(256, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < 128; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return image;
}

class BackdropRenderingTest : public ::testing::Test {
protected:
    BackdropRenderingTest() {
        layer_ = classes_.makeLayerOfClass("CABackdropLayer");
        layer_->setFrame({{0, 0}, {64, 32}});
    }

    void useFilters(double blurRadius) {
        std::vector<std::shared_ptr<platform::CAFilterObject>> filters;
        filters.push_back(classes_.filterWithType("colorSaturate"));
        filters.back()->setValue("inputAmount", 1.0);
        if (blurRadius > 0) {
            filters.push_back(classes_.filterWithType("gaussianBlur"));
            filters.back()->setValue("inputRadius", blurRadius);
        }
        layer_->setFilters(std::move(filters));
    }

    // The layer, 64 points wide at `density`, over the part of the backdrop from x = `from` on.
    QImage render(double from, double density) {
        return renderBackdrop(*layer_, {QRectF(0, 0, 64, 32), QSizeF(64, 32), density},
                              MaterialBackdrop{wallpaper_, QRectF(from, 0, 64, 32)});
    }

    platform::sim::SimCoreAnimationFilters classes_;
    std::shared_ptr<platform::CALayer> layer_;
    QImage wallpaper_ = halves();
};

TEST_F(BackdropRenderingTest, EachLayerShowsThePartOfTheBackdropBehindIt) {
    useFilters(0);
    struct Case {
        double from;
        double density;
        int redUntil;
    };
    // The same treatment serves every cut at one density; another density treats again.
    for (const Case& c : {Case{96, 1, 32}, Case{112, 1, 16}, Case{80, 1, 48}, Case{112, 0.5, 8}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at density " << c.density);
        const QImage image = render(c.from, c.density);
        ASSERT_EQ(image.width(), static_cast<int>(64 * c.density));
        EXPECT_EQ(QColor(image.pixel(c.redUntil - 2, 10)), QColor(255, 0, 0));
        EXPECT_EQ(QColor(image.pixel(c.redUntil + 1, 10)), QColor(0, 0, 255));
    }
}

TEST_F(BackdropRenderingTest, ABlurredBackdropMovesWithTheLayerWithoutChangingItsLook) {
    useFilters(4);
    const QImage left = render(100, 1);
    const QImage right = render(90, 1);
    bool soft = false;
    for (int x = 0; x + 10 < 64; ++x) {
        const QRgb seen = right.pixel(x + 10, 16);
        const QRgb expected = left.pixel(x, 16);
        soft = soft || (qRed(expected) > 20 && qRed(expected) < 235);
        EXPECT_LE(std::abs(qRed(seen) - qRed(expected)) + std::abs(qBlue(seen) - qBlue(expected)), 2) << "x " << x;
    }
    EXPECT_TRUE(soft) << "the edge between the halves is blurred";
}

} // namespace
} // namespace zelmar::ui
