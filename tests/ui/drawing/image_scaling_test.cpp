/*
 * Compares a scaler that writes straight to the painter's device with Qt's smooth drawImage, pixel
 * by pixel and without tolerance. Each comparison paints twice onto equal backdrops with the same
 * translation and clip, once with the scaler and once with Qt, and also makes sure that something
 * was drawn. The scaler reports whether it took the draw, so the tests cover both sides of that
 * contract: draws it must accept and match, and draws it must decline.
 */
#include "ui/drawing/image_scaling.h"

#include "ui/drawing/image_drawing.h"

#include "support/qt/icon_artwork.h"
#include "support/qt/qt_application.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace zelmar::ui {
namespace {

using test_support::artwork;
using test_support::backdrop;
using test_support::differingPixels;

// One draw to compare: the artwork's size and margin are in pixels, while the rectangle, clip and
// translation are in points. The defaults describe a plain draw at scale 1 without a clip.
struct Case {
    const char* name;
    int pixels;
    int margin;
    QRectF rect;
    double deviceScale = 1;
    std::optional<QRectF> clip = std::nullopt;
    QPointF translation = {};
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
};

// The scaler's pixels are those of Qt's own smooth draw, in every part of a row Qt samples
// differently (the clamped edges, its vectors, the pixels after them), under clips that start
// spans inside the image, at display scale 2 and on an opaque device; an image over our own
// bitmaps' pixels (RGBA8888) draws those of the same picture in the device's order.
TEST(ImageScaling, DrawsThePixelsOfQtsSmoothDrawImage) {
    test_support::qtApplication();
    // The cases stay within the range of scales that the scaler accepts, from half size up to
    // eight times. 64 of 128 pixels is exactly half, and 111.9 for 14 is just under eight. Others
    // aim at the ends of rows: 41 pixels are five groups of eight and one more, and a clip of 4.5
    // points at scale 2 is nine pixels wide.
    const Case cases[] = {
        {"no margins", 64, 0, QRectF(10.3, 7.6, 50.2, 50.2)},
        {"margins", 96, 12, QRectF(3.45, 4.55, 60.5, 60.5)},
        {"just under one to one", 64, 0, QRectF(20.25, 20.75, 63.2, 63.2)},
        {"half", 128, 10, QRectF(5, 5, 64, 64)},
        {"a little over half", 128, 0, QRectF(1.7, 2.2, 64.6, 64.6)},
        {"wider than tall", 64, 4, QRectF(8.5, 9.5, 60.3, 40.9)},
        {"odd widths", 37, 0, QRectF(0.6, 0.4, 29.9, 29.9)},
        {"display scale 2", 128, 8, QRectF(5.3, 6.1, 47.6, 47.6), 2},
        {"display scale 2, margins", 176, 20, QRectF(2.26, 3.9, 61.7, 61.7), 2},
        {"a clip inside", 96, 0, QRectF(10.3, 10.3, 70.4, 70.4), 1, QRect(27, 15, 31, 40)},
        {"a clip at the left", 96, 6, QRectF(10.6, 10.3, 70.4, 70.4), 1, QRect(0, 0, 30, 100)},
        {"a clip at the right", 96, 0, QRectF(10.6, 10.3, 70.4, 70.4), 1, QRect(60, 0, 100, 100)},
        {"a clip, scale 2", 128, 0, QRectF(4.2, 4.7, 55.5, 55.5), 2, QRect(20, 12, 40, 50)},
        {"a clip of fractions around it", 176, 0, QRectF(10.3, 10.3, 70.4, 70.4), 2, QRectF(6.3, 5.5, 80.2, 79.9)},
        {"scaled up", 64, 4, QRectF(3.3, 2.1, 80.6, 80.6)},
        {"scaled up, display scale 2", 128, 8, QRectF(4.4, 3.3, 86.7, 86.7), 2},
        {"scaled up a little, a clip", 128, 0, QRectF(1.6, 2.4, 130.1, 110.3), 1, QRectF(20, 10, 50, 90)},
        {"a fractionally translated painter, a clip of fractions around it", 128, 4, QRectF(1.2, 2.7, 90.4, 90.4), 1,
         QRectF(-10.2, -5.1, 130.6, 110.3), QPointF(20.3, 3.6)},
        {"a translated painter, a clip cutting it", 128, 0, QRectF(1.2, 2.7, 90.4, 90.4), 2, QRectF(10, 12, 40, 45),
         QPointF(3, 2.5)},
        {"a translated painter", 96, 5, QRectF(-2.2, 1.3, 72.2, 72.2), 1, std::nullopt, QPointF(20.5, 3.25)},
        {"an opaque device", 64, 3, QRectF(10.3, 7.6, 50.2, 50.2), 1, std::nullopt, {}, QImage::Format_RGB32},
        {"scaled up just over one to one", 64, 2, QRectF(7.35, 6.8, 65.3, 65.3)},
        {"scaled up nearly twice", 64, 0, QRectF(2.45, 1.35, 127.6, 110.7)},
        {"scaled up eight times", 14, 1, QRectF(3.1, 2.9, 111.9, 111.9)},
        {"scaled up eight times, display scale 2", 7, 0, QRectF(0.3, 0.7, 27.9, 27.9), 2},
        {"rows of a multiple of eight pixels and one more", 64, 0, QRectF(10, 10, 41, 41)},
        {"a clip narrower than eight pixels", 96, 0, QRectF(10.3, 10.3, 70.4, 70.4), 1, QRect(30, 5, 5, 90)},
        {"a clip nine pixels wide, scale 2", 128, 4, QRectF(4.2, 4.7, 55.5, 55.5), 2, QRectF(20, 10, 4.5, 40)},
    };
    for (const Case& c : cases) {
        for (const QImage::Format source :
             {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied}) {
            const QImage image = artwork(c.pixels, c.margin);
            const QImage drawn = image.convertToFormat(source);
            const auto paint = [&](bool ours) {
                QImage target = backdrop(c.deviceScale, c.format);
                QPainter painter(&target);
                // The translation comes before the clip, so the clip moves with it: a left edge of
                // -10.2 under a translation of 20.3 lies at 10.1 on the device.
                painter.translate(c.translation);
                if (c.clip) {
                    painter.setClipRect(*c.clip);
                }
                if (ours) {
                    // The bounds are taken from the converted image, the one being drawn, so the
                    // search for visible pixels is exercised in both formats too.
                    EXPECT_TRUE(drawScaledOntoDevice(painter, c.rect, drawn, visibleBounds(drawn))) << c.name;
                } else {
                    // Without this hint Qt would take the nearest pixel, and the two results could
                    // not agree.
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    // Qt is given the artwork as it was made, not the converted copy, so both
                    // source formats are held to the same reference.
                    painter.drawImage(c.rect, image);
                }
                painter.end();
                return target;
            };
            const QImage ours = paint(true);
            const QImage qts = paint(false);
            EXPECT_EQ(differingPixels(ours, qts), 0) << c.name << ", source format " << source;
            EXPECT_GT(differingPixels(ours, backdrop(c.deviceScale, c.format)), 0) << c.name << ": nothing drawn";
        }
    }
}

// A widget's repaint region reaches the painter as its device's clip, of several rectangles when
// the palette repaints the cells that changed.
TEST(ImageScaling, KeepsToARepaintRegionOfSeveralRectangles) {
    test_support::qtApplication();
    const QImage image = artwork(128, 6);
    const QRectF rect(4.4, 3.7, 90.3, 90.3);
    // In rows 20 to 39 the region has two separate spans, x from 10 to 39 and from 55 to 89, so a
    // single row of the image has to be drawn in pieces. The first and third rectangles overlap,
    // but the region joins them, and their shared pixels must be blended once.
    const QRegion region = QRegion(10, 10, 30, 70) + QRegion(55, 20, 35, 20) + QRegion(20, 60, 70, 25);
    const auto paint = [&](bool ours) {
        QImage target = backdrop(1, QImage::Format_ARGB32_Premultiplied);
        target.paintEngine()->setSystemClip(region);
        QPainter painter(&target);
        if (ours) {
            EXPECT_TRUE(drawScaledOntoDevice(painter, rect, image, visibleBounds(image)));
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect, image);
        }
        painter.end();
        return target;
    };
    const QImage ours = paint(true);
    EXPECT_EQ(differingPixels(ours, paint(false)), 0);
    const QImage before = backdrop(1, QImage::Format_ARGB32_Premultiplied);
    // This pixel is inside the image's rectangle but in the gap between the region's parts, so
    // only the region can have kept it clear. The pixel at (30, 70) below lies where two of the
    // rectangles overlap.
    EXPECT_EQ(ours.pixel(50, 15), before.pixel(50, 15)) << "outside the region nothing is drawn";
    EXPECT_NE(ours.pixel(30, 70), before.pixel(30, 70));
}

