/*
 * Runs a real monitor against a simulated Mac and checks what its refresh passes publish, log and
 * confirm. Three things have to be driven by hand: the executor delivers what the simulated world
 * does, the manual clock lets effects and deadlines pass, and onMonitor waits until the monitor
 * thread has taken what was queued before. A test changes the world, drives these in the needed
 * order and then looks at the lists gathered in published. RefreshPassTest covers reading and
 * tracking applications; WindowCommandsTest builds on it for minimizing, restoring and focusing,
 * whose answers depend on later refreshes.
 */
#include "minimize/tracking/window_monitor_fixture.h"
#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"
#include "minimize/tracking/zelmar_vek_minimization_window_commands.h"

#include "platform/sim/faults.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace zelmar {
namespace {

using Pass = ZelmarVekMinimizationRefreshPass;

class RefreshPassTest : public WindowMonitorTest {
protected:
    void SetUp() override {
        WindowMonitorTest::SetUp();
        // The client's records, taken on the main thread.
        for (const platform::RunningApplicationRef& record : host.runningApplications->runningApplications()) {
            // The map is complete before the monitor exists and is not changed later, so the
            // lookup below can read it without a lock.
            records[record->processIdentifier] = record;
        }
        Monitor::Options made = options();
        made.runningApplication = [this](platform::Pid pid) {
            const auto found = records.find(pid);
            // An unknown PID answers null, where the map's at() would throw inside the monitor.
            return found == records.end() ? nullptr : found->second;
        };
        made.ownProcess = ownProcess;
        monitor = Monitor::create(std::move(made));
    }

    ZelmarVekMinimizationApplication application(platform::Pid pid) {
        // Throws for a PID the client did not list. The launch date taken from the record must be
        // the real one, since it becomes part of the identity of each window published for the
        // application.
        const platform::RunningApplicationRef& record = records.at(pid);
        return {pid, record->launchDate, record->localizedName.value_or("Application"), std::nullopt,
                record->bundleIdentifier};
    }

    platform::WindowNumber open(Rect frame, std::string title, platform::Pid owner = 0) {
        platform::sim::SimWindowOptions made;
        made.frame = frame;
        made.title = std::move(title);
        made.style = platform::sim::SimWindowStyle::standard();
        // Owner 0 stands for the browser, the application most tests work with.
        return world->windows().open(owner != 0 ? owner : browser(), made);
    }

    // Another application the client lists beside the browser.
    platform::Pid otherApplication() const {
        for (const auto& [pid, record] : records) {
            // Takes the first match in PID order and leaves out records without a bundle
            // identifier. The answer is 0 if there is none, so callers assert on it before use.
            if (record->bundleIdentifier && *record->bundleIdentifier != "com.example.Browser" &&
                record->bundleIdentifier->starts_with("com.example.")) {
                return pid;
            }
        }
        return 0;
    }

