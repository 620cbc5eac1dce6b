// The focus bridge of an application list's row: a request takes the keyboard for the list after
// the current update, one attempt at a time, and what stands in the way is logged and changes
// nothing.

#include "editor/lists/application_bundle_identifier_list_focus_bridge.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/qt/qt_application.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmar::editor {
namespace {

// A window holding a field, which has the keyboard first, and a list with one row's bridge.
class FocusBridgeTest : public ::testing::Test {
protected:
    // The layout hands the field and the list to the window as children, so the window owns them
    // and the raw pointers are valid only as long as it lives. The bridge goes under the list's
    // viewport, where widgets of a row live.
    void SetUp() override {
        (void)test_support::qtApplication();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field = new QLineEdit;
        list = new QListWidget;
        layout->addWidget(field);
        layout->addWidget(list);
        bridge = new ApplicationBundleIdentifierListFocusBridge(executor, list->viewport());
        window->show();
        field->setFocus();
        // QWidget::focusWidget names the child that last took focus inside the window, even when
        // the window itself is not active, so the tests do not depend on the desktop giving it the
        // keyboard.
        ASSERT_EQ(window->focusWidget(), field);
    }

    // Declared first and therefore destroyed last, after the window and the bridge that was handed
    // this executor.
    ManualExecutor executor;
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QListWidget* list = nullptr;
    ApplicationBundleIdentifierListFocusBridge* bridge = nullptr;
};

TEST_F(FocusBridgeTest, ARequestFocusesTheListAfterTheCurrentUpdate) {
    LogCapture logs;
    bridge->setRequestsFocus(true);
    EXPECT_EQ(window->focusWidget(), field) << "not while the update runs";
    EXPECT_TRUE(bridge->hasPendingFocusAttempt());
    bridge->setRequestsFocus(true);
    // The manual executor runs nothing until told to, so the queued attempt can be counted before
    // it takes effect.
    EXPECT_EQ(executor.pendingCount(), 1U) << "one attempt at a time";
    executor.runUntilIdle();
    EXPECT_EQ(window->focusWidget(), list);
    EXPECT_FALSE(bridge->hasPendingFocusAttempt());
    EXPECT_TRUE(logs.messages().empty());

    // A request still on is not repeated; the list keeps what the user gives elsewhere.
    field->setFocus();
    // Only a change from off to on schedules an attempt; setting true again while it is already
    // true leaves the field focused.
    bridge->setRequestsFocus(true);
    executor.runUntilIdle();
    EXPECT_EQ(window->focusWidget(), field);
}

TEST_F(FocusBridgeTest, AWithdrawnRequestOrALeftScreenCancelsTheAttempt) {
    // The case that destroys the bridge has to stay last: the loop starts every round by calling
    // the bridge, and the pointer dangles after that case.
    const std::vector<std::pair<const char*, std::function<void()>>> cancellations{
        {"request withdrawn", [&] { bridge->setRequestsFocus(false); }},
        {"off screen", [&] { window->hide(); }},
        {"bridge destroyed", [&] { delete bridge; }},
    };
    for (const auto& [name, cancel] : cancellations) {
        SCOPED_TRACE(name);
        // Switching the request off first makes the later true a new request, and showing the
        // window undoes the case that hid it.
        bridge->setRequestsFocus(false);
        window->show();
        field->setFocus();
        bridge->setRequestsFocus(true);
        ASSERT_TRUE(bridge->hasPendingFocusAttempt());
        cancel();
        // Draining the queue after the cancellation would let a surviving attempt run and move the
        // focus to the list, which the next line would catch.
        executor.runUntilIdle();
        EXPECT_EQ(window->focusWidget(), field);
    }
}

TEST_F(FocusBridgeTest, ComingOnScreenWithARequestSchedulesAnAttempt) {
    window->hide();
    // The request is remembered while the window is hidden, so showing it is enough to schedule
    // the attempt, with no second call.
    bridge->setRequestsFocus(true);
    EXPECT_FALSE(bridge->hasPendingFocusAttempt()) << "nothing to focus off screen";
    window->show();
    EXPECT_TRUE(bridge->hasPendingFocusAttempt());
    executor.runUntilIdle();
    EXPECT_EQ(window->focusWidget(), list);
}

TEST_F(FocusBridgeTest, WhatStandsInTheWayIsLoggedAndLeavesTheFocus) {
    struct Case {
        const char* name;
        // Spoils one condition and returns the bridge that will ask: a new one placed directly
        // under the window, outside the list, or the fixture's own.
        std::function<ApplicationBundleIdentifierListFocusBridge*()> prepare;
        const char* message;
    };
    const std::vector<Case> cases{
        {"no list around the bridge",
         [&] { return new ApplicationBundleIdentifierListFocusBridge(executor, window.get()); },
         "Could not locate the application bundle-identifier list while focusing its selection"},
        {"a list taking no keyboard focus",
         [&] {
             list->setFocusPolicy(Qt::NoFocus);
             return bridge;
         },
         "The application bundle-identifier list does not accept first-responder status"},
        {"a list the window cannot focus",
         [&] {
             // A disabled list still has a focus policy that accepts the keyboard, so it passes
             // the check that stops the case before; the attempt fails only when focus is actually
             // set.
             list->setEnabled(false);
             return bridge;
         },
         "Could not make the application bundle-identifier list the first responder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list, so the policy and the enabled state are restored before the
        // next case spoils one of them.
        list->setFocusPolicy(Qt::StrongFocus);
        list->setEnabled(true);
        ApplicationBundleIdentifierListFocusBridge* requester = c.prepare();
        // Qt keeps a child added to a window that is already visible hidden until it is shown, and
        // a hidden bridge schedules nothing.
        requester->show();
        // A capture per case means the entries compared below hold this case's single error and
        // nothing from earlier rounds.
        LogCapture logs;
        requester->setRequestsFocus(false);
        requester->setRequestsFocus(true);
        executor.runUntilIdle();
        EXPECT_EQ(window->focusWidget(), field);
        EXPECT_EQ(logs.entries(),
                  (std::vector<LogEntry>{{LogLevel::error, "co.orvento.Zelmar", "windows", c.message}}));
    }
}

} // namespace
} // namespace zelmar::editor