// Draws the scaler does not make as Qt would are left to Qt, untouched.
TEST(ImageScaling, LeavesOtherDrawsToQt) {
    test_support::qtApplication();
    const QImage image = artwork(64, 0);
    // 50 points for 64 pixels is a scale the scaler accepts, so the size gives no cause to
    // decline.
    std::vector<test_support::DrawLeftToQt> others = test_support::paintersLeftToQt(QRectF(1, 1, 50, 50), image);
    // 600 / 64 is about 9.4, beyond the limit of eight; in the next case 30 / 64 is about 0.47,
    // just below half.
    others.push_back({"scaled up more than eight times", QRectF(1, 1, 600, 600), [](QPainter&) {}, image});
    others.push_back({"scaled to under half", QRectF(1, 1, 30, 30), [](QPainter&) {}, image});
    // The image ends at 1 + 50 = 51 and the clip at 51.4, within the same pixel column. The clips
    // of fractions accepted in the first test lie several pixels clear of the image, where their
    // partly covered edge cannot touch it.
    others.push_back({"clipped at a fraction of a pixel close by", QRectF(1, 1, 50, 50),
                      [](QPainter& painter) { painter.setClipRect(QRectF(0, 0, 51.4, 60)); }, image});
    // The callback hands on the scaler's own answer. It passes the full image as the visible part,
    // so a draw is not skipped for having little to show.
    test_support::expectLeftToQt(others, [](QPainter& painter, const QRectF& rect, const QImage& source) {
        return drawScaledOntoDevice(painter, rect, source, source.rect());
    });
}

} // namespace
} // namespace zelmar::ui