    // Lets the monitor thread finish what it has, moving the clock on by `step` whenever it waits
    // on an application that does not answer; answers how far the clock moved.
    Duration finishAdvancingWhileWaiting(Duration step) {
        // Shared with the callbacks, so it lives as long as either of them does.
        const auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // Both callbacks fulfil the promise, so the loop below ends whichever of the two the
        // monitor runs.
        monitor->submit([done](Monitor&) { done->set_value(); }, [done] { done->set_value(); });
        Duration moved{};
        const auto isFinished = [&] { return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        while (!isFinished()) {
            // Without a waiter the monitor is working and not waiting, so the clock stays put.
            // Moving it here would charge time to the pass that it never spent waiting.
            if (world->clockWaits().waiting() == 0) {
                std::this_thread::yield();
                continue;
            }
            // The answer comes in whole steps: with a step of 50 ms a single wait of 120 ms takes
            // three rounds and counts as 150 ms.
            clock.advance(step);
            moved += step;
            // The waiter wakes on its own thread: the clock moves on only once it has gone on (a
            // wait longer than the step keeps waiting, and the next round moves the clock again).
            for (int spin = 0; spin < 100000 && world->clockWaits().waiting() > 0 && !isFinished(); ++spin) {
                std::this_thread::yield();
            }
        }
        return moved;
    }

    bool isPublished(platform::WindowNumber number) {
        const auto lists = publishedSoFar();
        // Only the newest list counts; a window that was in an earlier list and has left since is
        // not published.
        return !lists.empty() && std::any_of(lists.back().begin(), lists.back().end(),
                                             [&](const auto& snapshot) { return snapshot.id.windowID == number; });
    }

    void update(std::vector<ZelmarVekMinimizationApplication> applications) {
        // The list is the full set of applications to track, so one that is left out is removed.
        // Several tests use update({}) for that, to have the next update admit and read the
        // browser afresh.
        EXPECT_TRUE(onMonitor([&](Monitor& running) { Pass(running).updateApplications(applications); }));
    }

    std::vector<std::vector<ZelmarVekMinimizationWindowSnapshot>> publishedSoFar() {
        // Copies under the lock, so a test can walk the lists while the monitor thread may be
        // adding another.
        const std::lock_guard lock(*mutex);
        return published;
    }

    std::map<platform::Pid, platform::RunningApplicationRef> records;
    platform::Pid ownProcess = 0;
};

TEST_F(RefreshPassTest, TheWindowsOfAnAdmittedApplicationArePublishedOnce) {
    const platform::WindowNumber groceries = open(Rect(100, 80, 640, 400), "Groceries");
    const platform::WindowNumber recipes = open(Rect(300, 200, 500, 300), "Recipes");
    world->minimizing().minimize(recipes);
    // The first run lets the minimizing begin, the clock then covers its effect, and the second
    // run completes it. Without all three the window could still be read as not minimized.
    executor.runUntilIdle();
    clock.advance(world->minimizing().effectDuration());
    executor.runUntilIdle();

    update({application(browser())});
    // Repeats the same list on purpose: nothing has changed, so no second list may follow.
    update({application(browser())});
    const auto lists = publishedSoFar();
    ASSERT_EQ(lists.size(), 1U);
    std::vector<std::tuple<platform::WindowNumber, std::string, bool>> windows;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : lists[0]) {
        windows.emplace_back(snapshot.id.windowID, snapshot.title, snapshot.isMinimized);
        EXPECT_TRUE(snapshot.frame);
        EXPECT_EQ(snapshot.id.processLaunchDate, records.at(browser())->launchDate);
    }
    // Beside the window the scenario opened.
    EXPECT_EQ(windows.size(), 3U);
    for (const auto& expected :
         {std::tuple(groceries, std::string("Groceries"), false), std::tuple(recipes, std::string("Recipes"), true)}) {
        EXPECT_NE(std::find(windows.begin(), windows.end(), expected), windows.end()) << std::get<1>(expected);
    }
    // Published in window-number order.
    EXPECT_TRUE(std::is_sorted(windows.begin(), windows.end()));
}

TEST_F(RefreshPassTest, AnApplicationLeftOutOfTheListIsRemovedWithItsWindows) {
    open(Rect(100, 80, 640, 400), "Groceries");
    update({application(browser())});
    update({});
    const auto lists = publishedSoFar();
    ASSERT_EQ(lists.size(), 2U);
    EXPECT_FALSE(lists[0].empty());
    // Losing the last window publishes an empty list. Without it, the receiver would keep showing
    // windows that are no longer tracked.
    EXPECT_TRUE(lists[1].empty());
}

TEST_F(RefreshPassTest, TheProgramsOwnProcessIsNeverTracked) {
    open(Rect(100, 80, 640, 400), "Groceries");
    // The monitor from SetUp does not treat the browser as its own process. Its thread is stopped
    // and joined before another monitor takes its place.
    monitor->stop();
    monitor->join();
    Monitor::Options made = options();
    made.runningApplication = [this](platform::Pid pid) { return records.at(pid); };
    made.ownProcess = browser();
    monitor = Monitor::create(std::move(made));
    update({application(browser())});
    // The browser was passed to update like any other application, so it is the monitor that turns
    // it away.
    EXPECT_TRUE(onMonitor([](Monitor& running) { EXPECT_TRUE(running.applications().empty()); }));
}

TEST_F(RefreshPassTest, AWindowListThatCannotBeReadIsAMembershipProblem) {
    open(Rect(100, 80, 640, 400), "Groceries");
    struct Case {
        platform::AXError error;
        LogLevel level;
    };
    // An application that cannot complete a call may just be busy and is logged at debug level; a
    // plain failure is logged as an error.
    for (const Case each :
         {Case{platform::kAXErrorCannotComplete, LogLevel::debug}, Case{platform::kAXErrorFailure, LogLevel::error}}) {
        // Removes the browser first, so the second case opens a new problem and does not continue
        // the one from the first case.
        update({});
        const LogCapture capture;
        world->faults()
            .on("Accessibility.copyAttribute", std::to_string(browser()))
            .fail(Error{"AX", each.error, "", "", {}, {}, {}})
            .times(1);
        update({application(browser())});
        const auto entries = capture.entries();
        const auto degraded = std::find_if(entries.begin(), entries.end(), [](const LogEntry& entry) {
            return entry.message.starts_with("Minimized-window Accessibility: degraded, scope=window membership");
        });
        ASSERT_NE(degraded, entries.end());
        EXPECT_EQ(degraded->level, each.level);
        EXPECT_NE(degraded->message.find("causes={AX error " + std::to_string(each.error) +
                                         "}, details=Reading AXWindows, observation timeout 0.05 s"),
                  std::string::npos)
            << degraded->message;
    }
}

TEST_F(RefreshPassTest, AWindowListOfItselfRepeatsAndThousandsOfStrangersPublishesEachRealWindowOnce) {
    const platform::WindowNumber groceries = open(Rect(100, 80, 640, 400), "Groceries");
    // Token 0 gives the application an entry that names no window, and the two equal ones repeat a
    // window that the list already holds.
    std::vector<platform::AXElement> extra{{browser(), 0}, {browser(), groceries}, {browser(), groceries}};
    // Elements that stand for no window of it.
    for (std::uint64_t token = 0; token < 10000; ++token) {
        extra.push_back({browser(), 0x7000'0000ULL + token});
    }
    world->accessibility().setExtraWindows(browser(), std::move(extra));
    update({application(browser())});
    const auto lists = publishedSoFar();
    ASSERT_FALSE(lists.empty());
    // Counts appearances in the newest list, so a window that slipped in twice shows up as 2.
    std::map<platform::WindowNumber, int> published;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : lists.back()) {
        ++published[snapshot.id.windowID];
        EXPECT_EQ(snapshot.id.processIdentifier, browser());
    }
    EXPECT_EQ(published[groceries], 1);
    for (const auto& [number, count] : published) {
        EXPECT_EQ(count, 1) << number;
        EXPECT_NE(number, 0U);
        EXPECT_TRUE(world->windows().window(number)) << "published a window that does not exist: " << number;
    }
    // An empty task that still runs shows that the thread survived the long list.
    EXPECT_TRUE(onMonitor([](Monitor&) {})) << "the monitor thread goes on";
}

TEST_F(RefreshPassTest, AFrameThatIsNotFiniteOrTooSmallIsNoFrameAndAHugeTitleIsKeptAsGiven) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<Point> position;
        std::optional<Size> size;
        bool hasFrame;
    };
    // Each case spoils either the position or the size and leaves the other as opened, so one bad
    // half is enough to lose the whole frame. A width of exactly three points is still too small.
    const Case cases[] = {
        {"a position that is not a number", Point{nan, 10}, std::nullopt, false},
        {"an infinite size", std::nullopt, Size{infinity, 300}, false},
        {"a negative size", std::nullopt, Size{-640, 300}, false},
        {"three points wide", std::nullopt, Size{3, 300}, false},
        // Finite and wider than three points: a frame, however large.
        {"a huge size", std::nullopt, Size{1e300, 1e300}, true},
    };
    const std::string longTitle(10000, 'T');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update({});
        // Windows of earlier cases remain open in the simulated world, so the search below goes by
        // this number and not by the title they share.
        const platform::WindowNumber number = open(Rect(100, 80, 640, 400), longTitle);
        if (c.position) {
            world->accessibility().setAttribute({browser(), number}, "AXPosition", platform::AXValue(*c.position));
        }
        if (c.size) {
            world->accessibility().setAttribute({browser(), number}, "AXSize", platform::AXValue(*c.size));
        }
        update({application(browser())});
        const auto lists = publishedSoFar();
        ASSERT_FALSE(lists.empty());
        const auto found = std::find_if(lists.back().begin(), lists.back().end(),
                                        [&](const auto& snapshot) { return snapshot.id.windowID == number; });
        ASSERT_NE(found, lists.back().end());
        // The window is published either way; only its frame is missing.
        EXPECT_EQ(found->frame.has_value(), c.hasFrame);
        // The full 10,000 characters: titles are shortened in log lines, not in what is published.
        EXPECT_EQ(found->title, longTitle);
    }
}

