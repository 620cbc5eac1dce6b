/*
 * Checks how a tooltip bubble is painted. The fixture renders a view off screen at twice its size
 * in points, and the results are compared with golden images or, pixel by pixel, between the two
 * surface styles. The last tests look at the bubble's path directly: without an arrow it must
 * equal the rounded rectangle used elsewhere, and with one it must be a single outline that fills
 * its rectangle.
 */
#include "palette/window/views/bubble_path.h"
#include "palette/window/views/tooltip_bubble_view.h"

#include "ui/drawing/rounded_rectangle.h"

#include "support/qt/golden_image.h"
#include "support/qt/qt_application.h"

#include "foundation/async/executors/manual_executor.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zelmar::views {
namespace {

constexpr double kScale = 2;

class TooltipBubbleViewTest : public ::testing::Test {
protected:
    TooltipBubbleViewTest() { test_support::qtApplication(); }

    // The view at its fitting size, drawn at twice its points.
    QImage draw(const TooltipBubble& bubble, Appearance appearance) {
        // The bubble and the appearance are set before the view is built, so its first rendering
        // already shows them.
        auto hosting = std::make_shared<TooltipBubbleHosting>();
        hosting->setBubble(bubble);
        hosting->setAppearance(appearance);
        TooltipBubbleView view(hosting, measurement, main);
        const Size size = fittingSize(bubble);
        // A widget has whole-point sizes. Rounding up keeps a fractional bubble from being cut off
        // at the right or the bottom.
        view.resize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
        QImage image(view.size() * kScale, QImage::Format_ARGB32_Premultiplied);
        // Makes painting use points while the image has two pixels to each, so the view fills the
        // image instead of its upper left quarter.
        image.setDevicePixelRatio(kScale);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    }

    Size fittingSize(const TooltipBubble& bubble) const {
        return TooltipBubbleLayout::make(measurement, bubble.title, bubble.subtitle, bubble.arrowEdge, 1).size;
    }

    ManualExecutor main;
    const platform::qt::QtTextMeasurement measurement;
};

// The negative offset sets the arrow left of the middle, so a mirrored or centred arrow would not
// match the golden images.
const TooltipBubble kWithArrow{"Notes", std::string("Running"), BubbleArrowEdge::bottom, -12,
                               TooltipBubbleSurfaceStyle::visualEffect};
const TooltipBubble kWithoutArrow{"Downloads", std::nullopt, std::nullopt, 0, TooltipBubbleSurfaceStyle::visualEffect};

TEST_F(TooltipBubbleViewTest, TheBubbleWithAndWithoutArrowInLightAndDark) {
    EXPECT_TRUE(test_support::matchesGolden(draw(kWithArrow, Appearance::aqua), "tooltip-bubble-arrow-light"));
    EXPECT_TRUE(test_support::matchesGolden(draw(kWithArrow, Appearance::darkAqua), "tooltip-bubble-arrow-dark"));
    EXPECT_TRUE(test_support::matchesGolden(draw(kWithoutArrow, Appearance::aqua), "tooltip-bubble-plain-light"));
    EXPECT_TRUE(test_support::matchesGolden(draw(kWithoutArrow, Appearance::darkAqua), "tooltip-bubble-plain-dark"));
}

TEST_F(TooltipBubbleViewTest, TheColourSurfaceAndTheMaterialShareOutlineStrokeAndShadow) {
    TooltipBubble flat = kWithArrow;
    flat.surfaceStyle = TooltipBubbleSurfaceStyle::rasterizedColor;
    for (const Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
        const QImage material = draw(kWithArrow, appearance);
        const QImage colour = draw(flat, appearance);
        // Everything outside the outline grown by a point: the shadow and the margin.
        const TooltipBubbleLayout layout =
            TooltipBubbleLayout::make(measurement, flat.title, flat.subtitle, flat.arrowEdge, 1)
                .centredIn({material.width() / kScale, material.height() / kScale});
        const Rect& r = layout.shapeRect;
        QPainterPath inside = bubblePath(flat.shape(), QRectF(r.minX(), r.minY(), r.width(), r.height()));
        QPainterPathStroker grown;
        // A stroke of width 2 reaches one point to each side of the outline. Joined with the path
        // it takes in the blended edge pixels, which may differ between the surfaces.
        grown.setWidth(2);
        inside = (inside + grown.createStroke(inside)).simplified();
        int outside = 0;
        int shadowed = 0;
        int differentInside = 0;
        for (int y = 0; y < material.height(); ++y) {
            for (int x = 0; x < material.width(); ++x) {
                // The middle of the pixel in points: pixel 9 is sampled at 9.5 / 2 = 4.75.
                const QPointF point((x + 0.5) / kScale, (y + 0.5) / kScale);
                if (inside.contains(point)) {
                    differentInside += material.pixel(x, y) != colour.pixel(x, y) ? 1 : 0;
                    continue;
                }
                ++outside;
                shadowed += qAlpha(material.pixel(x, y)) > 0 ? 1 : 0;
                // An assertion rather than an expectation, so that one mismatch ends the test
                // instead of reporting every pixel after it.
                ASSERT_EQ(material.pixel(x, y), colour.pixel(x, y)) << x << ", " << y;
            }
        }
        // Equal but empty surroundings would pass the comparison above, so more than a twentieth
        // of the outside pixels must carry some shadow.
        EXPECT_GT(shadowed, outside / 20) << "a shadow shows around the bubble";
        // Guards against a surface style that is ignored, which would make both images alike
        // everywhere.
        EXPECT_GT(differentInside, 0) << "the surfaces differ inside";
    }
}

TEST(BubblePathTest, WithoutAnArrowTheBubbleIsAContinuousRoundedRectangleACapsuleUpTo32PointsHigh) {
    const QRectF tall(4, 4, 120, 60);
    // Half of 60 exceeds the cap, which leaves 16; half of 30 gives 15.
    EXPECT_EQ(bubblePath(TooltipBubbleShape{}, tall), ui::roundedRectanglePath(tall, ui::CornerRadii::uniform(16)));
    const QRectF low(4, 4, 120, 30);
    EXPECT_EQ(bubblePath(TooltipBubbleShape{}, low), ui::roundedRectanglePath(low, ui::CornerRadii::uniform(15)));
}

TEST(BubblePathTest, TheArrowIsOneOutlineWithTheBodyAndItsTipStandsOnTheRectanglesEdge) {
    const QRectF rect(4, 4, 100, 40);
    const QPainterPath top = bubblePath(TooltipBubbleShape{BubbleArrowEdge::top, 0}, rect);
    EXPECT_TRUE(top.contains(QPointF(54, 5))) << "just under the tip, in the middle of the top edge";
    EXPECT_FALSE(top.contains(QPointF(54, 3.5)));
    // The arrow is 25 points wide at its base, y = 11, but only a few points wide at y = 6, so x =
    // 42 is already outside.
    EXPECT_FALSE(top.contains(QPointF(54 - 12, 6))) << "beside the narrow tip";
    EXPECT_TRUE(top.contains(QPointF(54, 11.5))) << "the arrow's base flows into the body";
    EXPECT_EQ(top.boundingRect(), rect);

    const QPainterPath leading = bubblePath(TooltipBubbleShape{BubbleArrowEdge::leading, 5}, rect);
    // The offset 5 moves the tip from the middle y = 24 to 29. One point in from the edge the
    // arrow is too narrow to reach back to 24.
    EXPECT_TRUE(leading.contains(QPointF(5, 29)));
    EXPECT_FALSE(leading.contains(QPointF(5, 24)));
}

} // namespace
} // namespace zelmar::views
