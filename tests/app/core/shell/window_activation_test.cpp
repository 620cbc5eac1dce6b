// The window activation on injected operations: every call it makes is written to `calls`, and
// its deferred work waits in `deferred` until a test lets the run loop reach its default mode.

#include "app/core/shell/window_activation.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using Window = WindowActivation::Window;
using SceneWindow = WindowActivation::SceneWindow;

// Builds a new object at each call, so two results with the same PID and bundle identifier are
// still different pointers. The frontmost comparison is tested with such a pair.
platform::RunningApplicationRef application(platform::Pid pid, std::string bundleIdentifier) {
    platform::RunningApplication running;
    running.processIdentifier = pid;
    running.bundleIdentifier = std::move(bundleIdentifier);
    return std::make_shared<const platform::RunningApplication>(std::move(running));
}

// Writes through a raw pointer, so the optional has to outlive the task; the tests declare it
// before the task handle. It stays empty until the alert is answered.
Task<void> answering(Task<platform::ModalResponse> alert, std::optional<platform::ModalResponse>* into) {
    *into = co_await std::move(alert);
}

class WindowActivationTest : public ::testing::Test {
protected:
    // The closures read the fixture's members when they are called, not when the environment is
    // built. A test can therefore change the windows, the front application or the active flag
    // after the activation has been constructed, even between a request and its deferred turn.
    WindowActivation::Environment environment() {
        WindowActivation::Environment environment;
        environment.productDisplayName = "Zelmar Vek";
        environment.ownPID = 321;
        environment.windows = [this] { return windows; };
        environment.makeKeyAndOrderFront = [this](const Window& window) {
            calls.push_back("makeKeyAndOrderFront " + std::to_string(window.number));
        };
        environment.orderFrontRegardless = [this](const Window& window) {
            calls.push_back("orderFrontRegardless " + std::to_string(window.number));
        };
        environment.isActive = [this] { return active; };
        // Fixed at true, which is where hiddenBeforeRequest=true in the expected log line comes
        // from.
        environment.isHidden = [] { return true; };
        environment.unhideWithoutActivation = [this] { calls.push_back("unhideWithoutActivation"); };
        environment.activateWithAllWindows = [this] {
            calls.push_back("activateWithAllWindows");
            return allWindowsRequestSent;
        };
        environment.activateIgnoringOtherApps = [this] { calls.push_back("activateIgnoringOtherApps"); };
        environment.frontmostApplication = [this] {
            // Written down although it changes nothing, because the tests check when the front
            // application is looked up: once at the request, and again at the turn if the
            // application is inactive.
            calls.push_back("frontmostApplication");
            return frontmost;
        };
        environment.activateOwnProcess = [this] {
            calls.push_back("activateOwnProcess");
            return ownProcessActivated;
        };
        environment.activationPolicy = [] { return 1L; };
        environment.runModal = [this](const platform::Alert& alert) {
            calls.push_back("runModal " + alert.messageText);
            // Runs while the alert counts as open, after the monitor was installed and before it
            // is removed, so a test can send events through the installed handler.
            if (whileAlertRuns) {
                whileAlertRuns();
            }
            // One past the first button, that is the second button, so that the tests can follow a
            // definite answer back to the caller.
            return platform::kAlertFirstButtonReturn + 1;
        };
        environment.addLocalMouseMonitor =
            [this](platform::PointerInput::LocalHandler handler) -> std::optional<platform::MonitorToken> {
            // Recorded before the refusal, so a failed installation shows as this call with no
            // removeMonitor after it.
            calls.push_back("addLocalMouseMonitor");
            if (!monitorsInstall) {
                return std::nullopt;
            }
            monitor = std::move(handler);
            // An arbitrary token that is easy to find again: its removal is recorded as
            // "removeMonitor 7".
            return 7;
        };
        environment.removeMonitor = [this](platform::MonitorToken token) {
            calls.push_back("removeMonitor " + std::to_string(token));
            monitor = nullptr;
        };
        environment.modalWindow = [this] { return modalWindow; };
        environment.keyWindow = [this] { return keyWindow; };
        environment.performInDefaultMode = [this](std::function<void()> job) { deferred.push_back(std::move(job)); };
        return environment;
    }

    // The run loop reaches its default mode: what waited for it runs, in order.
    void reachDefaultMode() {
        // A job may defer more work, or wake a coroutine that does, so this goes on until nothing
        // is left.
        while (!deferred.empty()) {
            // Takes the whole list out first. A job that defers more work appends to the emptied
            // member and does not invalidate the loop below.
            std::vector<std::function<void()>> jobs = std::exchange(deferred, {});
            for (std::function<void()>& job : jobs) {
                job();
            }
            // Coroutines woken by this batch go on here, before the list is tested for emptiness
            // again.
            executor.runUntilIdle();
        }
    }