TEST_F(RefreshPassTest, ANewFrontmostApplicationHasEveryApplicationRead) {
    update({application(browser())});
    // Opened after the first pass, so it can appear only if the change of the frontmost
    // application makes the monitor read the list again.
    const platform::WindowNumber groceries = open(Rect(100, 80, 640, 400), "Groceries");
    monitor->frontmostApplicationChanged(browser(), std::string("com.example.Browser"));
    // Queued behind the change, so once this returns the change has been handled.
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    const auto lists = publishedSoFar();
    ASSERT_EQ(lists.size(), 2U);
    EXPECT_TRUE(std::any_of(lists[1].begin(), lists[1].end(),
                            [&](const auto& snapshot) { return snapshot.id.windowID == groceries; }));
    // The recorded tap calls are read under the same mutex as the published lists.
    const std::lock_guard lock(*mutex);
    EXPECT_EQ(tapCalls->frontmost, (std::vector<platform::Pid>{browser()}));
}

TEST_F(RefreshPassTest, AHungApplicationCostsItsTimeOutsKeepsItsWindowsAndLeavesTheOthersTracked) {
    const platform::Pid other = otherApplication();
    ASSERT_NE(other, 0);
    const platform::WindowNumber groceries = open(Rect(100, 80, 640, 400), "Groceries");
    const platform::WindowNumber letter = open(Rect(200, 120, 500, 300), "Letter", other);
    update({application(browser()), application(other)});
    ASSERT_TRUE(isPublished(groceries));
    ASSERT_TRUE(isPublished(letter));

    world->accessibility().setHung(browser(), true);
    // One new window in each application: Recipes cannot be learned while the browser hangs, and
    // Draft shows that the other application is still read.
    const platform::WindowNumber recipes = open(Rect(300, 200, 500, 300), "Recipes");
    const platform::WindowNumber draft = open(Rect(260, 160, 500, 300), "Draft", other);
    executor.runUntilIdle();
    const LogCapture capture;
    monitor->frontmostApplicationChanged(other, records.at(other)->bundleIdentifier);
    // A plain onMonitor would block here, because the monitor thread waits on the manual clock
    // that only this thread moves.
    const Duration waited = finishAdvancingWhileWaiting(std::chrono::milliseconds(50));
    // Each call to it costs its observation time-out; the pass as a whole stays within a second.
    EXPECT_GT(waited, Duration::zero());
    // Bounds the whole pass, so a hung application with many windows must not cost one time-out
    // after another without end.
    EXPECT_LE(waited, std::chrono::seconds(1));
    EXPECT_TRUE(isPublished(draft)) << "the answering application is read";
    EXPECT_TRUE(isPublished(groceries)) << "what is known of the hung one is kept";
    EXPECT_FALSE(isPublished(recipes));
    const std::vector<std::string> lines = capture.messages("windows");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("Minimized-window Accessibility: degraded, scope=window membership") &&
               line.find("PID " + std::to_string(browser())) != std::string::npos;
    }));

    // Once it answers again, the next pass reads it and its problem ends.
    world->accessibility().setHung(browser(), false);
    // Nothing else asks for a new read here, so the recovery has to come from the pass that this
    // change starts.
    monitor->frontmostApplicationChanged(browser(), std::string("com.example.Browser"));
    finishAdvancingWhileWaiting(std::chrono::milliseconds(50));
    EXPECT_TRUE(isPublished(recipes));
    EXPECT_TRUE(isPublished(groceries));
    // Holds the earlier lines as well; the word "recovered" in the prefix is what tells the new
    // one apart.
    const std::vector<std::string> later = capture.messages("windows");
    EXPECT_TRUE(std::any_of(later.begin(), later.end(), [&](const std::string& line) {
        return line.starts_with("Minimized-window Accessibility: recovered, scope=window membership") &&
               line.find("PID " + std::to_string(browser())) != std::string::npos;
    }));
}

