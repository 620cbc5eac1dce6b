#include "ui/drawing/layers/backdrop_rendering.h"

#include "platform/sim/dock/sim_core_animation_filters.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Bilinear, pixel centres at .5, edges clamped: what the refraction takes its pixels with.
int channelAt(const QImage& image, double x, double y, int (*channel)(QRgb)) {
    const double u = std::clamp(x - 0.5, 0.0, image.width() - 1.0);
    const double v = std::clamp(y - 0.5, 0.0, image.height() - 1.0);
    const int x0 = static_cast<int>(u);
    const int y0 = static_cast<int>(v);
    const int x1 = std::min(x0 + 1, image.width() - 1);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    const double top = channel(image.pixel(x0, y0)) * (1 - (u - x0)) + channel(image.pixel(x1, y0)) * (u - x0);
    const double bottom = channel(image.pixel(x0, y1)) * (1 - (u - x0)) + channel(image.pixel(x1, y1)) * (u - x0);
    return static_cast<int>(std::lround(top * (1 - (v - y0)) + bottom * (v - y0)));
}

// A backdrop with detail along both axes, cut between its pixels and refracted inside a field as
// large as the layer, with square or round corners: within the refraction's height of an edge each
// pixel shows what lies `amount × profile` inwards of it (the edge's outward normal, negated; from a
// round corner's centre), deeper in and outside it shows the backdrop.
TEST_F(BackdropRenderingTest, RefractionBendsOnlyWithinItsHeightOfTheEdge) {
    QImage detailed(256, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < detailed.height(); ++y) {
        for (int x = 0; x < detailed.width(); ++x) {
            detailed.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, 128));
        }
    }
    wallpaper_ = detailed;
    constexpr double amount = 6;
    constexpr double height = 8;
    const auto field = classes_.makeLayerOfClass("CASDFLayer");
    field->setName("field");
    field->setFrame({{0, 0}, {64, 32}});
    const auto element = classes_.makeLayerOfClass("CASDFElementLayer");
    element->setFrame({{0, 0}, {64, 32}});
    field->addSublayer(element);
    layer_->addSublayer(field);
    const auto glass = classes_.filterWithType("glassBackground");
    glass->setValue("inputBlurRadius", 0.0);
    glass->setValue("inputInnerRefractionHeight", height);
    glass->setValue("inputSourceSublayerName", std::string("field"));
    layer_->setFilters({glass});
    struct Case {
        double density;
        // Where the layer lies over the backdrop: between its pixels, and partly beyond either end.
        double from;
        double radius;
    };
    for (const auto [density, from, radius] : {Case{1, 96.3, 0}, Case{2, 96.3, 0}, Case{1, -5.6, 0}, Case{1, 230.7, 0},
                                               Case{1, 96.3, 10}, Case{2, 96.3, 12}}) {
        SCOPED_TRACE(testing::Message() << "from " << from << " at density " << density << ", radius " << radius);
        element->setCornerRadius(radius);
        glass->setValue("inputInnerRefractionAmount", 0.0);
        const QImage straight = render(from, density);
        glass->setValue("inputInnerRefractionAmount", amount);
        const QImage bent = render(from, density);
        ASSERT_EQ(bent.size(), straight.size());
        int bentPixels = 0;
        for (int y = 0; y < bent.height(); ++y) {
            for (int x = 0; x < bent.width(); ++x) {
                const double px = (x + 0.5) / density;
                const double py = (y + 0.5) / density;
                const double sx = px < 32 ? -1 : 1;
                const double sy = py < 16 ? -1 : 1;
                const double qx = std::abs(px - 32) - 32 + radius;
                const double qy = std::abs(py - 16) - 16 + radius;
                const bool corner = qx > 0 && qy > 0;
                if (!corner && std::abs(qx - qy) < 1 / density) {
                    continue; // on a diagonal either edge's normal serves
                }
                const double depth = -(corner ? std::hypot(qx, qy) - radius : std::max(qx, qy) - radius);
                double fromX = px;
                double fromY = py;
                if (depth > 0 && depth < height) {
                    const double fromEdge = 1 - depth / height;
                    const double shift = amount * (1 - std::sqrt(1 - fromEdge * fromEdge));
                    if (corner) {
                        fromX -= sx * qx / std::hypot(qx, qy) * shift;
                        fromY -= sy * qy / std::hypot(qx, qy) * shift;
                    } else if (qx > qy) {
                        fromX -= sx * shift;
                    } else {
                        fromY -= sy * shift;
                    }
                    ++bentPixels;
                }
                const QRgb seen = bent.pixel(x, y);
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                if (density == 1) {
                    // At other densities the backdrop is first scaled to them, smoothly.
                    const QRgb cut = straight.pixel(x, y);
                    EXPECT_LE(std::abs(qRed(cut) - channelAt(detailed, from + px, py, qRed)), 2);
                    EXPECT_LE(std::abs(qGreen(cut) - channelAt(detailed, from + px, py, qGreen)), 2);
                }
                EXPECT_LE(std::abs(qRed(seen) - channelAt(straight, fromX * density, fromY * density, qRed)), 2);
                EXPECT_LE(std::abs(qGreen(seen) - channelAt(straight, fromX * density, fromY * density, qGreen)), 2);
            }
        }
        EXPECT_GT(bentPixels, 0);
    }
}

} // namespace
} // namespace zelmar::ui
