/*
 * Blending is checked at three levels: blendImage on single pixels with worked numbers,
 * paintBlended through a painter on an image and on a recording device, and a whole picture
 * against a stored golden image. The images hold premultiplied colour, which the half-transparent
 * sums rely on.
 */
#include "ui/drawing/blending.h"

#include "support/qt/golden_image.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// One pixel of `destination` after blending one pixel of `source` onto it.
QRgb blendPixel(QColor source, QColor destination, BlendMode mode) {
    QImage target = filled({1, 1}, destination);
    // The target is both the backdrop and the result, since blendImage changes it in place.
    blendImage(target, filled({1, 1}, source), QPoint(0, 0), mode);
    return target.pixel(0, 0);
}

TEST(BlendingTest, PixelsFollowTheAdditiveFormulas) {
    struct Case {
        QColor source;
        QColor destination;
        BlendMode mode;
        QRgb expected;
    };
    // In bytes, plus-lighter gives 128 + 153 = 281, capped at 255, while plus-darker gives 128 +
    // 153 - 255 = 26. White therefore changes nothing under plus-darker.
    const Case cases[] = {
        // plus-lighter: min(1, S + D).
        {QColor(128, 100, 20), QColor(153, 100, 30), BlendMode::plusLighter, qRgba(255, 200, 50, 255)},
        // plus-darker on opaque colours: max(0, S + D − 1).
        {QColor(128, 200, 255), QColor(153, 100, 30), BlendMode::plusDarker, qRgba(26, 45, 30, 255)},
        {QColor(255, 255, 255), QColor(10, 20, 30), BlendMode::plusDarker, qRgba(10, 20, 30, 255)},
        // A transparent source leaves what is there; a transparent destination takes the source.
        {QColor(0, 0, 0, 0), QColor(10, 20, 30), BlendMode::plusDarker, qRgba(10, 20, 30, 255)},
        {QColor(40, 50, 60), QColor(0, 0, 0, 0), BlendMode::plusDarker, qRgba(40, 50, 60, 255)},
        {QColor(40, 50, 60), QColor(10, 20, 30), BlendMode::normal, qRgba(40, 50, 60, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blendPixel(c.source, c.destination, c.mode), c.expected)
            << c.source.name().toStdString() << " on " << c.destination.name().toStdString();
    }
    // Half-transparent: Rc = Sc + Dc − Sa·Da on premultiplied values, Ra = Sa + Da − Sa·Da.
    QImage target = filled({1, 1}, QColor(0, 0, 0, 0));
    // In this format setPixel stores the bytes as given, so they must already be premultiplied,
    // with no channel above the alpha of 128.
    target.setPixel(0, 0, qRgba(100, 100, 100, 128));
    QImage source = filled({1, 1}, QColor(0, 0, 0, 0));
    source.setPixel(0, 0, qRgba(90, 20, 0, 128));
    blendImage(target, source, QPoint(0, 0), BlendMode::plusDarker);
    // Sa·Da is 128 * 128 / 255, about 64, so red is 90 + 100 - 64 = 126 and alpha is 128 + 128 -
    // 64 = 192.
    EXPECT_EQ(target.pixel(0, 0), qRgba(126, 56, 36, 192));
}

TEST(BlendingTest, PlusDarkerPaintsThroughALayerOnImagesOnly) {
    test_support::qtApplication();
    QImage image = filled({4, 4}, QColor(153, 100, 30));
    {
        QPainter painter(&image);
        // The fill covers columns 0 and 1; the rest of the layer stays transparent and must leave
        // the backdrop alone.
        paintBlended(painter, BlendMode::plusDarker,
                     [](QPainter& layer) { layer.fillRect(QRectF(0, 0, 2, 4), QColor(128, 200, 255)); });
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(26, 45, 30));
    EXPECT_EQ(image.pixel(3, 0), qRgb(153, 100, 30)) << "untouched outside the drawing";

    // On a device that cannot be read back it draws with normal blending.
    QPicture picture;
    {
        // The inner scope ends the painter before the replay, because QPicture completes its
        // recording when painting ends.
        QPainter painter(&picture);
        paintBlended(painter, BlendMode::plusDarker,
                     [](QPainter& layer) { layer.fillRect(QRectF(0, 0, 2, 4), QColor(128, 200, 255)); });
    }
    QImage replayed = filled({4, 4}, QColor(153, 100, 30));
    {
        QPainter painter(&replayed);
        painter.drawPicture(0, 0, picture);
    }
    // An opaque fill in normal mode replaces the backdrop; darkening would have given 26, 45, 30.
    EXPECT_EQ(replayed.pixel(0, 0), qRgb(128, 200, 255));
}

TEST(BlendingTest, GoldenPlusLighterAndPlusDarker) {
    test_support::qtApplication();
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is blended.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, 100, 100), QColor(40, 40, 60));
        painter.fillRect(QRectF(100, 0, 100, 100), QColor(235, 235, 225));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor colors[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200)};
        // With a radius of 26 these offsets make all three circles overlap around the middle.
        const QPointF centres[] = {{0, -14}, {-14, 10}, {14, 10}};
        for (int side = 0; side < 2; ++side) {
            const BlendMode mode = side == 0 ? BlendMode::plusLighter : BlendMode::plusDarker;
            for (int i = 0; i < 3; ++i) {
                // Each circle gets its own call, so it blends with the circles already on the
                // image and not just with the background.
                paintBlended(painter, mode, [&](QPainter& layer) {
                    // Plus-darker subtracts the complement of its source, so passing the
                    // complement takes away the colour itself: 200 becomes 55, and 55 + 235 - 255
                    // is 35, the same as 235 - 200.
                    layer.setBrush(
                        side == 0 ? colors[i]
                                  : QColor(255 - colors[i].red(), 255 - colors[i].green(), 255 - colors[i].blue()));
                    layer.drawEllipse(QPointF(50 + 100 * side, 50) + centres[i], 26, 26);
                });
            }
        }
    }
    EXPECT_TRUE(test_support::matchesGolden(image, QStringLiteral("blend-modes")));
}

} // namespace
} // namespace zelmar::ui
