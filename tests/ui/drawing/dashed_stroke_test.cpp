/*
 * Checks how a dashed stroke style, given in points, is turned into a Qt pen, and then where a
 * border stroked with such a style leaves its pixels. The first test reads the pen's properties
 * without painting; the second paints into a small image and samples single pixels on, beside and
 * between the dashes.
 */
#include "ui/drawing/dashed_stroke.h"

#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

TEST(DashedStrokeTest, DashesAndPhaseInPointsBecomeQtsPenWidths) {
    // Qt counts dash lengths and the offset in pen widths, so each value is divided by the width
    // of 2: 6 and 2 become 3 and 1, and the phase 3 becomes 1.5.
    const QPen pen = dashedPen(Qt::black, DashedStrokeStyle{{6, 2}, 3, 2});
    EXPECT_EQ(pen.dashPattern(), (QList<qreal>{3, 1}));
    EXPECT_EQ(pen.dashOffset(), 1.5);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
    // An odd list repeats, as the platform's does.
    EXPECT_EQ(dashedPen(Qt::black, DashedStrokeStyle{{4}, 0, 1}).dashPattern(), (QList<qreal>{4, 4}));
    // Nothing but zeros, or no dashes at all: a solid line.
    EXPECT_EQ(dashedPen(Qt::black, DashedStrokeStyle{{0, 0}, 0, 1}).style(), Qt::SolidLine);
    EXPECT_EQ(dashedPen(Qt::black, DashedStrokeStyle{{}, 0, 1}).style(), Qt::SolidLine);
}

TEST(DashedStrokeTest, TheBorderLiesInsideItsRectangle) {
    test_support::qtApplication();
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        strokeBorder(painter, QRectF(10, 10, 20, 20), CornerRadii{}, CornerStyle::circular, Qt::black,
                     DashedStrokeStyle{{4, 4}, 0, 2});
        // This border runs along the image's own edge, so a stray hairline would show at x = 0. Qt
        // draws a pen of width 0 as a line one pixel wide, so the zero width has to be caught
        // before it reaches the pen.
        strokeBorder(painter, QRectF(0, 0, 40, 40), CornerRadii::uniform(4), CornerStyle::continuous, Qt::black,
                     DashedStrokeStyle{{}, 0, 0});
    }
    // Dashes along the top edge, inside: on for 4 points, off for 4.
    EXPECT_EQ(image.pixel(11, 10), qRgb(0, 0, 0));
    // A width of 2 inside a rectangle starting at y = 10 fills rows 10 and 11; row 9 above and row
    // 12 below stay white.
    EXPECT_EQ(image.pixel(11, 11), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(11, 9), qRgb(255, 255, 255)) << "nothing outside the rectangle";
    EXPECT_EQ(image.pixel(20, 12), qRgb(255, 255, 255)) << "nothing inside the line";
    EXPECT_EQ(image.pixel(0, 20), qRgb(255, 255, 255)) << "a width of 0 draws nothing";
}

} // namespace
} // namespace zelmar::ui
