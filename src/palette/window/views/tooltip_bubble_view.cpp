/*
 * Lays out and paints a tooltip bubble: surface, stroke and shadow through `drawBubble`, then the
 * text on top. `paintEvent` gathers the view's current bubble, appearance and scale and passes
 * them to the static `paintBubble`, which reads no view state and so also serves callers that have
 * no view. The layout is made anew on every paint, so nothing here can go stale when the bubble
 * changes.
 */
#include "palette/window/views/tooltip_bubble_view.h"

#include "palette/window/views/bubble_path.h"

#include "ui/text/text_layout.h"

#include "foundation/observation/observe.h"
#include "foundation/text/utf.h"

#include <QPainter>

namespace zelmar::views {

namespace {

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity));
}

QColor grey(double level, double opacity) {
    const auto value = static_cast<float>(level);
    return QColor::fromRgbF(value, value, value, static_cast<float>(opacity));
}

// `colors` fills this by position, and the fields share one type: reordering them compiles but
// swaps colours.
struct BubbleColors {
    QColor title;
    QColor subtitle;
    QColor flatFill;
    QColor stroke;
    QColor shadow;
};

BubbleColors colors(ui::ColorScheme scheme) {
    if (scheme == ui::ColorScheme::dark) {
        return {white(0.95), white(0.68), grey(0.201, 0.66), white(0.24), black(0.04)};
    }
    return {black(0.85), black(0.55), grey(0.97, 0.78), black(0.12), black(0.08)};
}

QRectF qtRect(const Rect& rect) {
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

// Draws `text` as a single line without wrapping it; the frame supplies both the line's width and
// its height. Text that is not valid UTF-8 is drawn as an empty line.
void drawLine(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const platform::SystemFont& font,
              const std::string& text, const Rect& frame, const QColor& color) {
    ui::WrappedText line;
    line.lines.push_back(ui::TextLine{utf8ToUtf16(text).value_or(std::u16string()), frame.width()});
    line.lineHeight = frame.height();
    painter.setPen(color);
    ui::drawTextLines(painter, line, measurement.qtFont(font), qtRect(frame), Qt::AlignLeft);
}

} // namespace

TooltipBubbleView::TooltipBubbleView(std::shared_ptr<TooltipBubbleHosting> hosting,
                                     const platform::qt::QtTextMeasurement& measurement, Executor& mainExecutor)
    : hosting_(std::move(hosting)), measurement_(measurement) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Both values are read so that a change of either one repaints the view.
    observation_ = observe(
        mainExecutor,
        [this] {
            (void)hosting_->bubble();
            (void)hosting_->appearance();
        },
        [this] { update(); });
}

void TooltipBubbleView::paintBubble(QPainter& painter, const QRectF& bounds, const TooltipBubble& bubble,
                                    ui::ColorScheme scheme, const platform::qt::QtTextMeasurement& measurement,
                                    double displayScale, ui::VisualEffectBackground& material) {
    // The layout is centred in a size, not in a rectangle, so its frames count from zero. The
    // translation below moves them to `bounds`: with bounds at (40, 20), a title frame at (10, 6)
    // is painted at (50, 26).
    const TooltipBubbleLayout layout =
        TooltipBubbleLayout::make(measurement, bubble.title, bubble.subtitle, bubble.arrowEdge, displayScale)
            .centredIn({bounds.width(), bounds.height()});
    const BubbleColors palette = colors(scheme);
    painter.save();
    painter.translate(bounds.topLeft());
    const QPainterPath outline = bubblePath(bubble.shape(), qtRect(layout.shapeRect));
    // The lambda captures locals by reference, which holds because `drawBubble` calls it before
    // returning.
    drawBubble(
        painter, outline,
        [&](QPainter& inside) {
            if (bubble.surfaceStyle == TooltipBubbleSurfaceStyle::visualEffect) {
                material.paint(inside, outline, ui::MaterialContext{scheme, false, std::nullopt, std::nullopt});
            } else {
                inside.fillPath(outline, palette.flatFill);
            }
        },
        palette.stroke, palette.shadow);
    // The text comes after `drawBubble` has restored the painter, so it lies over the surface and
    // is not clipped to the outline.
    drawLine(painter, measurement, TooltipBubbleLayout::kTitleFont, bubble.title, layout.titleFrame, palette.title);
    // The text comes from the bubble and its place from the layout, so both must be present before
    // either is dereferenced.
    if (bubble.subtitle && layout.subtitleFrame) {
        drawLine(painter, measurement, TooltipBubbleLayout::kSubtitleFont, *bubble.subtitle, *layout.subtitleFrame,
                 palette.subtitle);
    }
    painter.restore();
}

void TooltipBubbleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ui::ColorScheme scheme =
        hosting_->appearance() == Appearance::darkAqua ? ui::ColorScheme::dark : ui::ColorScheme::light;
    // The pixel ratio is read at each paint, so after a move to a screen of another scale the next
    // paint lays the text out for that one.
    paintBubble(painter, QRectF(rect()), hosting_->bubble(), scheme, measurement_, devicePixelRatioF(), material_);
}

} // namespace zelmar::views