class WindowCommandsTest : public RefreshPassTest {
protected:
    // Tracks a new browser window and answers its identity.
    ZelmarVekMinimizedWindowID trackedWindow(platform::WindowNumber number) {
        update({application(browser())});
        const auto lists = publishedSoFar();
        // Takes the identity from the published list instead of building one, since commands are
        // refused unless launch date and generation match what the monitor tracks.
        for (const auto& snapshot : lists.back()) {
            if (snapshot.id.windowID == number) {
                return snapshot.id;
            }
        }
        ADD_FAILURE() << "window " << number << " is not published";
        return {};
    }

    // Lets the monitor thread take what the simulated Mac posted to it, a round of its run loop at a
    // time (each notification's refresh runs one round after it), until `answer` is there; the
    // clock stands still.
    bool answeredWithoutTime(std::future<bool>& answer) {
        for (int round = 0; round < 20; ++round) {
            if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                return true;
            }
            // An empty task is enough to make the monitor thread go one round further.
            EXPECT_TRUE(onMonitor([](Monitor&) {}));
        }
        return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // Asks to minimize the window, once the monitor has taken the command.
    std::future<bool> minimize(const ZelmarVekMinimizedWindowID& id) {
        // Outlives the test body should the answer never come.
        const auto outcome = std::make_shared<std::promise<bool>>();
        std::future<bool> answered = outcome->get_future();
        monitor->setMinimized(true, id, false, [outcome](bool done) { outcome->set_value(done); });
        // Comes back only after the thread has taken the command, so a test may move the clock or
        // close the window right away.
        EXPECT_TRUE(onMonitor([](Monitor&) {}));
        return answered;
    }