    // The timestamp follows from the number, so two calls with the same arguments are the very
    // same press: number 1 always has timestamp 101. Another window or x makes a different press
    // under the same number.
    platform::InputEvent mouseDown(std::int64_t number, platform::WindowNumber window, double x = 10) const {
        platform::InputEvent event;
        event.type = platform::EventType::leftMouseDown;
        event.eventNumber = number;
        event.timestamp = 100 + static_cast<double>(number);
        event.windowNumber = window;
        event.locationInWindow = {x, 20};
        return event;
    }

    ManualExecutor executor;
    LogCapture log;
    std::vector<std::string> calls;
    std::vector<std::function<void()>> deferred;
    std::vector<Window> windows;
    bool active = false;
    bool allWindowsRequestSent = true;
    bool ownProcessActivated = true;
    bool monitorsInstall = true;
    platform::RunningApplicationRef frontmost;
    std::optional<platform::WindowNumber> modalWindow;
    std::optional<platform::WindowNumber> keyWindow;
    platform::PointerInput::LocalHandler monitor;
    std::function<void()> whileAlertRuns;
};

TEST(WindowActivationScenes, ScenesAreKnownByTheirIdentifierElseByTheirTitle) {
    struct Case {
        SceneWindow scene;
        const char* identifier;
        const char* title;
        bool matches;
    };
    // The title still counts when the identifier is a foreign one, as with "other". It has to be
    // equal as a whole: "About Zelmar Vek Dev" is no match. An identifier may have something after
    // it, as in "about-1", but nothing before it, as in "the-about".
    const std::vector<Case> cases{
        {SceneWindow::settings, "ZelmarVekSettings", "", true},
        {SceneWindow::settings, "com_apple_SwiftUI_Settings_window", "Other", true},
        {SceneWindow::settings, "", "Zelmar Vek Settings", true},
        {SceneWindow::settings, "other", "Zelmar Vek Settings", true},
        {SceneWindow::settings, "", "Settings of something else", false},
        {SceneWindow::about, "about", "Anything", true},
        {SceneWindow::about, "about-1", "", true},
        {SceneWindow::about, "", "About Zelmar Vek", true},
        {SceneWindow::about, "", "About Zelmar Vek Dev", false},
        {SceneWindow::about, "the-about", "", false},
        {SceneWindow::settings, "", "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.identifier) + " / " + test.title);
        EXPECT_EQ(
            WindowActivation::matches(test.scene, {1, test.identifier, test.title, true, false, false}, "Zelmar Vek"),
            test.matches);
    }
    for (const SceneWindow scene : {SceneWindow::about, SceneWindow::settings}) {
        EXPECT_EQ(WindowActivation::sceneWindow(WindowActivation::rawValue(scene)), scene);
    }
    // A scene's raw value is not its window identifier: "about" matches a window in the table
    // above, yet names no scene.
    EXPECT_EQ(WindowActivation::sceneWindow("about"), std::nullopt);
}

TEST_F(WindowActivationTest, OfTwoPresentationsBeforeTheirTurnBothOpenAndOnlyTheSecondComesForward) {
    active = true;
    windows = {{1, "about", "About Zelmar Vek", true, false, false},
               {2, "ZelmarVekSettings", "Zelmar Vek Settings", true, false, false}};
    WindowActivation activation(environment(), executor);
    // The request only notes which application is in front. Opening waits for the default mode, so
    // the two requests leave two lookups and nothing else.
    activation.present(SceneWindow::about, [this] { calls.push_back("open About"); });
    activation.present(SceneWindow::settings, [this] { calls.push_back("open Settings"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"frontmostApplication", "frontmostApplication"}))
        << "nothing opens in the turn of the request";
    calls.clear();
    reachDefaultMode();
    // Both closures run in the order of the requests, but window 1 is never ordered front because
    // the second request has replaced the first by then. The application is active, so its process
    // is not activated either.
    EXPECT_EQ(calls, (std::vector<std::string>{"open About", "open Settings", "makeKeyAndOrderFront 2",
                                               "orderFrontRegardless 2"}));
}

TEST_F(WindowActivationTest, AnInactiveApplicationComesForwardOnlyWhileTheUserStaysWhereTheyWere) {
    windows = {{1, "", "Zelmar Vek Settings", true, false, false}};
    const platform::RunningApplicationRef finder = application(50, "com.apple.finder");
    // Holds the application in front at the request and the one at the deferred turn; whether the
    // window comes forward depends on the two being the same.
    struct Case {
        const char* name;
        platform::RunningApplicationRef atRequest;
        platform::RunningApplicationRef atTurn;
        bool ownProcessActivates;
        std::vector<std::string> calls;
        std::vector<std::string> logged;
    };
    // The scene opens in every case, and only bringing it forward depends on the comparison. The
    // first pair is two separate objects with PID 50 and the same bundle identifier, so equality
    // goes by content; two nulls are equal as well. A failed activation request is logged, but the
    // window is still ordered front.
    const std::vector<Case> cases{
        {"the same application in front",
         finder,
         application(50, "com.apple.finder"),
         true,
         {"open", "frontmostApplication", "activateOwnProcess", "makeKeyAndOrderFront 1", "orderFrontRegardless 1"},
         {}},
        {"none in front then and now",
         nullptr,
         nullptr,
         true,
         {"open", "frontmostApplication", "activateOwnProcess", "makeKeyAndOrderFront 1", "orderFrontRegardless 1"},
         {}},
        {"the user went on to another application",
         finder,
         application(60, "com.example.Notes"),
         true,
         {"open", "frontmostApplication"},
         {}},
        {"an application came to the front", nullptr, finder, true, {"open", "frontmostApplication"}, {}},
        {"the activation request fails",
         finder,
         finder,
         false,
         {"open", "frontmostApplication", "activateOwnProcess", "makeKeyAndOrderFront 1", "orderFrontRegardless 1"},
         {"Could not send the activation request for Zelmar\u2019s Settings window (PID 321)"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new activation for each case, so no request from the case before has any bearing on
        // this one.
        WindowActivation activation(environment(), executor);
        frontmost = test.atRequest;
        ownProcessActivated = test.ownProcessActivates;
        activation.present(SceneWindow::settings, [this] { calls.push_back("open"); });
        // Changed between the request and its turn, as if the user had switched applications in
        // the meantime.
        frontmost = test.atTurn;
        // Drops the lookup made by the request itself, so the single frontmostApplication in each
        // expectation is the second one, made at the turn.
        calls.clear();
        log.clear();
        reachDefaultMode();
        EXPECT_EQ(calls, test.calls);
        EXPECT_EQ(log.messages("windows"), test.logged);
    }
}

TEST_F(WindowActivationTest, TheWalkTakesTheFirstVisibleNotMiniaturizedMatchingWindow) {
    active = true;
    // The last three fields are visible, miniaturized and key. Window 1 is passed over as
    // miniaturized, 2 as not visible and 3 for its title. Window 4 matches by title and 5 by
    // identifier, and 4 wins because list order counts, not the kind of match.
    windows = {{1, "ZelmarVekSettings", "", true, true, false},
               {2, "ZelmarVekSettings", "", false, false, false},
               {3, "", "Untitled", true, false, false},
               {4, "", "Zelmar Vek Settings", true, false, false},
               {5, "ZelmarVekSettings", "", true, false, false}};
    WindowActivation activation(environment(), executor);
    // An empty closure is accepted: nothing is opened, and an existing window still comes forward.
    activation.present(SceneWindow::settings, {});
    calls.clear();
    reachDefaultMode();
    EXPECT_EQ(calls, (std::vector<std::string>{"makeKeyAndOrderFront 4", "orderFrontRegardless 4"}))
        << "no frontmost comparison and no process activation while active";

    // Leaves windows 1 to 3, none of which qualifies. The same activation sees the shorter list
    // because it asks for the windows again.
    windows.resize(3);
    activation.present(SceneWindow::settings, {});
    calls.clear();
    reachDefaultMode();
    EXPECT_TRUE(calls.empty()) << "no window matches: nothing more happens";
}

TEST_F(WindowActivationTest, ActivatingAllWindowsTakesTheSecondPathAlsoAfterARefusedRequest) {
    WindowActivation activation(environment(), executor);
    frontmost = application(50, "com.apple.finder");
    const Window sheet{6, "sheet", "Alert", true, false, true};
    // The request counts as sent here, so nothing is logged and the front application is not
    // looked up. The second path, activateIgnoringOtherApps, is taken all the same, and the given
    // window is made key last.
    activation.activateAllWindows(sheet);
    EXPECT_EQ(calls, (std::vector<std::string>{"unhideWithoutActivation", "activateWithAllWindows",
                                               "activateIgnoringOtherApps", "makeKeyAndOrderFront 6"}));
    EXPECT_TRUE(log.messages("windows").empty());

    // A refusal adds only the lookup of the front application, which the log line needs, and the
    // line itself. The calls around it stay the same.
    allWindowsRequestSent = false;
    calls.clear();
    activation.activateAllWindows(sheet);
    // With no window to focus, nothing is ordered front, and the log line has -1, none and two
    // false values in its place.
    activation.activateAllWindows();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "unhideWithoutActivation", "activateWithAllWindows", "frontmostApplication",
                         "activateIgnoringOtherApps", "makeKeyAndOrderFront 6", "unhideWithoutActivation",
                         "activateWithAllWindows", "frontmostApplication", "activateIgnoringOtherApps"}));
    // The part that both refusals share. Its values come from the fixture: not active, hidden,
    // policy 1, and the application put in front above.
    const std::string line = "Could not send the request to activate all Zelmar windows. Attempting fallback. "
                             "activeBeforeRequest=false, hiddenBeforeRequest=true, activationPolicy=1, "
                             "frontmostApplication=com.apple.finder, ";
    EXPECT_EQ(log.messages("windows"),
              (std::vector<std::string>{line + "focusWindowNumber=6, focusWindowIdentifier=sheet, "
                                               "focusWindowVisible=true, focusWindowKey=true",
                                        line + "focusWindowNumber=-1, focusWindowIdentifier=none, "
                                               "focusWindowVisible=false, focusWindowKey=false"}));
}

