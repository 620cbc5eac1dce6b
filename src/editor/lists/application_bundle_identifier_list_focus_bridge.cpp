/*
 * Turns a row's focus request into a posted attempt that climbs the parent chain to the list and
 * focuses it. The request flag outlives hiding, so a request made off screen waits until the show
 * event schedules it. Each attempt is tied to a shared token; dropping the token cancels the
 * attempt without touching the executor's queue.
 */
#include "editor/lists/application_bundle_identifier_list_focus_bridge.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <QAbstractItemView>
#include <QPointer>

namespace zelmar::editor {

ApplicationBundleIdentifierListFocusBridge::ApplicationBundleIdentifierListFocusBridge(Executor& mainExecutor,
                                                                                       QWidget* parent)
    : QWidget(parent), mainExecutor_(mainExecutor) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("applicationListFocusBridge");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Even at zero size the widget gets show and hide events and counts as visible, which
    // scheduling depends on.
    setFixedSize(0, 0);
}

ApplicationBundleIdentifierListFocusBridge::~ApplicationBundleIdentifierListFocusBridge() = default;

// Only a change from off to on schedules; repeating true does not take the focus back after the
// user has moved it.
void ApplicationBundleIdentifierListFocusBridge::setRequestsFocus(bool requestsFocus) {
    const bool requested = requestsFocus_;
    requestsFocus_ = requestsFocus;
    if (!requestsFocus) {
        cancelFocusAttempt();
    } else if (!requested) {
        scheduleFocusAttempt();
    }
}

void ApplicationBundleIdentifierListFocusBridge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (requestsFocus_) {
        scheduleFocusAttempt();
    }
}

void ApplicationBundleIdentifierListFocusBridge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cancelFocusAttempt();
}

void ApplicationBundleIdentifierListFocusBridge::scheduleFocusAttempt() {
    if (!isOnScreen() || pendingAttempt_) {
        return;
    }
    // The closure holds the token weakly. If the bridge hides and shows again before the queue
    // runs, the first closure finds its token expired and only the second makes an attempt.
    pendingAttempt_ = std::make_shared<int>();
    mainExecutor_.post([bridge = QPointer<ApplicationBundleIdentifierListFocusBridge>(this),
                        attempt = std::weak_ptr<int>(pendingAttempt_)] {
        if (!bridge || attempt.expired()) {
            return;
        }
        // Cleared before the attempt, so a request raised by the focus change itself can schedule
        // another.
        bridge->pendingAttempt_.reset();
        bridge->attemptFocus();
    });
}

void ApplicationBundleIdentifierListFocusBridge::attemptFocus() {
    if (!requestsFocus_ || !isOnScreen()) {
        return;
    }
    QAbstractItemView* list = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !list; ancestor = ancestor->parentWidget()) {
        list = qobject_cast<QAbstractItemView*>(ancestor);
    }
    if (!list) {
        Loggers::windows.error("Could not locate the application bundle-identifier list while focusing its selection");
        return;
    }
    if (list->focusPolicy() == Qt::NoFocus) {
        Loggers::windows.error("The application bundle-identifier list does not accept first-responder status");
        return;
    }
    // Asks the window for its focus widget instead of the list for hasFocus, which would be false
    // while the window is inactive.
    if (window()->focusWidget() == list) {
        return;
    }
    list->setFocus(Qt::OtherFocusReason);
    if (window()->focusWidget() != list) {
        Loggers::windows.error("Could not make the application bundle-identifier list the first responder");
    }
}

} // namespace zelmar::editor
