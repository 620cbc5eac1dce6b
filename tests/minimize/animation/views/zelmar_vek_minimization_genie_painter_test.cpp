#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"

#include "minimize/animation/views/painted_pixels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <string>
#include <utility>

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

// A window image whose every pixel says where it lies: red its column, green its row.
QImage coordinates(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x, y, 0));
        }
    }
    return image;
}

// How a frame reaches the device's scale: through the painter's own transform, or through a
// high-density device's pixel ratio.
enum class Scaling { painter, device };

// Every painted pixel shows the point of the image that its strip's projective map sends there,
// along every edge and at both display scales, early in the flight (where neighbouring lines share
// one copy) and once bent; checked against Qt's own mapping of the device pixel back through the
// strip's map, one strip at a time.
TEST(GeniePainterTest, EveryPixelShowsWhatItsStripsProjectiveMapSendsThere) {
    constexpr int kWidth = 120;
    constexpr int kHeight = 100;
    struct Case {
        int scale;
        double progress;
        Scaling scaling;
    };
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right, PaletteEdge::top}) {
        for (const auto& [scale, progress, scaling] :
             {Case{1, 0.45, Scaling::painter}, Case{2, 0.45, Scaling::painter}, Case{2, 0.05, Scaling::painter},
              Case{2, 0.45, Scaling::device}}) {
            // Viewport y up: a top palette's cell lies above the window, every other's below it.
            const bool top = edge == PaletteEdge::top;
            const Geometry geometry{Rect(40, top ? 20 : 80, 120, 100), Rect(220, top ? 150 : 10, 40, 40), edge};
            const int n = 16;
            const auto strips = Geometry::strips(geometry.sections(n, progress), edge);
            QImage canvas(300 * scale, 200 * scale, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            if (scaling == Scaling::device) {
                canvas.setDevicePixelRatio(scale);
            }
            QPainter painter(&canvas);
            if (scaling == Scaling::painter) {
                painter.scale(scale, scale);
            }
            const QImage image = coordinates(kWidth * scale, kHeight * scale);
            ZelmarVekMinimizationGeniePainter(image, 200).paint(painter, strips, edge);
            painter.end();
            const bool rows = isHorizontal(edge);
            const auto flipped = [](Point point) { return QPointF(point.x, 200 - point.y); };
            int checked = 0;
            int wrong = 0;
            for (std::size_t k = 0; k < strips.size(); ++k) {
                const double near = static_cast<double>(k) / n;
                const double far = static_cast<double>(k + 1) / n;
                const double w = image.width();
                const double h = image.height();
                const QRectF slice = rows ? QRectF(QPointF(0, h * (1 - far)), QPointF(w, h * (1 - near)))
                                          : QRectF(QPointF(w * near, 0), QPointF(w * far, h));
                const QPolygonF from{slice.bottomLeft(), slice.bottomRight(), slice.topRight(), slice.topLeft()};
                const auto& strip = strips[k];
                const QPolygonF to{flipped(strip.bottomLeft), flipped(strip.bottomRight), flipped(strip.topRight),
                                   flipped(strip.topLeft)};
                QTransform map;
                ASSERT_TRUE(QTransform::quadToQuad(from, to, map));
                const QTransform back = (map * QTransform::fromScale(scale, scale)).inverted();
                for (int y = 0; y < canvas.height(); ++y) {
                    for (int x = 0; x < canvas.width(); ++x) {
                        const QPointF source = back.map(QPointF(x + 0.5, y + 0.5));
                        // Inside the slice with a pixel to spare, away from filtering at its seams.
                        if (!slice.adjusted(1, 1, -1, -1).contains(source)) {
                            continue;
                        }
                        const QRgb shown = canvas.pixel(x, y);
                        ++checked;
                        // A pixel's value stands for its centre.
                        const bool near = qAlpha(shown) == 255 && std::abs(qRed(shown) + 0.5 - source.x()) <= 1.5 &&
                                          std::abs(qGreen(shown) + 0.5 - source.y()) <= 1.5;
                        wrong += near ? 0 : 1;
                        if (!near && wrong <= 3) {
                            ADD_FAILURE() << x << "," << y << " shows " << qRed(shown) << "," << qGreen(shown)
                                          << " for " << source.x() << "," << source.y();
                        }
                    }
                }
            }
            const std::string name = "edge " + std::to_string(static_cast<int>(edge)) + " at " + std::to_string(scale) +
                                     ", progress " + std::to_string(progress) +
                                     (scaling == Scaling::device ? " on a high-density device" : "");
            EXPECT_GT(checked, 1000) << name;
            EXPECT_EQ(wrong, 0) << "of " << checked << ", " << name;
        }
    }
}

