#include "ui/drawing/plate_rows.h"

#include "support/qt/qt_application.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace zelmar::ui {
namespace {

// A plate of partly translucent pixels, different everywhere, so that a pixel drawn one place off
// or one too many shows.
QImage plateImage(QSize pixels, double density) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = (x + 2 * y) % 3 == 0 ? 140 : 255;
            image.setPixel(x, y, qPremultiply(qRgba((x * 9 + y) % 256, (y * 7) % 256, (x ^ y) % 256, alpha)));
        }
    }
    image.setDevicePixelRatio(density);
    return image;
}

QImage device(double density, bool clear) {
    QImage target(int(120 * density), int(100 * density), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(density);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            target.setPixel(x, y, clear ? 0u : qPremultiply(qRgba(x % 256, (5 * y) % 256, 70, 50 + (x + y) % 200)));
        }
    }
    return target;
}

// A shape with its corners cut, as our materials and bubbles have them rounded, partly over the
// plate; its bounds lie on whole pixels, so only its shape tells it from a rectangle.
QPainterPath cutShape() {
    QPainterPath path;
    path.addPolygon(QPolygonF({{18, 8}, {58, 8}, {66, 16}, {66, 44}, {58, 52}, {18, 52}, {10, 44}, {10, 16}}));
    path.closeSubpath();
    return path;
}

struct Case {
    const char* name;
    double density;
    QPointF translation;
    std::function<void(QPainter&)> clip;
    QRegion deviceClip = {};
};

// The plate laid as its callers lay it: straight into the device where `plateDevice` allows it,
// through Qt elsewhere.
void drawPlate(QPainter& painter, QPointF topLeft, const QImage& plate) {
    const std::optional<PlateDevice> onDevice = plateDevice(painter, topLeft, plate.size(), plate.devicePixelRatio());
    if (!onDevice) {
        painter.drawImage(topLeft, plate);
        return;
    }
    std::vector<std::uint32_t> line;
    DeviceRows rows(*onDevice, plate.size(), QRect(QPoint(0, 0), plate.size()), line);
    rows.copy(plate);
}

