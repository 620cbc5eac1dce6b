/*
 * Draws a two-state button with QPainter and leaves clicks, keys and the checked state to
 * QAbstractButton. Each paint reads the checked, enabled and focus state afresh, so the class
 * keeps no state of its own.
 */
#include "editor/widgets/switch_toggle.h"

#include <QPainter>
#include <QPen>
#include <QSignalBlocker>

namespace zelmar::editor {

namespace {

constexpr qreal kFocusRingWidth = 2;
constexpr int kFocusRingDarkening = 170;

} // namespace

SwitchToggle::SwitchToggle(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
}

QSize SwitchToggle::sizeHint() const {
    return {32, 18};
}

void SwitchToggle::setCheckedQuietly(bool checked) {
    // Blocks every signal of this button, `toggled` included, until the function returns; the
    // checked state itself still changes.
    const QSignalBlocker quiet(this);
    setChecked(checked);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette& colors = palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colors.color(group, QPalette::Highlight) : colors.color(group, QPalette::Mid));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob leaves one unit free on each side. At 32 by 18 the track is 31 by 17, so the knob
    // is 15 wide and starts at x 1.5 when off and 15.5 when on.
    const qreal knob = track.height() - 2;
    const qreal x = isChecked() ? track.right() - 1 - knob : track.left() + 1;
    painter.setBrush(colors.color(group, QPalette::Base));
    painter.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
    if (hasFocus()) {
        // The switch takes the focus only from the keyboard; a ring darker than either track shows
        // where the next Space goes.
        painter.setPen(
            QPen(colors.color(QPalette::Active, QPalette::Highlight).darker(kFocusRingDarkening), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so insetting by half its width keeps the ring's outer edge
        // on the track's edge.
        const QRectF ring =
            track.adjusted(kFocusRingWidth / 2, kFocusRingWidth / 2, -kFocusRingWidth / 2, -kFocusRingWidth / 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

} // namespace zelmar::editor
