/*
 * Checks which minimized windows of an application are brought back, and what is logged when one
 * cannot be read or the user's consent is not given. The tests minimize real windows of the
 * simulated world, start a restoration and then look at the window states and the log. Nothing
 * moves by itself: the executor has to be run for the tasks, and the clock advanced for the
 * minimizing effects, before a result can be seen.
 */
#include "minimize/tracking/zelmar_vek_application_window_restoration.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/minimized_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Restoration = ZelmarVekApplicationWindowRestoration;

// The walk runs on the manual executor too, so each restoration runs to its end in `finish`.
class WindowRestorationTest : public platform::sim::SimWorldTest {
protected:
    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    Restoration::Environment environment() {
        Restoration::Environment made;
        made.runningApplications = host.runningApplications.get();
        made.accessibility = host.accessibility.get();
        made.mainExecutor = &executor;
        made.walkExecutor = &executor;
        made.ownProcess = 1;
        // Reads `offSpace` at the time of the call, so a test may add windows after the
        // environment is made.
        made.windowHasAssignedSpace = [this](platform::WindowNumber number) -> std::optional<bool> {
            return !offSpace.contains(number);
        };
        // The lambda is no coroutine itself; it hands a copy of `authorization` to one. The task
        // then holds its own value and does not depend on the lambda or the fixture staying alive.
        made.authorize = [this](std::string) { return answer(authorization); };
        return made;
    }

    static Task<Restoration::Authorization> answer(Restoration::Authorization authorization) {
        co_return authorization;
    }

    std::vector<platform::WindowNumber> openMinimized(int count) {
        const std::vector<platform::WindowNumber> numbers =
            test_support::openMinimizedWindows(*world, browser(), count);
        finishEffects();
        return numbers;
    }

    void finishEffects() {
        // The first run lets pending work begin its effects, the clock then passes their whole
        // duration, and the second run carries out what their end sets off. Advancing before the
        // first run would miss effects not yet begun.
        executor.runUntilIdle();
        clock.advance(world->minimizing().effectDuration());
        executor.runUntilIdle();
    }

    RunningApplicationDescriptor descriptor() {
        const platform::RunningApplicationRef record = host.runningApplications->runningApplication(browser());
        RunningApplicationDescriptor made;
        made.id.processIdentifier = browser();
        made.localizedName = "Browser";
        made.launchDate = record->launchDate;
        made.hasLiveProcess = true;
        return made;
    }

    void restoreAll() {
        // Has to live until the task has finished, because a restoration that is destroyed ends
        // its walks.
        Restoration restoration(environment());
        const std::optional<TaskHandle<void>> task = restoration.start(descriptor(), std::nullopt);
        // A failed assertion here leaves only this helper, and the calling test goes on with its
        // own checks.
        ASSERT_TRUE(task);
        executor.runUntilIdle();
        EXPECT_TRUE(task->isFinished());
        finishEffects();
    }

    bool minimized(platform::WindowNumber number) { return world->windows().window(number)->minimized; }

    std::set<platform::WindowNumber> offSpace;
    Restoration::Authorization authorization;
};

TEST_F(WindowRestorationTest, AWindowOnNoSpaceStaysMinimizedAndOneWithoutANumberIsRestoredAnyway) {
    const std::vector<platform::WindowNumber> windows = openMinimized(3);
    offSpace.insert(windows[0]);
    // This window can no longer be matched to a space. It is restored all the same, and accounts
    // for the one line in the log; the window held back by `offSpace` is skipped without a
    // message.
    world->accessibility().removeWindowNumber(windows[1]);
    const LogCapture capture;
    restoreAll();
    EXPECT_TRUE(minimized(windows[0]));
    EXPECT_FALSE(minimized(windows[1]));
    EXPECT_FALSE(minimized(windows[2]));
    const std::vector<std::string> messages = capture.messages("windows");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with("Reading native window identity before restoration failed for Browser, PID " +
                                        std::to_string(browser()) + ", window index "));
    EXPECT_TRUE(messages[0].ends_with(", error 0"));
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser());
}

TEST_F(WindowRestorationTest, ADeclinedOrFailedAuthorizationRestoresNothing) {
    struct Case {
        Restoration::Authorization::Outcome outcome;
        std::vector<std::string> lines;
    };
    const std::vector<platform::WindowNumber> windows = openMinimized(1);
    // Both cases can share one window because neither may restore it. The text "no access" is set
    // for both, but only the failed outcome logs it; a cancelled one is silent.
    for (const Case& each : {Case{Restoration::Authorization::Outcome::cancelled, {}},
                             Case{Restoration::Authorization::Outcome::failed,
                                  {"Could not authorize restoring all windows of Browser, PID " +
                                   std::to_string(browser()) + ": no access"}}}) {
        authorization = {each.outcome, "no access"};
        const LogCapture capture;
        restoreAll();
        EXPECT_TRUE(minimized(windows[0]));
        EXPECT_EQ(capture.messages("windows"), each.lines);
    }
}

// The walk's executor may go with the program around the restoration: once the restoration is
// gone, a walk under way hops there no more and restores nothing more.
TEST_F(WindowRestorationTest, ARestorationThatGoesEndsTheWalksItStarted) {
    const std::vector<platform::WindowNumber> windows = openMinimized(2);
    // Separate from the main executor so the test can halt between the walk's steps, and declared
    // before the restoration so that it outlives it.
    ManualExecutor walk("walk");
    Restoration::Environment made = environment();
    made.walkExecutor = &walk;
    // Held in an optional so that `reset` can destroy it in the middle of the walk.
    std::optional<Restoration> restoration(std::in_place, std::move(made));
    const std::optional<TaskHandle<void>> task = restoration->start(descriptor(), std::nullopt);
    ASSERT_TRUE(task);
    executor.runUntilIdle();
    ASSERT_GT(walk.runUntilIdle(), 0U) << "the walk began";
    restoration.reset();
    // Runs whatever the walk left on the main executor. A walk that carried on would queue its
    // next step on `walk`, which the count below would show.
    executor.runUntilIdle();
    EXPECT_EQ(walk.pendingCount(), 0U);
    // Gives any restore that had begun the time to complete, so that the windows still being
    // minimized proves none was started.
    finishEffects();
    EXPECT_TRUE(minimized(windows[0]));
    EXPECT_TRUE(minimized(windows[1]));
}

TEST_F(WindowRestorationTest, AWindowListThatCannotBeReadIsLoggedWithItsError) {
    openMinimized(1);
    // Puts a string where a list of windows is expected. The read itself then succeeds, which is
    // why the line reports error 0 and the type found has to tell what went wrong.
    world->accessibility().setAttribute({browser(), 0}, "AXWindows", platform::AXValue(std::string("windows")));
    const LogCapture capture;
    restoreAll();
    EXPECT_EQ(capture.messages("windows"),
              (std::vector<std::string>{"Reading windows to restore failed for Browser, PID " +
                                        std::to_string(browser()) + ", error 0, CF type 7"}));
}

} // namespace
} // namespace zelmar
