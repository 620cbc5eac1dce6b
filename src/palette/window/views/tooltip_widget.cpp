/*
 * Measures and paints a dark tooltip with a title and an optional subtitle. `sizeFor` is static,
 * so a size can be had before a widget exists; `paintEvent` then stacks the lines in the order
 * `sizeFor` added them up. The two share the padding constants and font functions below, and a
 * change made to only one side would part the measured size from the drawn text.
 */
#include "palette/window/views/tooltip_widget.h"

#include "foundation/observation/observe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zelmar::views {

namespace {

constexpr double kHorizontalPadding = 10;
constexpr double kVerticalPadding = 4;

QFont titleFont() {
    QFont font;
    font.setPointSizeF(12);
    font.setBold(true);
    return font;
}

QFont subtitleFont() {
    QFont font;
    font.setPointSizeF(10);
    return font;
}

} // namespace

TooltipWidget::TooltipWidget(std::shared_ptr<TooltipCanvas> canvas, Executor& mainExecutor)
    : canvas_(std::move(canvas)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    contentObservation_ = observe(
        mainExecutor, [this] { (void)canvas_->content(); }, [this] { update(); });
}

// Takes the wider of the two lines and the sum of their heights, adds the padding on both sides
// and rounds up, so a fraction never makes the bubble smaller than measured. A title 83.4 wide and
// 18.2 high over a subtitle 61 wide and 15.1 high gives 103.4 by 41.3, returned as 104 by 42.
Size TooltipWidget::sizeFor(const TooltipCanvas::Content& content) {
    const QFontMetricsF title(titleFont());
    double width = title.horizontalAdvance(QString::fromStdString(content.title));
    double height = title.height();
    if (content.subtitle) {
        const QFontMetricsF subtitle(subtitleFont());
        width = std::max(width, subtitle.horizontalAdvance(QString::fromStdString(*content.subtitle)));
        height += subtitle.height();
    }
    return {std::ceil(width + 2 * kHorizontalPadding), std::ceil(height + 2 * kVerticalPadding)};
}

void TooltipWidget::paintEvent(QPaintEvent*) {
    const auto& content = canvas_->content();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    bubble.addRoundedRect(bounds, 6, 6);
    painter.fillPath(bubble, QColor(30, 30, 34, 230));
    painter.setPen(Qt::white);
    painter.setFont(titleFont());
    const QFontMetricsF titleMetrics(titleFont());
    QRectF line(kHorizontalPadding, kVerticalPadding, bounds.width() - 2 * kHorizontalPadding, titleMetrics.height());
    painter.drawText(line, Qt::AlignCenter, QString::fromStdString(content.title));
    if (content.subtitle) {
        painter.setFont(subtitleFont());
        painter.setPen(QColor(220, 220, 220));
        // The title's rectangle is reused, moved down by exactly the title's height. No gap lies
        // between the lines, as `sizeFor` counts none.
        line.translate(0, titleMetrics.height());
        line.setHeight(QFontMetricsF(subtitleFont()).height());
        painter.drawText(line, Qt::AlignCenter, QString::fromStdString(*content.subtitle));
    }
}

} // namespace zelmar::views