TEST_F(WindowActivationTest, AWindowIsFoundByItsNumberAlone) {
    // Neither window has an identifier or a title, and only the second is visible, so the
    // visibility check proves that the right one was returned.
    windows = {{1, "", "", false, false, false}, {2, "", "", true, false, false}};
    const WindowActivation activation(environment(), executor);
    ASSERT_TRUE(activation.window(2));
    EXPECT_TRUE(activation.window(2)->isVisible);
    EXPECT_FALSE(activation.window(3));
    EXPECT_FALSE(activation.window(0));
}

TEST(ModalMouseDownFilter, OnlyTheVerySameMouseDownOnTheAlertIsDroppedAndOnlyOnce) {
    // Number, time, window and place together make up a press. Repeating the same arguments gives
    // a replay, and changing x alone gives a new press under an old number.
    const auto event = [](platform::EventType type, std::int64_t number, platform::WindowNumber window, double x = 10) {
        platform::InputEvent made;
        made.type = type;
        made.eventNumber = number;
        made.timestamp = 100 + static_cast<double>(number);
        made.windowNumber = window;
        made.locationInWindow = {x, 20};
        return made;
    };
    using Type = platform::EventType;
    // The fields are: application active, number of the modal window, number of the key window.
    // The alert is window 4 and has both roles here.
    const WindowActivation::ModalMouseDownFilter::State modal{true, 4, 4};
    struct Step {
        const char* name;
        platform::InputEvent event;
        WindowActivation::ModalMouseDownFilter::State state;
        bool passes;
    };
    // The steps share one filter, so their order matters. Press 1 passes and its two repeats are
    // dropped; press 2 passes, and passes again at x 30 because the place differs. After the
    // release the same press passes once more, so a release ends the memory. The next three repeat
    // it with one part of the state missing each time, and so pass too.
    const std::vector<Step> steps{
        {"the first press on the alert", event(Type::leftMouseDown, 1, 4), modal, true},
        {"the same press again", event(Type::leftMouseDown, 1, 4), modal, false},
        {"and once more", event(Type::leftMouseDown, 1, 4), modal, false},
        {"a press elsewhere in the application", event(Type::leftMouseDown, 1, 9), modal, true},
        {"a new press on the alert", event(Type::leftMouseDown, 2, 4), modal, true},
        {"the same number at another place", event(Type::leftMouseDown, 2, 4, 30), modal, true},
        {"its release", event(Type::leftMouseUp, 2, 4, 30), modal, true},
        {"a replay after the release is not remembered", event(Type::leftMouseDown, 2, 4, 30), modal, true},
        {"replayed while the application is inactive", event(Type::leftMouseDown, 2, 4, 30), {false, 4, 4}, true},
        {"replayed once the alert is not key", event(Type::leftMouseDown, 2, 4, 30), {true, 4, 9}, true},
        {"replayed without a modal window", event(Type::leftMouseDown, 2, 4, 30), {true, std::nullopt, 4}, true},
        {"an event of no window", event(Type::leftMouseDown, 3, 0), modal, true},
    };
    // Starts with no earlier event, so the first press on the alert is new to it.
    WindowActivation::ModalMouseDownFilter filter(std::nullopt);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The filter hands back the event to let it through and nothing to drop it.
        EXPECT_EQ(filter.filter(step.event, step.state).has_value(), step.passes);
    }
}