    // Lets the simulated Dock finish its effect.
    void finishEffects() {
        // The effect has to begin before the clock moves; time that passes earlier would not count
        // towards it. The last run delivers the end of the effect.
        executor.runUntilIdle();
        clock.advance(world->minimizing().effectDuration());
        executor.runUntilIdle();
    }
};

TEST_F(WindowCommandsTest, AMinimizeCountsOnlyOnceARefreshShowsIt) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    std::promise<bool> outcome;
    std::future<bool> answered = outcome.get_future();
    monitor->setMinimized(true, id, false, [&](bool done) { outcome.set_value(done); });
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    // The command has been taken but not answered: that the application accepted it is no proof
    // that the window is minimized.
    EXPECT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    finishEffects();
    // The effect is already over, so the read made by this time finds the window minimized. If the
    // deadline passed first, the same command would fail.
    clock.advance(ZelmarVekMinimizationWindowCommands::confirmationDeadline);
    EXPECT_TRUE(answered.get());
    EXPECT_TRUE(world->windows().window(number)->minimized);
}

TEST_F(WindowCommandsTest, AMinimizeIsConfirmedByItsWindowsNotificationBeforeTheDeadline) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    std::future<bool> answered = minimize(id);
    finishEffects();
    // No time passes: only the window's notifications lead to the confirming read.
    ASSERT_TRUE(answeredWithoutTime(answered));
    EXPECT_TRUE(answered.get());
}

