/*
 * Carries application-level requests out on Qt's global state: activation signals come from its
 * state changes, and window operations walk the current top-level widgets on each call, so no
 * window list is kept here. Termination is handed to `termination_`, together with the delegate
 * set at that moment.
 */
#include "platform/qt/qt_application.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace zelmar::platform::qt {

QtApplication::QtApplication(ActivationPolicy initialPolicy, std::function<void(ActivationPolicy)> onPolicyChanged)
    : onPolicyChanged_(std::move(onPolicyChanged)), policy_(initialPolicy) {
    // The delegate hears of activation before the signal's listeners do.
    stateConnection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState) {
        if (isActive()) {
            if (delegate_) {
                delegate_->didBecomeActive();
            }
            didBecomeActive().emit();
        } else {
            didResignActive().emit();
        }
    });
}

QtApplication::~QtApplication() {
    // The handler captures `this` and was connected without a context object, so Qt would go on
    // calling it after destruction.
    QObject::disconnect(stateConnection_);
}

bool QtApplication::setActivationPolicy(ActivationPolicy policy) {
    // Stored first, so a callback that asks for the policy reads the new one.
    policy_ = policy;
    if (onPolicyChanged_) {
        onPolicyChanged_(policy);
    }
    return true;
}

bool QtApplication::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

namespace {

// A window kept beneath all others (the simulated desktop) is never brought forward.
bool staysBelow(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnBottomHint);
}

} // namespace

void QtApplication::activate(bool) {
    // A panel that takes no focus (a palette, a tooltip) cannot be key: Qt refuses it with a warning.
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
            !staysBelow(*window)) {
            last = window;
        }
    }
    // Null when no window qualifies, such as when all are hidden: nothing is activated then.
    if (last != nullptr) {
        last->raise();
        last->activateWindow();
    }
}

void QtApplication::arrangeInFront() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !staysBelow(*window)) {
            // Each raise goes above the one before, so the list's last eligible window ends on
            // top; unlike in `activate`, windows that take no focus are included.
            window->raise();
        }
    }
}

std::vector<ApplicationWindow> QtApplication::windows() const {
    std::vector<ApplicationWindow> windows;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        windows.push_back(
            {window->objectName().toStdString(), window->windowTitle().toStdString(), window->isVisible()});
    }
    return windows;
}

void QtApplication::terminate() {
    termination_.request(delegate_);
}

void QtApplication::replyToShouldTerminate(bool terminate) {
    termination_.reply(terminate, delegate_);
}

} // namespace zelmar::platform::qt
