#include "editor/widgets/initial_focus_catcher.h"

#include <QEvent>
#include <QVariant>

namespace zelmar::editor {
namespace {

// The catcher the window takes its initial focus from: the one placed in it last.
constexpr const char* kInitialFocusProperty = "zelmarInitialFocusCatcher";

} // namespace

InitialFocusCatcher::InitialFocusCatcher(QWidget* parent) : QWidget(parent) {
    setFixedSize(0, 0);
    // Out of the Tab chain: the focus it holds at first is handed on by Tab, but Tab never comes
    // back to an invisible stop.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QString());
    attachToWindow();
}

bool InitialFocusCatcher::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        attachToWindow();
    }
    return QWidget::event(event);
}

void InitialFocusCatcher::attachToWindow() {
    QWidget* current = parentWidget() ? window() : nullptr;
    if (current == window_) {
        return;
    }
    if (window_) {
        window_->removeEventFilter(this);
    }
    window_ = current;
    if (window_) {
        window_->setProperty(kInitialFocusProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        window_->installEventFilter(this);
        if (window_->isVisible() && !window_->focusWidget()) {
            setFocus(Qt::OtherFocusReason);
        }
    }
}

bool InitialFocusCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show &&
        window_->property(kInitialFocusProperty).value<QObject*>() == this) {
        // Only the first showing: afterwards the window keeps whatever the user focused.
        window_->removeEventFilter(this);
        setFocus(Qt::OtherFocusReason);
    }
    return false;
}

} // namespace zelmar::editor