TEST_F(WindowCommandsTest, AWindowThatMinimizesAfterTheDeadlineFailsTheCommandAndIsPublishedMinimizedWhenItIs) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    // Must be longer than confirmationDeadline, both for the command to fail and for the
    // subtraction further down to stay positive.
    const Duration lag = std::chrono::seconds(1);
    world->minimizing().setBehaviour(browser(), {.lag = lag});
    std::future<bool> answered = minimize(id);
    executor.runUntilIdle();
    clock.advance(ZelmarVekMinimizationWindowCommands::confirmationDeadline);
    EXPECT_FALSE(answered.get());
    EXPECT_FALSE(world->windows().window(number)->minimized);

    // The application gets there after all; its notifications bring the window's state.
    clock.advance(lag - ZelmarVekMinimizationWindowCommands::confirmationDeadline, executor);
    finishEffects();
    ASSERT_TRUE(world->windows().window(number)->minimized);
    const auto publishedMinimized = [&] {
        const auto lists = publishedSoFar();
        return !lists.empty() && std::any_of(lists.back().begin(), lists.back().end(), [&](const auto& snapshot) {
            // Compares the whole identity: the failed command must not have made the monitor
            // forget the window and track it again under a new generation.
            return snapshot.id == id && snapshot.isMinimized;
        });
    };
    for (int round = 0; round < 20 && !publishedMinimized(); ++round) {
        EXPECT_TRUE(onMonitor([](Monitor&) {}));
    }
    EXPECT_TRUE(publishedMinimized());
}

TEST_F(WindowCommandsTest, AClosedWindowLeavesAtOnceAndItsPendingMinimizeFails) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    std::future<bool> answered = minimize(id);
    // Closed before its effect could finish, so the pending command can no longer come true.
    world->windows().close(number);
    executor.runUntilIdle();
    ASSERT_TRUE(answeredWithoutTime(answered));
    // The clock has not moved, so this failure comes from the window's disappearance and not from
    // the deadline.
    EXPECT_FALSE(answered.get());
    // The answer may come a round of the monitor's run loop before the list without the window; the
    // clock stands still meanwhile.
    const auto publishedWithout = [&] {
        const auto lists = publishedSoFar();
        return !lists.empty() && std::none_of(lists.back().begin(), lists.back().end(),
                                              [&](const auto& snapshot) { return snapshot.id == id; });
    };
    for (int round = 0; round < 20 && !publishedWithout(); ++round) {
        EXPECT_TRUE(onMonitor([](Monitor&) {}));
    }
    EXPECT_TRUE(publishedWithout());
}

TEST_F(WindowCommandsTest, ABurstOfNotificationsCostsOneRefresh) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    trackedWindow(number);
    const auto windowListReads = [this] {
        std::size_t count = 0;
        for (const platform::sim::Call& call : world->calls().named("Accessibility.copyAttribute")) {
            // The third argument names the attribute. Only reads of the window list are counted,
            // since one refresh also reads attributes of single windows.
            count += call.arguments.size() == 3 && call.arguments[2] == "AXWindows" ? 1 : 0;
        }
        return count;
    };
    // Taken after the window is tracked, so the reads of that first pass do not count.
    const std::size_t before = windowListReads();
    // Holds the monitor thread while both moves are posted to it.
    std::promise<void> release;
    std::promise<void> holding;
    // The task refers to local promises, which is possible because the test waits for later tasks
    // before it ends.
    monitor->submit(
        [&](Monitor&) {
            holding.set_value();
            release.get_future().wait();
        },
        [] {});
    // Once this returns the thread is held inside the task, so whatever the moves post has to
    // queue up behind it.
    holding.get_future().wait();
    world->windows().setFrame(number, Rect(120, 80, 640, 400));
    world->windows().setFrame(number, Rect(140, 80, 640, 400));
    executor.runUntilIdle();
    release.set_value();
    // Two rounds are needed: the first takes the notifications, and the refresh they ask for runs
    // in the next.
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    EXPECT_EQ(windowListReads() - before, 1U);
    const auto lists = publishedSoFar();
    const auto moved = std::find_if(lists.back().begin(), lists.back().end(),
                                    [&](const auto& snapshot) { return snapshot.id.windowID == number; });
    ASSERT_NE(moved, lists.back().end());
    ASSERT_TRUE(moved->frame);
    // The single read happened after both moves, so it shows the second position, 140, and skips
    // 120.
    EXPECT_EQ(moved->frame->origin.x, 140);
}

