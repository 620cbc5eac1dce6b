/*
 * Paints each version in both orientations over a drawn wallpaper and compares the result with a
 * stored image, once for light and once for dark. The wallpaper is generated in code, and both
 * appearances use the same one, so the two images differ only in the material.
 */
#include "palette/material/tamberlin_view.h"

#include "platform/sim/dock/sim_core_animation_filters.h"

#include "support/qt/golden_image.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// In points. The wallpaper has this many pixels, the finished canvas twice as many each way.
constexpr QSize kCanvas(620, 300);

// A wallpaper with edges for the blur to soften and the glass to bend: a dusk gradient crossed by
// bright bands and dotted with discs. One pixel a point.
QImage busyWallpaper() {
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kCanvas.width(), kCanvas.height());
    sky.setColorAt(0, QColor(0x2b, 0x5f, 0xc9));
    sky.setColorAt(0.5, QColor(0x8a, 0x4f, 0xd0));
    sky.setColorAt(1, QColor(0xf0, 0x8c, 0x5a));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int band = 0; band < 12; ++band) {
        painter.setBrush(band % 2 ? QColor(255, 236, 120) : QColor(40, 220, 190));
        // Bands start left of the canvas because each leans 100 points to the right on its way
        // down. The first runs from -80 at the top to 20 at the bottom, so it enters through the
        // left edge.
        const int x = band * 60 - 80;
        painter.drawPolygon(QPolygon({QPoint(x, 0), QPoint(x + 18, 0), QPoint(x + 118, 300), QPoint(x + 100, 300)}));
    }
    for (int disc = 0; disc < 9; ++disc) {
        // Hues run from 0 to 320 in steps of 40, which stays inside the range below 360 that
        // fromHsv accepts.
        painter.setBrush(QColor::fromHsv(disc * 40, 200, 250));
        painter.drawEllipse(QPointF(40 + disc * 68, 70 + (disc % 3) * 80), 16, 16);
    }
    return image;
}

// The six presets, as horizontal strips on the left and vertical ones on the right, over the
// wallpaper they sample.
QImage drawPresets(Appearance appearance) {
    test_support::qtApplication();
    platform::sim::SimCoreAnimationFilters classes;
    const QImage wallpaper = busyWallpaper();
    QImage canvas(kCanvas * 2, QImage::Format_ARGB32_Premultiplied);
    // Gives 1240 by 600 pixels while drawing still uses 620 by 300 points. It has to come before
    // the painter is made, which takes up the ratio when it begins.
    canvas.setDevicePixelRatio(2);
    QPainter painter(&canvas);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(kCanvas)), wallpaper);
    int index = 0;
    for (const TamberlinVersion version : kAllTamberlinVersions) {
        for (const TamberlinOrientation orientation :
             {TamberlinOrientation::horizontal, TamberlinOrientation::vertical}) {
            const bool horizontal = orientation == TamberlinOrientation::horizontal;
            // Rows start at 20, 110 and 200 and end by 264; columns start at 420, 484 and 548 and
            // end by 604. A fourth version would run off the canvas both ways, with a row ending
            // at 354 and a column at 668.
            const QRectF frame =
                horizontal ? QRectF(20, 20 + index * 90, 380, 64) : QRectF(420 + index * 64, 20, 56, 260);
            TamberlinView view(version, classes, appearance);
            view.setOrientation(orientation);
            view.setSize({frame.width(), frame.height()});
            // The frame serves as both the place to paint and the part of the wallpaper behind it.
            // One rectangle can do both because the wallpaper has one pixel a point and is drawn
            // at the origin.
            view.paint(painter, frame, ui::MaterialBackdrop{wallpaper, frame});
        }
        // Advances once for each version, so its row and its column share an index.
        ++index;
    }
    return canvas;
}

TEST(TamberlinGolden, EveryPresetInBothOrientationsLight) {
    EXPECT_TRUE(test_support::matchesGolden(drawPresets(Appearance::aqua), "tamberlin-presets-light"));
}

TEST(TamberlinGolden, EveryPresetInBothOrientationsDark) {
    EXPECT_TRUE(test_support::matchesGolden(drawPresets(Appearance::darkAqua), "tamberlin-presets-dark"));
}

} // namespace
} // namespace zelmar
