#include "palette/item_views/icon/running_indicator_dot.h"

#include "support/qt/qt_application.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <optional>

namespace zelmar {
namespace {

// The dot as Qt fills it.
void fillDot(QPainter& painter, QPointF centre, double diameter, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    painter.restore();
}

QColor withAlpha(Qt::GlobalColor base, float alpha) {
    QColor color(base);
    color.setAlphaF(alpha);
    return color;
}

// Each case draws a row of dots at fractions of a pixel of their own, then a row at one shared
// fraction (laid from the kept disc), and must give Qt's pixels of filling each where it falls:
// at both display scales, under a translated painter, pixel-aligned and fractional clips, a repaint
// region of several rectangles and an opacity (both filled by Qt).
TEST(RunningIndicatorDot, HasThePixelsOfQtsFillWhereverItFalls) {
    test_support::qtApplication();
    struct Case {
        const char* name;
        double deviceScale = 1;
        QPointF translation = {};
        double diameter = 4;
        QColor color = withAlpha(Qt::black, 0.75f);
        std::optional<QRectF> clip = std::nullopt;
        QRegion region = {};
        double opacity = 1;
    };
    const Case cases[] = {
        {"dark, in the foreground"},
        {"light, in the background", 1, QPointF(3.3, 1.45), 4, withAlpha(Qt::white, 0.25f)},
        {"display scale 2", 2, QPointF(0.8, 2.35)},
        {"display scale 2, light", 2, QPointF(1.1, 0.6), 4, withAlpha(Qt::white, 0.75f)},
        {"another diameter", 1, QPointF(0.5, 0.5), 7.3},
        {"a clip of whole pixels cutting dots", 1, QPointF(0.25, 0), 4, withAlpha(Qt::black, 0.75f),
         QRectF(20, 8, 100, 31)},
        {"a clip of fractions", 2, {}, 4, withAlpha(Qt::black, 0.75f), QRectF(20.3, 8.6, 100, 30.1)},
        {"a repaint region",
         1,
         {},
         4,
         withAlpha(Qt::black, 0.25f),
         std::nullopt,
         QRegion(10, 5, 60, 20) + QRegion(90, 22, 70, 30)},
        {"dimmed", 1, {}, 4, withAlpha(Qt::black, 0.75f), std::nullopt, {}, 0.5},
    };
    for (const Case& c : cases) {
        const auto paint = [&](bool ours) {
            QImage target(int(200 * c.deviceScale), int(60 * c.deviceScale), QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(c.deviceScale);
            target.fill(qPremultiply(qRgba(40, 200, 90, 140)));
            if (!c.region.isEmpty()) {
                target.paintEngine()->setSystemClip(c.region);
            }
            QPainter painter(&target);
            painter.setOpacity(c.opacity);
            painter.translate(c.translation);
            if (c.clip) {
                painter.setClipRect(*c.clip);
            }
            for (int i = 0; i < 14; ++i) {
                const QPointF ownFraction(5.2 + 13.37 * i, 10.45 + 0.31 * i);
                const QPointF sharedFraction(5.6 + 13 * i, 40.3);
                for (const QPointF& centre : {ownFraction, sharedFraction}) {
                    if (ours) {
                        drawRunningIndicatorDot(painter, centre, c.diameter, c.color);
                    } else {
                        fillDot(painter, centre, c.diameter, c.color);
                    }
                }
            }
            painter.end();
            return target;
        };
        EXPECT_TRUE(paint(true) == paint(false)) << c.name;
    }
}

} // namespace
} // namespace zelmar
