#include "ui/drawing/rounded_rectangle.h"

#include "support/qt/golden_image.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar::ui {
namespace {

// Just inside or outside the outline, along the diagonal of the top left corner of `rect`: `depth`
// from the corner point.
QPointF alongDiagonal(const QRectF& rect, double depth) {
    return rect.topLeft() + QPointF(depth, depth) / std::sqrt(2.0);
}

TEST(RoundedRectangleTest, TheOutlineFillsItsRectangleWithEveryCornerStyle) {
    const QRectF rect(10, 20, 120, 60);
    for (CornerStyle style : {CornerStyle::continuous, CornerStyle::circular}) {
        const QPainterPath path = roundedRectanglePath(rect, CornerRadii{20, 10, 0, 30}, style);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), rect.left(), 1e-9);
        EXPECT_NEAR(bounds.top(), rect.top(), 1e-9);
        EXPECT_NEAR(bounds.right(), rect.right(), 1e-9);
        EXPECT_NEAR(bounds.bottom(), rect.bottom(), 1e-9);
        EXPECT_TRUE(path.contains(rect.center()));
        // The square bottom right corner reaches its corner point.
        EXPECT_TRUE(path.contains(rect.bottomRight() - QPointF(0.5, 0.5)));
        // The rounded top left does not.
        EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(1, 1)));
    }
}

// Both styles cross the corner's diagonal on the arc of the radius (r(√2 − 1) from the corner); the
// continuous one starts curving 1.6 radii from the corner point, the circular one at one radius.
TEST(RoundedRectangleTest, ContinuousCornersShareTheArcButStartFartherAlongTheEdges) {
    const QRectF rect(0, 0, 200, 200);
    const double r = 40;
    const double arc = r * (std::sqrt(2.0) - 1);
    for (CornerStyle style : {CornerStyle::continuous, CornerStyle::circular}) {
        const QPainterPath path = roundedRectanglePath(rect, CornerRadii::uniform(r), style);
        EXPECT_FALSE(path.contains(alongDiagonal(rect, arc - 0.5)));
        EXPECT_TRUE(path.contains(alongDiagonal(rect, arc + 0.5)));
    }
    const QPainterPath continuous = roundedRectanglePath(rect, CornerRadii::uniform(r), CornerStyle::continuous);
    const QPainterPath circular = roundedRectanglePath(rect, CornerRadii::uniform(r), CornerStyle::circular);
    // Just past one radius along the top edge, just below it: on the circular outline's straight
    // part, still outside the continuous corner's easing (which is 0.28 points down there).
    const QPointF nearEdge(1.05 * r, 0.2);
    EXPECT_TRUE(circular.contains(nearEdge));
    EXPECT_FALSE(continuous.contains(nearEdge));
    EXPECT_TRUE(continuous.contains(QPointF(1.61 * r, 0.05)));
    // The outline starts where the top left corner ends on the top edge.
    EXPECT_NEAR(continuous.pointAtPercent(0).x(), 1.6 * r, 1e-9);
    EXPECT_NEAR(continuous.pointAtPercent(0).y(), 0, 1e-9);
}

TEST(RoundedRectangleTest, RadiiAreClampedToHalfTheShorterSideAndUnusableOnesAreSquare) {
    const QRectF capsule(0, 0, 100, 40);
    for (CornerStyle style : {CornerStyle::continuous, CornerStyle::circular}) {
        const QPainterPath path = roundedRectanglePath(capsule, CornerRadii::uniform(500), style);
        EXPECT_TRUE(path.contains(QPointF(50, 0.5)));
        EXPECT_TRUE(path.contains(QPointF(0.5, 20)));
        EXPECT_FALSE(path.contains(QPointF(2, 2)));
        EXPECT_NEAR(path.boundingRect().width(), 100, 1e-9);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QPainterPath square = roundedRectanglePath(capsule, CornerRadii{nan, -4, 0, 0});
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(square.contains(QPointF(99.5, 0.5)));
    EXPECT_TRUE(roundedRectanglePath(QRectF(0, 0, 0, 10), CornerRadii::uniform(4)).isEmpty());
    EXPECT_EQ((CornerRadii{4, 1, 0, 2}).insetBy(1.5), (CornerRadii{2.5, 0, 0, 0.5}));
}

TEST(RoundedRectangleTest, GoldenContinuousAndCircularCorners) {
    test_support::qtApplication();
    QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectanglePath(QRectF(10, 10, 100, 80), CornerRadii{30, 10, 40, 0}), Qt::black);
        painter.fillPath(roundedRectanglePath(QRectF(130, 10, 100, 80), CornerRadii::uniform(24)), QColor(0, 90, 200));
        painter.setPen(QPen(Qt::red, 1));
        painter.drawPath(
            roundedRectanglePath(QRectF(130.5, 10.5, 99, 79), CornerRadii::uniform(24), CornerStyle::circular));
    }
    EXPECT_TRUE(test_support::matchesGolden(image, QStringLiteral("squircle")));
}

} // namespace
} // namespace zelmar::ui
