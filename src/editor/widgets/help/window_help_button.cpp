/*
 * An empty widget that keeps a help button in another part of its window. Construction, a new
 * parent and each showing lead to `moveToWindow`, which builds the button in the window's
 * accessories row, leaves it alone or removes it. The three guarded pointers are set there and
 * reset in `detach`; they turn null by themselves if the window is destroyed first.
 */
#include "editor/widgets/help/window_help_button.h"

#include "editor/widgets/help/help_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>

namespace zelmar::editor {

WindowHelpButton::WindowHelpButton(double topPadding, double rightPadding, std::function<void()> action,
                                   QWidget* parent)
    : QWidget(parent), topPadding_(topPadding), rightPadding_(rightPadding), action_(std::move(action)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    moveToWindow();
}

// The accessory belongs to the window's row, not to this widget, and its button calls back into
// this object, so it has to go first.
WindowHelpButton::~WindowHelpButton() {
    detach();
}

void WindowHelpButton::update(double topPadding, double rightPadding, std::function<void()> action) {
    topPadding_ = topPadding;
    rightPadding_ = rightPadding;
    action_ = std::move(action);
    applyPaddings();
}

bool WindowHelpButton::event(QEvent* event) {
    // Show matters too: when an ancestor moves to another window, this widget's own parent stays
    // the same and no ParentChange arrives here.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        moveToWindow();
    }
    return QWidget::event(event);
}

void WindowHelpButton::moveToWindow() {
    QWidget* window = this->window();
    // A widget without a parent is its own `window()`, which does not count; nor does a window
    // without an accessories row.
    QWidget* accessories = window == this ? nullptr : window->findChild<QWidget*>(kTitleBarAccessoriesName);
    if (!accessories) {
        window = nullptr;
    }
    // The second test rebuilds the button when the same window has deleted its old accessory.
    if (window == attachedWindow_ && (window == nullptr || accessory_)) {
        return;
    }
    detach();
    if (!window) {
        return;
    }
    attachedWindow_ = window;
    accessory_ = new QWidget(accessories);
    accessory_->setObjectName(QStringLiteral("windowHelpButton"));
    auto* layout = new QHBoxLayout(accessory_);
    layout->setSpacing(0);
    button_ = new HelpButton(
        [this] {
            // `action_` is read at the click, so `update` can replace it without rebuilding the
            // button.
            if (action_) {
                action_();
            }
        },
        accessory_);
    layout->addWidget(button_, 0, Qt::AlignTop | Qt::AlignRight);
    if (QLayout* row = accessories->layout()) {
        row->addWidget(accessory_);
    }
    applyPaddings();
    accessory_->show();
}

void WindowHelpButton::applyPaddings() {
    if (!accessory_) {
        return;
    }
    accessory_->layout()->setContentsMargins(0, qRound(topPadding_), qRound(rightPadding_), 0);
    // The margin is part of the fixed width: a right padding of 12 and a 21-pixel button make 33.
    accessory_->setFixedWidth(qRound(rightPadding_) + button_->sizeHint().width());
}

void WindowHelpButton::detach() {
    // A window already gone took its accessories with it.
    if (accessory_) {
        delete accessory_.data();
    }
    accessory_ = nullptr;
    button_ = nullptr;
    attachedWindow_ = nullptr;
}

} // namespace zelmar::editor