TEST_F(WindowCommandsTest, ARegistrationThatCannotCompleteIsRetriedAfterTheBackOff) {
    open(Rect(100, 80, 640, 400), "Groceries");
    const auto registered = [this] {
        std::size_t count = 0;
        for (const platform::sim::Call& call : world->calls().named("Accessibility.addNotification")) {
            // The simulated call records its AX error as text, and "0" is success.
            count += call.result == "0" ? 1 : 0;
        }
        return count;
    };
    world->faults()
        .on("Accessibility.addNotification", std::to_string(browser()))
        .fail(Error{"AX", platform::kAXErrorCannotComplete, "", "", {}, {}, {}})
        .times(1);
    update({application(browser())});
    // The one failure stops the walk at the first name, so the remaining ones are not even tried.
    EXPECT_EQ(registered(), 0U);
    // Long enough for the back-off to run out. The empty task then gives the monitor thread the
    // chance to retry.
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    std::size_t windows = 0;
    EXPECT_TRUE(onMonitor([&](Monitor& running) { windows = running.windows().size(); }));
    // Five notifications for the application and six for each tracked window: with two windows
    // that makes 5 + 12 = 17.
    EXPECT_EQ(registered(), 5 + 6 * windows);
}

TEST_F(WindowCommandsTest, ARestoreThatNeverShowsTimesOut) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    const LogCapture capture;
    std::promise<bool> outcome;
    std::future<bool> answered = outcome.get_future();
    // Restoring a window that is not minimized is accepted and never confirmed by a read.
    world->accessibility().setAttribute({browser(), number}, "AXMinimized", platform::AXValue(true));
    monitor->setMinimized(false, id, true, [&](bool done) { outcome.set_value(done); });
    EXPECT_TRUE(onMonitor([](Monitor&) {}));
    // No read shows this window restored, so only the deadline can end the command.
    clock.advance(ZelmarVekMinimizationWindowCommands::confirmationDeadline);
    EXPECT_FALSE(answered.get());
    const auto messages = capture.messages("windows");
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Minimized-window Accessibility: Native minimized state confirmation timed out for window " +
                            std::to_string(number) + " in PID " + std::to_string(browser())),
              messages.end());
}

TEST_F(WindowCommandsTest, AWindowWhoseIdentityNoLongerHoldsIsRefused) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    ZelmarVekMinimizedWindowID id = trackedWindow(number);
    // Process, number and generation still match. The launch date alone makes the identity stand
    // for another run of the application.
    id.processLaunchDate = std::chrono::system_clock::time_point(std::chrono::seconds(1));
    const LogCapture capture;
    std::promise<bool> minimized;
    std::promise<bool> focused;
    monitor->setMinimized(true, id, false, [&](bool done) { minimized.set_value(done); });
    monitor->focusWindow(id, [&](bool done) { focused.set_value(done); });
    // The clock never moves here: a refusal is answered at once and does not wait for the
    // confirmation deadline.
    EXPECT_FALSE(minimized.get_future().get());
    EXPECT_FALSE(focused.get_future().get());
    const std::string window = std::to_string(number) + " in PID " + std::to_string(browser());
    // Compares the complete list, so both refusals must be logged once, in the order of the
    // commands and with nothing else in this category.
    EXPECT_EQ(capture.messages("windows"),
              (std::vector<std::string>{
                  "Minimized-window Accessibility: Refused minimization operation for invalid window " + window,
                  "Minimized-window Accessibility: Refused focus for invalid or no longer restored window " + window}));
    // The refusal comes before the application is asked, so the window itself stays untouched.
    EXPECT_FALSE(world->windows().window(number)->minimized);
}

TEST_F(WindowCommandsTest, ARestoredWindowIsFocused) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    const ZelmarVekMinimizedWindowID id = trackedWindow(number);
    std::promise<bool> focused;
    // This window was never minimized, and that is enough to count as restored. Focusing is
    // answered without moving the clock.
    monitor->focusWindow(id, [&](bool done) { focused.set_value(done); });
    EXPECT_TRUE(focused.get_future().get());
}

} // namespace
} // namespace zelmar
