#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"

#include "minimize/animation/views/painted_pixels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace zelmar {
namespace {

using test_support::paintedPixels;
using Geometry = ZelmarVekMinimizationGenieGeometry;

// A window image red above, blue below.
QImage twoColours(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, Qt::red);
    painter.fillRect(0, height / 2, width, height - height / 2, Qt::blue);
    return image;
}

// `shift` moves the whole drawing right, as a view's viewport offset does.
QImage frame(const Geometry& geometry, double progress, double shift = 0) {
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.translate(shift, 0);
    const ZelmarVekMinimizationGeniePainter genie(twoColours(200, 100), 300);
    const int n = Geometry::stripCount(geometry.windowFrame, geometry.paletteEdge);
    const int drawn = genie.paint(painter, Geometry::strips(geometry.sections(n, progress), geometry.paletteEdge),
                                  geometry.paletteEdge);
    EXPECT_EQ(drawn, n);
    return canvas;
}

TEST(GeniePainterTest, TheStripsReassembleTheWindowAtTheStartAndFillTheCellAtTheEnd) {
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left}) {
        // Viewport y up: the window spans 50…150, the cell 20…60 (widget rows 240…280).
        const Geometry geometry{Rect(50, 50, 200, 100), Rect(300, 20, 40, 40), edge};
        const QImage start = frame(geometry, 0);
        EXPECT_EQ(QColor(start.pixel(150, 170)), QColor(Qt::red)) << static_cast<int>(edge);
        EXPECT_EQ(QColor(start.pixel(150, 230)), QColor(Qt::blue)) << static_cast<int>(edge);
        EXPECT_EQ(qAlpha(start.pixel(320, 260)), 0);
        EXPECT_NEAR(paintedPixels(start), 200 * 100, 200 * 2);
        // Strip by strip on top of the painter's own transform.
        const QImage shifted = frame(geometry, 0, 30);
        EXPECT_EQ(QColor(shifted.pixel(270, 170)), QColor(Qt::red));
        EXPECT_EQ(qAlpha(shifted.pixel(60, 170)), 0);
        EXPECT_NEAR(paintedPixels(shifted), 200 * 100, 200 * 2);

        const QImage end = frame(geometry, 1);
        EXPECT_EQ(qAlpha(end.pixel(150, 200)), 0);
        EXPECT_EQ(QColor(end.pixel(320, 250)), QColor(Qt::red)) << static_cast<int>(edge);
        EXPECT_EQ(QColor(end.pixel(320, 270)), QColor(Qt::blue)) << static_cast<int>(edge);

        // Mid-flight the image lies between the window and the cell.
        const QImage middle = frame(geometry, 0.6);
        const int painted = paintedPixels(middle);
        EXPECT_GT(painted, 1600);
        EXPECT_LT(painted, 20000);
    }
}

TEST(GeniePainterTest, ACollapsedStripIsLeftOut) {
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const ZelmarVekMinimizationGeniePainter genie(twoColours(4, 4), 10);
    const Point nowhere{1, 1};
    EXPECT_EQ(genie.paint(painter, {{nowhere, nowhere, nowhere, nowhere}}, PaletteEdge::bottom), 0);
}

} // namespace
} // namespace zelmar
