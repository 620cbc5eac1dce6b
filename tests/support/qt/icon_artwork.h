#pragma once

// Pixels for tests that compare a draw of ours with Qt's: icon-like artwork and a backdrop for it,
// both busy and partly translucent, so that a pixel sampled, placed or blended otherwise shows.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

namespace zelmar::test_support {

// A busy, partly translucent pattern with clear margins of `margin` pixels, as icon artwork has.
inline QImage artwork(int pixels, int margin) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = margin; y < pixels - margin; ++y) {
        for (int x = margin; x < pixels - margin; ++x) {
            const int alpha = (x + y) % 5 == 0 ? 128 : 255;
            const QColor colour((x * 7 + y * 3) % 256, (x ^ y) % 256, (y * 5) % 256, alpha);
            image.setPixel(x, y, qPremultiply(colour.rgba()));
        }
    }
    return image;
}

// A backdrop with colour and alpha everywhere, so that source-over shows in every channel.
inline QImage backdrop(double deviceScale, QImage::Format format) {
    QImage target(int(160 * deviceScale), int(120 * deviceScale), format);
    target.setDevicePixelRatio(deviceScale);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            target.setPixel(x, y, qPremultiply(qRgba(x % 256, (3 * y) % 256, 90, 60 + (x + y) % 190)));
        }
    }
    return target;
}

inline int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A draw our own code must leave to Qt: the painter's set-up before it, where, and what.
struct DrawLeftToQt {
    const char* name;
    QRectF rect;
    std::function<void(QPainter&)> setUp;
    QImage source;
};

// Draws of `image` in `rect` under painters whose pixels no straight write into the device
// follows: dimmed, turned, clipped at a fraction of a pixel or to a rounded shape, composed
// otherwise, or of an image of another format.
inline std::vector<DrawLeftToQt> paintersLeftToQt(const QRectF& rect, const QImage& image) {
    return {
        {"dimmed", rect, [](QPainter& p) { p.setOpacity(0.4); }, image},
        {"rotated", rect, [](QPainter& p) { p.rotate(10); }, image},
        {"clipped at a fraction of a pixel", rect,
         [rect](QPainter& p) { p.setClipRect(QRectF(rect.left() - 0.5, 0, rect.width() - 10, 60)); }, image},
        {"clipped to a rounded shape", rect,
         [rect](QPainter& p) {
             QPainterPath rounded;
             rounded.addRoundedRect(rect.adjusted(-1, -1, 1, 1), 12, 12);
             p.setClipPath(rounded);
         },
         image},
        {"another composition", rect, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }, image},
        {"another format", rect, [](QPainter&) {}, image.convertToFormat(QImage::Format_ARGB32)},
    };
}

// Each of `draws` made with `draw` (a draw of ours, answering whether it drew), which must refuse
// it and leave the device untouched.
template <class Draw> void expectLeftToQt(std::span<const DrawLeftToQt> draws, const Draw& draw) {
    const QImage untouched = backdrop(1, QImage::Format_ARGB32_Premultiplied);
    for (const DrawLeftToQt& other : draws) {
        QImage target = untouched;
        QPainter painter(&target);
        other.setUp(painter);
        EXPECT_FALSE(draw(painter, other.rect, other.source)) << other.name;
        painter.end();
        EXPECT_EQ(differingPixels(target, untouched), 0) << other.name;
    }
}

} // namespace zelmar::test_support