// A panel keeps one painter for a flight: each frame it draws is the one a new painter draws. A
// side palette's columns read the image's bits: its other 32-bit layouts draw what the
// premultiplied one does.
TEST(GeniePainterTest, AReusedPainterAndEveryPixelLayoutDrawTheSamePicture) {
    const auto draw = [](const ZelmarVekMinimizationGeniePainter& genie, const Geometry& geometry, double progress) {
        QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        const int n = Geometry::stripCount(geometry.windowFrame, geometry.paletteEdge);
        genie.paint(painter, Geometry::strips(geometry.sections(n, progress), geometry.paletteEdge),
                    geometry.paletteEdge);
        return canvas;
    };
    const QImage image = coordinates(120, 100);
    for (const PaletteEdge edge : {PaletteEdge::left, PaletteEdge::right, PaletteEdge::bottom}) {
        const Geometry geometry{Rect(40, 80, 120, 100), Rect(220, 10, 40, 40), edge};
        const ZelmarVekMinimizationGeniePainter reused(image, 200);
        for (const double progress : {0.45, 0.8, 0.2}) {
            EXPECT_EQ(draw(reused, geometry, progress),
                      draw(ZelmarVekMinimizationGeniePainter(image, 200), geometry, progress))
                << static_cast<int>(edge) << " at " << progress;
        }
        if (isHorizontal(edge)) {
            continue;
        }
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            EXPECT_EQ(draw(ZelmarVekMinimizationGeniePainter(image.convertToFormat(format), 200), geometry, 0.45),
                      draw(reused, geometry, 0.45))
                << static_cast<int>(edge) << " from format " << static_cast<int>(format);
        }
    }
}

// A panel clears and draws again only what a frame and the one before it cover: every pixel a
// frame paints lies inside its bounds, at both scales and along both axes, and the bounds follow
// the strips, not the whole viewport; a side palette's leave out the empty corners of a bent frame.
// What a view repaints is the rectangle around two single ones, else both regions.
TEST(GeniePainterTest, AFramePaintsOnlyInsideItsBounds) {
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left}) {
        for (const int scale : {1, 2}) {
            for (const double progress : {0.0, 0.05, 0.4, 0.8, 1.0}) {
                const Geometry geometry{Rect(50.3, 50.6, 200, 100), Rect(300.4, 20.2, 40, 40), edge};
                const int n = Geometry::stripCount(geometry.windowFrame, edge);
                const auto strips = Geometry::strips(geometry.sections(n, progress), edge);
                const ZelmarVekMinimizationGeniePainter genie(twoColours(200 * scale, 100 * scale), 300);
                QImage canvas(400 * scale, 300 * scale, QImage::Format_ARGB32_Premultiplied);
                canvas.fill(Qt::transparent);
                QPainter painter(&canvas);
                painter.scale(scale, scale);
                genie.paint(painter, strips, edge);
                painter.end();
                const QRegion bounds = genie.bounds(strips, edge);
                const QRegion inDevice = QTransform::fromScale(scale, scale).map(bounds);
                int outside = 0;
                for (int y = 0; y < canvas.height(); ++y) {
                    for (int x = 0; x < canvas.width(); ++x) {
                        outside += qAlpha(canvas.pixel(x, y)) > 0 && !inDevice.contains(QPoint(x, y)) ? 1 : 0;
                    }
                }
                const std::string name = std::to_string(static_cast<int>(edge)) + " at " + std::to_string(scale) +
                                         ", progress " + std::to_string(progress);
                EXPECT_EQ(outside, 0) << name;
                EXPECT_GT(paintedPixels(canvas), 0) << name;
                // Two points to spare around what the strips cover, never the whole viewport; once
                // the frame has bent, not the empty corners of the rectangle around it either.
                double area = 0;
                for (const QRect& rect : bounds) {
                    area += static_cast<double>(rect.width()) * rect.height();
                }
                EXPECT_LT(area, 0.5 * 400 * 300) << name;
                const QRect around = bounds.boundingRect();
                if (progress == 0.4 && !isHorizontal(edge)) {
                    EXPECT_LT(area, 0.8 * around.width() * around.height()) << name;
                }
            }
        }
    }
    EXPECT_TRUE(ZelmarVekMinimizationGeniePainter(twoColours(4, 4), 10).bounds({}, PaletteEdge::left).isEmpty());
    using Painter = ZelmarVekMinimizationGeniePainter;
    EXPECT_EQ(Painter::repaintArea(QRect(0, 0, 10, 10), QRect(20, 5, 10, 10)), QRegion(0, 0, 30, 15));
    const QRegion bent = QRegion(0, 0, 10, 40) + QRegion(10, 15, 10, 10);
    EXPECT_EQ(Painter::repaintArea(bent, QRect(30, 0, 5, 5)), bent + QRegion(30, 0, 5, 5));
}