// Qt's raster engine rounds a clip's edges in device pixels, where the painter reports them
// rounded in its own coordinates: the plate laid straight must take exactly the pixels Qt takes.
TEST(PlateDeviceTest, APlateLaidStraightTakesThePixelsQtsClipLetsThrough) {
    test_support::qtApplication();
    const QRegion twoRects = QRegion(5, 4, 30, 20) + QRegion(40, 30, 30, 25);
    const QRegion deviceRects = QRegion(0, 0, 200, 61) + QRegion(31, 61, 120, 90);
    const std::vector<Case> cases = {
        {"a whole clip", 1, {}, [](QPainter& p) { p.setClipRect(QRect(12, 9, 40, 30)); }},
        {"a fractional clip, scale 1", 1, {}, [](QPainter& p) { p.setClipRect(QRectF(12.5, 9.5, 40, 30)); }},
        {"a fractional clip, scale 2", 2, {}, [](QPainter& p) { p.setClipRect(QRectF(20.5, 10.5, 40, 30)); }},
        {"a quarter clip, scale 2", 2, {}, [](QPainter& p) { p.setClipRect(QRectF(20.25, 10.75, 40.5, 30)); }},
        {"translated by a half, scale 1", 1, {0.5, 0.5}, [](QPainter& p) { p.setClipRect(QRectF(12.5, 9.5, 40, 30)); }},
        {"translated by a half, scale 2",
         2,
         {3.5, 0.5},
         [](QPainter& p) { p.setClipRect(QRectF(16.75, 10.25, 40, 30.5)); }},
        {"translated by a quarter, scale 2",
         2,
         {0.25, 0.25},
         [](QPainter& p) { p.setClipRect(QRectF(20.25, 9.75, 40, 30)); }},
        {"two clips intersected, scale 2",
         2,
         {},
         [](QPainter& p) {
             p.setClipRect(QRectF(14.5, 8.5, 60, 50));
             p.setClipRect(QRectF(10.25, 12.5, 40, 40), Qt::IntersectClip);
         }},
        {"a fractional clip around the plate", 1, {}, [](QPainter& p) { p.setClipRect(QRectF(1.3, 0.6, 90.4, 80.2)); }},
        {"a clip beside the plate", 1, {}, [](QPainter& p) { p.setClipRect(QRectF(1.5, 9, 4.5, 30)); }},
        {"a region of several rectangles", 2, {1, 0}, [&](QPainter& p) { p.setClipRegion(twoRects); }},
        {"a rectangle given as a path",
         2,
         {},
         [](QPainter& p) {
             QPainterPath path;
             path.addRect(QRectF(12.5, 9, 40, 30.5));
             p.setClipPath(path);
         }},
        {"a cut shape", 1, {}, [](QPainter& p) { p.setClipPath(cutShape()); }},
        {"a cut shape within a rectangle",
         2,
         {},
         [](QPainter& p) {
             p.setClipRect(QRectF(4, 2, 90, 70));
             p.setClipPath(cutShape(), Qt::IntersectClip);
         }},
        {"a rectangle within a cut shape",
         1,
         {},
         [](QPainter& p) {
             p.setClipPath(cutShape());
             p.setClipRect(QRect(9, 7, 50, 40), Qt::IntersectClip);
         }},
        {"a turned rectangle",
         1,
         {},
         [](QPainter& p) {
             p.rotate(4);
             p.setClipRect(QRect(12, 9, 40, 30));
             p.rotate(-4);
         }},
        {"a fractional clip in a repainted region",
         2,
         {},
         [](QPainter& p) { p.setClipRect(QRectF(20.5, 10.5, 40, 40)); },
         deviceRects},
        {"a repainted region only", 2, {0.5, 0}, [](QPainter&) {}, deviceRects},
    };
    const QPointF topLeft(8, 6);
    for (const bool clear : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (clear ? ", a clear device" : ""));
            const QImage plate = plateImage(QSize(int(70 * c.density), int(56 * c.density)), c.density);
            QImage expected = device(c.density, clear);
            QImage drawn = expected.copy();
            for (QImage* target : {&expected, &drawn}) {
                if (!c.deviceClip.isEmpty()) {
                    target->paintEngine()->setSystemClip(c.deviceClip);
                }
                QPainter painter(target);
                painter.translate(c.translation);
                c.clip(painter);
                if (target == &expected) {
                    painter.drawImage(topLeft, plate);
                } else {
                    drawPlate(painter, topLeft, plate);
                }
            }
            EXPECT_EQ(drawn, expected);
        }
    }
}

// A row is written straight only when all of it is clear: one pixel drawn on anywhere along it,
// in whichever run of pixels the look takes it, has the plate laid over it instead.
TEST(PlateDeviceTest, ARowClearButForOnePixelHasThePlateLaidOverIt) {
    test_support::qtApplication();
    const QImage plate = plateImage(QSize(101, 3), 1);
    for (const int drawnAt : {0, 15, 16, 17, 47, 48, 79, 80, 83, 96, 97, 100}) {
        SCOPED_TRACE(drawnAt);
        QImage expected = device(1, true);
        expected.setPixel(7 + drawnAt, 6, qPremultiply(qRgba(200, 30, 90, 160)));
        QImage drawn = expected.copy();
        {
            QPainter painter(&expected);
            painter.drawImage(QPointF(7, 5), plate);
        }
        {
            QPainter painter(&drawn);
            drawPlate(painter, QPointF(7, 5), plate);
        }
        EXPECT_EQ(drawn, expected);
    }
}

// The common frame, a whole clip in a repainted region, is laid straight, not left to Qt.
TEST(PlateDeviceTest, WholeClipsAndFractionalOnesClearOfThePlateAreLaidStraight) {
    test_support::qtApplication();
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        QImage target = device(density, true);
        target.paintEngine()->setSystemClip(QRegion(0, 0, 60, 40) + QRegion(10, 40, 80, 30));
        QPainter painter(&target);
        painter.setClipRect(QRectF(0.3, 1.5, 100.4, 90));
        const std::optional<PlateDevice> onDevice = plateDevice(painter, {4, 3}, QSize(60, 50) * int(density), density);
        ASSERT_TRUE(onDevice);
        EXPECT_EQ(onDevice->visible.size(), 2);
        painter.setClipRect(QRectF(0.3, 10.5, 100.4, 90));
        EXPECT_EQ(plateDevice(painter, {4, 3}, QSize(60, 50) * int(density), density).has_value(), density == 2);
    }
}

} // namespace
} // namespace zelmar::ui
