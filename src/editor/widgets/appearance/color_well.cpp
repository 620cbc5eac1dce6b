/*
 * Holds one colour and two ways to change it. `setColor` only stores and repaints; a colour
 * accepted in the chooser goes through `pick`, which does the same and then calls the callback.
 */
#include "editor/widgets/appearance/color_well.h"

#include <QColorDialog>
#include <QPainter>

namespace zelmar::editor {

ColorWell::ColorWell(const QString& title, QWidget* parent) : QToolButton(parent) {
    setAccessibleName(title);
    connect(this, &QToolButton::clicked, this, [this] { openChooser(); });
}

void ColorWell::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
    }
}

void ColorWell::pick(const QColor& color) {
    // Stored first, so a callback that reads `color()` gets the new value. The callback runs even
    // when the picked colour equals the old one.
    setColor(color);
    if (onColorPicked) {
        onColorPicked(color);
    }
}

void ColorWell::openChooser() {
    auto* chooser = new QColorDialog(color_, this);
    chooser->setOption(QColorDialog::ShowAlphaChannel);
    // `open()` returns at once, so the chooser outlives this call and deletes itself when closed,
    // or goes with the well, its parent.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QColorDialog::colorSelected, this, [this](const QColor& color) { pick(color); });
    chooser->open();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 4, 4);
    // Over white, so that a colour's opacity shows.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 2, 2);
}

} // namespace zelmar::editor