TEST_F(WindowActivationTest, AnAlertRunsInALaterTurnInFrontWithTheReplayFilterAndAnswersItsButton) {
    WindowActivation activation(environment(), executor);
    // Window 4 being both modal and key, with the application active, is the state in which the
    // filter drops a replay.
    modalWindow = 4;
    keyWindow = 4;
    active = true;
    std::vector<bool> passed;
    whileAlertRuns = [&] {
        // A failed assertion leaves only this closure, so the alert would still get its answer and
        // the test would go on to its other checks.
        ASSERT_TRUE(monitor);
        for (int delivery = 0; delivery < 2; ++delivery) {
            // Both deliveries carry number 1, timestamp 101 and window 4, so the first passes and
            // the second is taken for a replay.
            passed.push_back(monitor(mouseDown(1, 4)).has_value());
        }
        // The same number on window 9 is not a press on the alert and passes.
        passed.push_back(monitor(mouseDown(1, 9)).has_value());
    };
    platform::Alert alert;
    alert.messageText = "Sure?";
    std::optional<platform::ModalResponse> response;
    const TaskHandle<void> task = spawn(executor, answering(activation.modalAlertRunner()(alert), &response));
    // Takes the coroutine as far as its wait for the default mode; the alert itself needs
    // reachDefaultMode.
    executor.runUntilIdle();
    EXPECT_TRUE(calls.empty()) << "the alert waits for the default mode";
    EXPECT_FALSE(response);

    reachDefaultMode();
    // The monitor has to be in place before runModal, which does not return until the alert is
    // answered, and is taken away right after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"activateIgnoringOtherApps", "addLocalMouseMonitor", "runModal Sure?",
                                               "removeMonitor 7"}));
    EXPECT_EQ(passed, (std::vector<bool>{true, false, true})) << "the replayed press was dropped once";
    EXPECT_EQ(response, platform::kAlertFirstButtonReturn + 1);
    EXPECT_TRUE(log.messages("windows").empty());

    // Without the filter the alert still runs, and says so.
    monitorsInstall = false;
    // The closure asserts that a monitor is installed, which no longer holds from here on.
    whileAlertRuns = nullptr;
    calls.clear();
    // Emptied so that the check below cannot be met by the first alert's answer.
    response.reset();
    const TaskHandle<void> unfiltered = spawn(executor, answering(activation.runModalAlert(alert), &response));
    executor.runUntilIdle();
    reachDefaultMode();
    // No token was given out, so there is nothing to remove afterwards.
    EXPECT_EQ(calls, (std::vector<std::string>{"activateIgnoringOtherApps", "addLocalMouseMonitor", "runModal Sure?"}));
    EXPECT_EQ(response, platform::kAlertFirstButtonReturn + 1);
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Could not install the modal alert mouse-down replay filter"});
}

