/*
 * Maps real values onto QSlider's integer steps and marks pointer drags with onEditingChanged.
 * Model values enter through setShownValue with signals blocked, while user movement leaves
 * through valueChanged, divided back into units. The editing_ flag is set on press and cleared in
 * endEditing, which release, hiding and disabling all share.
 */
#include "editor/widgets/appearance/appearance_slider.h"

#include "ui/views/disabled_reasons.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <cmath>

namespace zelmar::editor {
namespace {

// Qt's slider holds integers: hundredths of a unit keep the drag continuous.
constexpr double kStepsPerUnit = 100;

} // namespace

AppearanceSlider::AppearanceSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTracking(true);
    setTickPosition(QSlider::NoTicks);
    // One arrow key press moves 100 steps, a whole unit; a page step moves ten units.
    setSingleStep(static_cast<int>(kStepsPerUnit));
    setPageStep(static_cast<int>(kStepsPerUnit) * 10);
    connect(this, &QSlider::valueChanged, this, [this](int steps) {
        if (onValueChanged) {
            onValueChanged(steps / kStepsPerUnit);
        }
    });
    setBounds({0, 1});
}

AppearanceSlider::~AppearanceSlider() {
    // Callbacks may point into the row being torn down; a drag cut off here is ended by the
    // section's own disappearance.
    onEditingChanged = nullptr;
}

// With bounds 0 to 64, 12.34 becomes step 1234 and 80 becomes 8000, held to 6400. NaN and
// infinities give the minimum; they must be caught before the cast, which is undefined for them.
int AppearanceSlider::position(double value) const {
    const double steps = std::round(value * kStepsPerUnit);
    if (!std::isfinite(steps)) {
        return minimum();
    }
    return static_cast<int>(std::clamp(steps, static_cast<double>(minimum()), static_cast<double>(maximum())));
}

// Narrowing the range can make QSlider pull its value in. Signals are blocked so that this isn't
// reported as a user's change. An upper bound below the lower one is raised to it: 8 to 4 gives
// steps 800 to 800.
void AppearanceSlider::setBounds(ClosedRange range) {
    if (range != range_) {
        const QSignalBlocker quiet(this);
        range_ = range;
        setRange(static_cast<int>(std::round(range.lower * kStepsPerUnit)),
                 static_cast<int>(std::round(std::max(range.lower, range.upper) * kStepsPerUnit)));
    }
    ui::setDisabledReason(*this, range.holdsOneValue()
                                     ? std::optional(tr("Only one value is available with the current settings"))
                                     : std::nullopt);
}

// Compares in steps, so a difference too small to move the knob is ignored.
void AppearanceSlider::setShownValue(double value) {
    const int steps = position(value);
    if (steps != QSlider::value()) {
        const QSignalBlocker quiet(this);
        setValue(steps);
    }
}

double AppearanceSlider::shownValue() const {
    return QSlider::value() / kStepsPerUnit;
}

void AppearanceSlider::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    // Editing is reported before the jump below can send a value, so the listener has begun its
    // session by the first change.
    editing_ = true;
    if (onEditingChanged) {
        onEditingChanged(true);
    }
    // A press beside the knob moves it there first, as the platform's slider does, so the drag
    // that follows starts from the pointer.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Half the handle's width is taken off so that the knob centres under the pointer. With a
    // groove of 160 starting at 0 and a handle of 20, a press at 80 gives offset 70 of span 140,
    // the middle of the range. Signals aren't blocked here, so the jump is reported as a value.
    if (!handle.contains(event->position().toPoint())) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int span = groove.width() - handle.width();
        const int offset = event->position().toPoint().x() - groove.x() - handle.width() / 2;
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(offset, 0, std::max(span, 0)),
                                                 std::max(span, 1)));
    }
    QSlider::mousePressEvent(event);
}

// The base class goes first, so any value it still sends arrives before editing ends.
void AppearanceSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        endEditing();
    }
}

void AppearanceSlider::hideEvent(QHideEvent* event) {
    QSlider::hideEvent(event);
    endEditing();
}

// Qt also sends EnabledChange when an enclosing widget is disabled, so switching off a whole group
// mid-drag ends the editing too.
void AppearanceSlider::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        endEditing();
    }
}

void AppearanceSlider::endEditing() {
    if (!editing_) {
        return;
    }
    // Cleared before the callback: if the handler hides or disables the slider, the nested call
    // returns early and false isn't sent twice.
    editing_ = false;
    if (onEditingChanged) {
        onEditingChanged(false);
    }
}

void AppearanceSlider::wheelEvent(QWheelEvent* event) {
    // An ignored event goes on to the parent widget.
    event->ignore();
}

} // namespace zelmar::editor
