#pragma once

// ApplicationBundleIdentifierListFocusBridge: a zero-size, click-through widget kept inside an
// application list for one row, which gives the list the keyboard when its row becomes selected,
// so that the arrow keys move the selection at once.
//
// - A request that turns on (or is on when the bridge comes on screen) schedules one focus attempt
//   on the main executor, after the current update has finished; at most one is pending. Turning
//   the request off or leaving the screen cancels it; a bridge destroyed meanwhile is not touched.
// - The attempt focuses the nearest list around the bridge. What stands in the way is logged at
//   error level on "windows" and leaves the focus where it was: no list around the bridge, a list
//   that takes no keyboard focus, or a window that does not give it the focus.
// Main thread only.

#include "foundation/async/executors/executor.h"

#include <QWidget>

#include <memory>

namespace zelmar::editor {

class ApplicationBundleIdentifierListFocusBridge final : public QWidget {
public:
    ApplicationBundleIdentifierListFocusBridge(Executor& mainExecutor, QWidget* parent);
    ~ApplicationBundleIdentifierListFocusBridge() override;

    void setRequestsFocus(bool requestsFocus);
    bool requestsFocus() const { return requestsFocus_; }
    bool hasPendingFocusAttempt() const { return pendingAttempt_ != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isOnScreen() const { return isVisible(); }
    void scheduleFocusAttempt();
    void cancelFocusAttempt() { pendingAttempt_.reset(); }
    void attemptFocus();

    Executor& mainExecutor_;
    bool requestsFocus_ = false;
    // Alive while an attempt is pending; the posted attempt runs only while it is.
    std::shared_ptr<int> pendingAttempt_;
};

} // namespace zelmar::editor
