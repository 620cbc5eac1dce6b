#include "ui/drawing/clipped_draw.h"

#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zelmar::ui {
namespace {

const QRect kDrawn(10, 10, 60, 60);
const QRectF kClip(20, 15, 40, 50);

void clipRounded(QPainter& painter, const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, 12, 12);
    painter.setClipPath(path);
}

// A hold answers only for its own painter's clip of the bounds it found: any other clip, a clip of
// another painter, or one set after the hold ended is looked at as without it.
TEST(ClippedDraw, AHeldShapeServesOnlyTheClipItWasFoundFor) {
    test_support::qtApplication();
    struct Case {
        const char* name;
        // Before the hold, on the held painter.
        std::function<void(QPainter&)> held;
        // After the hold, on the painter drawn with (`other` or the held one).
        std::function<void(QPainter&)> drawn;
        bool onOther;
        std::optional<QRect> expected;
    };
    const auto rect = [](QRectF r) { return [r](QPainter& p) { p.setClipRect(r); }; };
    const auto rounded = [](QRectF r) { return [r](QPainter& p) { clipRounded(p, r); }; };
    const auto nothing = [](QPainter&) {};
    const Case cases[] = {
        {"the held clip", rect(kClip), nothing, false, QRect(20, 15, 40, 50)},
        {"the held clip, scaled", rect(kClip), [](QPainter& p) { p.scale(2, 2); }, false, QRect(20, 15, 40, 50)},
        {"a rounded clip held", rounded(kClip), nothing, false, std::nullopt},
        {"a rounded inner clip", rect(kClip), [](QPainter& p) { clipRounded(p, QRectF(25, 20, 30, 40)); }, false,
         std::nullopt},
        {"an inner clip", rect(kClip), [](QPainter& p) { p.setClipRect(QRectF(25, 20, 30, 40)); }, false,
         QRect(25, 20, 30, 40)},
        {"a rounded clip set on a painter held without one", nothing, rounded(kClip), false, std::nullopt},
        {"another painter's rounded clip of the same bounds", rect(kClip), rounded(kClip), true, std::nullopt},
    };
    for (const Case& c : cases) {
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        QImage other(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        QPainter otherPainter(&other);
        c.held(painter);
        const HeldClipShape hold(painter);
        QPainter& drawing = c.onOther ? otherPainter : painter;
        c.drawn(drawing);
        ASSERT_TRUE(drawing.hasClipping()) << c.name;
        EXPECT_EQ(clippedDraw(drawing, kDrawn).value_or(QRect(-1, -1, 1, 1)), c.expected.value_or(QRect(-1, -1, 1, 1)))
            << c.name;
    }
}

// A hold ended answers nothing: a rounded clip of the bounds it held is its own shape again.
TEST(ClippedDraw, AnEndedHoldAnswersNothing) {
    test_support::qtApplication();
    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setClipRect(kClip);
    {
        const HeldClipShape hold(painter);
        EXPECT_EQ(clippedDraw(painter, kDrawn), QRect(20, 15, 40, 50));
    }
    clipRounded(painter, kClip);
    EXPECT_EQ(clippedDraw(painter, kDrawn), std::nullopt);
}

} // namespace
} // namespace zelmar::ui