// A side palette's columns go straight into the pixels of the image painted on where the painter
// draws plainly: over what lies there, as the painter's own blend puts a picture over it, a
// translucent window's pixels included, and only inside the painter's clip and its device's (a
// widget's update region), also where the painter draws a faded pass itself.
TEST(GeniePainterTest, ColumnsDrawnIntoTheImageBlendAndKeepInsideEveryClip) {
    // Opaque left, half and fully transparent further right, premultiplied.
    QImage image = coordinates(120, 100);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 60; x < image.width(); ++x) {
            image.setPixel(x, y, x < 90 ? qRgba(qRed(image.pixel(x, y)) / 2, y / 2, 0, 128) : 0);
        }
    }
    const Geometry geometry{Rect(40, 80, 120, 100), Rect(220, 10, 40, 40), PaletteEdge::left};
    const int n = Geometry::stripCount(geometry.windowFrame, geometry.paletteEdge);
    const ZelmarVekMinimizationGeniePainter genie(image, 200);
    const auto backdrop = [] {
        QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(30, 200, 90, 255));
        QPainter painter(&canvas);
        painter.fillRect(0, 100, 300, 100, QColor(0, 0, 120, 120));
        return canvas;
    };
    const QRegion clip = QRegion(60, 20, 100, 150) + QRegion(120, 60, 150, 40);
    const QRegion system = QRegion(0, 0, 300, 200) - QRegion(0, 60, 300, 10) - QRegion(130, 0, 10, 200);
    for (const double progress : {0.05, 0.45, 0.8}) {
        const auto strips = Geometry::strips(geometry.sections(n, progress), geometry.paletteEdge);
        // The frame alone, laid over the backdrop by the painter.
        QImage alone(300, 200, QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        {
            QPainter painter(&alone);
            genie.paint(painter, strips, geometry.paletteEdge);
        }
        for (const double opacity : {1.0, 0.5}) {
            const std::string name = "at " + std::to_string(progress) + ", opacity " + std::to_string(opacity);
            QImage expected = backdrop();
            {
                QPainter painter(&expected);
                painter.setOpacity(opacity);
                painter.drawImage(0, 0, alone);
            }
            QImage drawn = backdrop();
            {
                QPainter painter(&drawn);
                painter.setOpacity(opacity);
                genie.paint(painter, strips, geometry.paletteEdge);
            }
            EXPECT_EQ(drawn, expected) << name;

            // Clipped by the painter and by its device.
            QImage clipped = backdrop();
            clipped.paintEngine()->setSystemClip(system);
            {
                QPainter painter(&clipped);
                painter.setClipRegion(clip);
                painter.setOpacity(opacity);
                genie.paint(painter, strips, geometry.paletteEdge);
            }
            const QImage untouched = backdrop();
            const QRegion inside = clip & system;
            int outside = 0;
            int wrong = 0;
            for (int y = 0; y < clipped.height(); ++y) {
                for (int x = 0; x < clipped.width(); ++x) {
                    if (inside.contains(QPoint(x, y))) {
                        wrong += clipped.pixel(x, y) == expected.pixel(x, y) ? 0 : 1;
                    } else {
                        outside += clipped.pixel(x, y) == untouched.pixel(x, y) ? 0 : 1;
                    }
                }
            }
            EXPECT_EQ(outside, 0) << name;
            EXPECT_EQ(wrong, 0) << name;
        }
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