TEST_F(WindowActivationTest, WorkThatOutlivesTheActivationDoesNothingAndAnAlertItNeverShowedIsAborted) {
    auto activation = std::make_unique<WindowActivation>(environment(), executor);
    // Taken while the activation is alive but called again after its end, so the runner has to
    // cope with its activation being gone.
    const WindowActivation::ModalAlertRunner runner = activation->modalAlertRunner();
    std::optional<platform::ModalResponse> waited;
    std::optional<platform::ModalResponse> late;
    activation->present(SceneWindow::about, [this] { calls.push_back("open About"); });
    const TaskHandle<void> waiting = spawn(executor, answering(runner(platform::Alert{}), &waited));
    // Brings the first alert to its wait, so that it is already pending when the activation goes
    // away.
    executor.runUntilIdle();
    // Two pieces of work are still waiting at this point: the About presentation and the first
    // alert.
    activation.reset();
    const TaskHandle<void> after = spawn(executor, answering(runner(platform::Alert{}), &late));
    // Drops the lookup made by present(), so an empty list below means that About was not opened
    // and no alert was run.
    calls.clear();
    reachDefaultMode();
    EXPECT_TRUE(calls.empty());
    // Both callers get an answer instead of waiting for ever: the alert that was pending when the
    // activation ended and the one asked for afterwards.
    EXPECT_EQ(waited, platform::kModalResponseAbort);
    EXPECT_EQ(late, platform::kModalResponseAbort);
}

} // namespace
} // namespace zelmar::app
