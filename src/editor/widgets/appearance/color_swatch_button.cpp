/*
 * Draws and hit-tests a round button. The selected state is plain data set from outside through
 * `setSelected`: a click reports itself but leaves the dot as it was.
 */
#include "editor/widgets/appearance/color_swatch_button.h"

#include "ui/views/disabled_reasons.h"

#include <QPainter>

namespace zelmar::editor {

ColorSwatchButton::ColorSwatchButton(QColor color, const QString& title, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
    setFixedSize(18, 18);
    setAccessibleName(title);
    setText(title);
    ui::setControlHelp(*this, title);
}

void ColorSwatchButton::setSelected(bool selected) {
    if (selected != isSelected_) {
        isSelected_ = selected;
        update();
    }
}

void ColorSwatchButton::setHelpText(const QString& help) {
    ui::setControlHelp(*this, help.isEmpty() ? text() : help);
}

bool ColorSwatchButton::hitButton(const QPoint& position) const {
    // The centre is taken in floating point, (9, 9) for the 18-pixel square; QRect's own integer
    // centre would be (8, 8). A press at (3, 3) gives 36 + 36 = 72 and hits; one at (2, 2) gives
    // 98, over 81, and misses.
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= 9.0 * 9.0;
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()));
    if (isSelected_) {
        painter.setBrush(Qt::white);
        const QPointF center = QRectF(rect()).center();
        painter.drawEllipse(center, 3.0, 3.0);
    }
}

} // namespace zelmar::editor
