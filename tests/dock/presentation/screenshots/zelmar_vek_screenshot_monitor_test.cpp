// The screenshot monitor over a process table the test holds: launchers and their children, the
// capture tool's processes, the shortcut input, application observers and menu intents.

#include "dock/presentation/screenshots/zelmar_vek_screenshot_monitor.h"

#include "platform/apps/process_table.h"
#include "support/foundation/log_contains.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Monitor = ZelmarVekScreenshotMonitor;
using Pid = Monitor::Pid;
namespace ProcessEvent = platform::ProcessEvent;

constexpr std::string_view kTool = Monitor::kCaptureToolPath;

// The processes the monitor sees, and what it holds of them.
struct FakeSystem {
    struct Process {
        std::optional<std::string> path;
        // The default parent is none of the launchers in these tests. A process left with it turns
        // up in no launcher's children and can be found only by the search among all processes.
        Pid parent = 1;
    };
    // Editing this table tells the monitor nothing by itself. It learns of a change through a
    // watch event or by asking through the access.
    std::map<Pid, Process> processes;
    struct HeldWatch {
        std::function<void()> registered;
        std::function<void(std::uint32_t)> event;
    };
    // An entry exists exactly as long as its watch is held, because cancelling erases it.
    // Observers work the same way, so empty maps prove that everything was cancelled.
    std::map<Pid, HeldWatch> watches;
    std::map<Pid, std::function<void(Monitor::ApplicationEvent)>> observers;
    // Empty while no input is held. Calling it stands for one press of the shortcut.
    std::function<void()> shortcut;
    bool inputPermitted = true;
    int inputsMade = 0;
    int systemWideSearches = 0;
    int resets = 0;
    std::vector<Timer> expiries;

    // The callbacks keep this object, the clock and the executor by reference, so all three must
    // outlive the monitor that receives them.
    Monitor::Access access(ManualClock& clock, ManualExecutor& executor) {
        Monitor::Access access;
        // The known paths are ignored. What matters here is the count, by which the tests tell how
        // many fallback scans ran.
        access.captures = [this](const std::map<Pid, std::string>&) {
            ++systemWideSearches;
            std::vector<Pid> found;
            for (const auto& [pid, process] : processes) {
                if (process.path == kTool) {
                    found.push_back(pid);
                }
            }
            return found;
        };
        access.resetDiscovery = [this] { ++resets; };
        access.executable = [this](Pid pid) -> std::optional<std::string> {
            const auto found = processes.find(pid);
            // An unknown pid and a process without a path give the same answer, no value.
            return found == processes.end() ? std::nullopt : found->second.path;
        };
        access.children = [this](Pid pid) {
            std::vector<Pid> children;
            for (const auto& [child, process] : processes) {
                // Direct children only; a grandchild has to be found through its own parent.
                if (process.parent == pid) {
                    children.push_back(child);
                }
            }
            return children;
        };
        access.watch = [this](Pid pid, std::function<void()> registered, std::function<void(std::uint32_t)> event) {
            watches[pid] = {std::move(registered), std::move(event)};
            return [this, pid] { watches.erase(pid); };
        };
        access.isAlive = [this](Pid pid) { return processes.contains(pid); };
        access.inputIsPermitted = [this] { return inputPermitted; };
        access.input = [this](std::function<void()> changed) {
            ++inputsMade;
            shortcut = std::move(changed);
            return [this] { shortcut = nullptr; };
        };
        access.application = [this](Pid pid, std::function<void(Monitor::ApplicationEvent)> changed) {
            observers[pid] = std::move(changed);
            return [this, pid] { observers.erase(pid); };
        };
        access.expireMenuIntent = [this, &clock, &executor](Duration duration, std::function<void()> action) {
            // The shared pointer keeps the timer alive in the returned lambda and lets every copy
            // of that lambda cancel the same timer. When due, the action goes to the executor, so
            // a test must advance the clock and then run the executor.
            auto timer = std::make_shared<Timer>(clock.schedule(clock.now() + duration, executor, std::move(action)));
            return [timer] { timer->cancel(); };
        };
        return access;
    }
};

class ScreenshotMonitorTest : public ::testing::Test {
protected:
    static constexpr Pid kServer = 100;
    static constexpr Pid kCaptureUI = 200;

    void SetUp() override {
        // Both launchers must be in the table before a start, since a pid that is not alive is not
        // taken as a launcher.
        system.processes[kServer] = {"/System/Library/CoreServices/SystemUIServer.app/Contents/MacOS/SystemUIServer"};
        system.processes[kCaptureUI] = {
            "/System/Library/CoreServices/screencaptureui.app/Contents/MacOS/screencaptureui"};
        monitor = Monitor::create(
            system.access(clock, executor), Monitor::supportedApplications(),
            [this](bool concealed) { reports.push_back(concealed); }, executor);
    }

    std::vector<Monitor::RunningApplication> applications() const {
        // at() throws once a launcher has been removed from the table, so this list is for tests
        // in which both are still running.
        return {{kServer, "com.apple.systemuiserver", system.processes.at(kServer).path},
                {kCaptureUI, "com.apple.screencaptureui", system.processes.at(kCaptureUI).path}};
    }

    void startAndRegister(std::vector<Monitor::RunningApplication> running) {
        monitor->start(running);
        registerAll();
    }
    // The process sources report registration for every watch made so far.
    void registerAll() {
        // Reporting a registration can make the monitor find children and watch them too, so one
        // pass may not be enough. A launcher, its child and a grandchild take three rounds; four
        // leave one to spare.
        for (int round = 0; round < 4; ++round) {
            // Works on a copy, because a callback may add or erase watches while the loop is
            // running.
            const auto watches = system.watches;
            for (const auto& [pid, watch] : watches) {
                // Each pid is reported once in a test, even when this helper runs again after a
                // later fork.
                if (registeredPids.insert(pid).second) {
                    watch.registered();
                }
            }
        }
        executor.runUntilIdle();
    }
    void fork(Pid parent, Pid child, std::string path) {
        // The child must be in the table before the event is sent, because the monitor answers a
        // fork by looking up the parent's children. The parent must be watched already, or at()
        // throws.
        system.processes[child] = {std::move(path), parent};
        system.watches.at(parent).event(ProcessEvent::fork);
        registerAll();
    }
    void exit(Pid pid) {
        // The process goes first, so that the monitor finds it dead when the event arrives.
        system.processes.erase(pid);
        // Copied because handling the exit may cancel this watch, which erases the entry and would
        // destroy the function while it runs.
        const auto watch = system.watches.at(pid);
        watch.event(ProcessEvent::exit);
        executor.runUntilIdle();
    }

    ManualClock clock;
    ManualExecutor executor;
    FakeSystem system;
    std::set<Pid> registeredPids;
    std::vector<bool> reports;
    // Declared last so that it is destroyed first, while the system, clock, executor and reports
    // its callbacks use are still there.
    std::shared_ptr<Monitor> monitor;
};

TEST_F(ScreenshotMonitorTest, SupportedApplicationsAreWatchedAndObservedByTheirTable) {
    system.processes[300] = {"/Applications/Other.app/Contents/MacOS/Other"};
    system.processes[301] = {"/x"};
    // Pid 300 is alive but has no identifier, and pid 0 is refused although its identifier is
    // supported. 301 and 302 share an identifier, so only being alive separates them.
    monitor->start({{kServer, "com.apple.systemuiserver", std::nullopt},
                    {kCaptureUI, "COM.APPLE.SCREENCAPTUREUI", std::nullopt},
                    {300, std::nullopt, std::nullopt},
                    {0, "com.apple.screencaptureui", std::nullopt},
                    {301, "pl.maketheweb.cleanshotx", std::nullopt},
                    {302, "pl.maketheweb.cleanshotx", std::nullopt}});
    EXPECT_EQ(monitor->launchers(), (std::set<Pid>{kServer, kCaptureUI, 301})) << "302 is not alive";
    EXPECT_TRUE(monitor->isWatching(kServer));
    EXPECT_FALSE(monitor->isObservingApplication(kServer)) << "the system UI server has no observer";
    EXPECT_TRUE(monitor->isObservingApplication(kCaptureUI)) << "matched in capital letters";
    EXPECT_TRUE(monitor->isObservingApplication(301));
    EXPECT_FALSE(monitor->isWatching(300));
    EXPECT_EQ(system.systemWideSearches, 1) << "the start runs one fallback scan";
}

TEST_F(ScreenshotMonitorTest, ALaunchersCaptureChildConcealsUntilItExitsAndAHelperExitAsksForAScan) {
    startAndRegister(applications());
    // The fork reaches the monitor through the watch on 200. The new child runs the tool, so
    // concealment is reported once; the helper forked next adds no report.
    fork(kCaptureUI, 500, std::string(kTool));
    EXPECT_EQ(monitor->captures(), std::set<Pid>{500});
    EXPECT_EQ(reports, std::vector<bool>{true});

    const int searches = system.systemWideSearches;
    fork(kCaptureUI, 501, "/usr/libexec/helper");
    EXPECT_EQ(reports, std::vector<bool>{true});
    exit(501);
    EXPECT_GT(system.systemWideSearches, searches) << "a helper's exit asks for a fallback scan";

    // Only the system UI server stays in the list. The launcher 200 loses its watch and its
    // observer, while its child 500 keeps a watch of its own, without which the exit below could
    // not be delivered.
    monitor->update({applications().front()});
    EXPECT_TRUE(monitor->isWatching(500)) << "the capture outlives its launcher leaving the list";
    EXPECT_FALSE(monitor->isWatching(kCaptureUI));
    EXPECT_FALSE(monitor->isObservingApplication(kCaptureUI));
    exit(500);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(ScreenshotMonitorTest, AnExecDropsTheListedPathAndAnExecIntoTheToolIsACapture) {
    system.processes[kCaptureUI].path = "/usr/libexec/old";
    startAndRegister({{kCaptureUI, "com.apple.screencaptureui", "/usr/libexec/old"}});
    // The pid stays the same and only its executable changes, as an exec does. The capture is
    // expected before the executor runs, so the event itself must read the new path.
    system.processes[kCaptureUI].path = std::string(kTool);
    system.watches.at(kCaptureUI).event(ProcessEvent::exec);
    EXPECT_EQ(monitor->captures(), std::set<Pid>{kCaptureUI});
    // The list still carries the path from before the exec. Had the monitor gone back to it, 200
    // would no longer count as a capture.
    monitor->update({{kCaptureUI, "com.apple.screencaptureui", "/usr/libexec/old"}});
    executor.runUntilIdle();
    EXPECT_EQ(monitor->captures(), std::set<Pid>{kCaptureUI}) << "the listed path is no longer trusted";
}

TEST_F(ScreenshotMonitorTest, ShortcutsInOneTurnAreServedByOneFallbackScan) {
    startAndRegister(applications());
    ASSERT_TRUE(system.shortcut);
    // No event announces this process and no launcher is its parent, so only the fallback scan can
    // find it.
    system.processes[700] = {std::string(kTool), 1};
    const int searches = system.systemWideSearches;
    for (int press = 0; press < 3; ++press) {
        // Each press asks for a scan, but the executor has not run in between, so the three
        // requests become one scan and the count rises by 1.
        system.shortcut();
    }
    executor.runUntilIdle();
    EXPECT_EQ(system.systemWideSearches, searches + 1);
    EXPECT_EQ(monitor->captures(), std::set<Pid>{700}) << "found among all processes";
    EXPECT_TRUE(monitor->isWatching(700));

    // A scan queued before a stop and a start does nothing: the start ran its own.
    system.shortcut();
    monitor->stop();
    monitor->start(applications());
    // Read after the start has made its own scan and before the executor runs, so a leftover scan
    // from the shortcut would show up as one more.
    const int afterRestart = system.systemWideSearches;
    executor.runUntilIdle();
    EXPECT_EQ(system.systemWideSearches, afterRestart);
}

TEST_F(ScreenshotMonitorTest, AClosedMenuConcealsForItsDurationAndAFoundCaptureOutlastsIt) {
    system.processes[301] = {"/Applications/CleanShot X.app/Contents/MacOS/CleanShot X"};
    startAndRegister({{301, "pl.maketheweb.cleanshotx", std::nullopt}});
    // Looks the observer up on each call, so a menu closing after the observer was dropped would
    // throw instead of passing unnoticed.
    const auto menuClosed = [&] { system.observers.at(301)(Monitor::ApplicationEvent::menuClosed); };
    menuClosed();
    EXPECT_EQ(reports, std::vector<bool>{true}) << "at once";
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    menuClosed();
    // The first intent began at 0 s and would end at 2 s; the second began at 1 s and ends at 3 s.
    // The clock now stands at 2.999 s with the intent still held, and the next millisecond ends
    // it. Both closings together gave a single true.
    clock.advance(std::chrono::milliseconds(1999));
    executor.runUntilIdle();
    EXPECT_TRUE(monitor->hasMenuIntent(301)) << "the second intent runs its own two seconds";
    clock.advance(std::chrono::milliseconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    menuClosed();
    // Appears without an event while the menu intent still conceals. When the two seconds are over
    // it has been found, so no false is reported between the intent and the capture.
    system.processes[800] = {std::string(kTool), 1};
    clock.advance(std::chrono::seconds(2));
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->hasMenuIntent(301));
    EXPECT_EQ(monitor->captures(), std::set<Pid>{800});
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true})) << "the capture keeps the Dock concealed";

    monitor->stop();
    // A stop while concealed must report false, or the receiver would stay concealed with no
    // monitor left to end it.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));
    monitor->stop();
    EXPECT_EQ(reports.size(), 4u) << "stopping an inactive monitor reports nothing";
    EXPECT_TRUE(system.watches.empty());
    EXPECT_TRUE(system.observers.empty());
    EXPECT_GE(system.resets, 1);
}

TEST_F(ScreenshotMonitorTest, WithoutListeningPermissionTheWarningIsLoggedOncePerPeriod) {
    const LogCapture log;
    const auto warnings = [&] {
        const std::vector<std::string> messages = log.messages("dock");
        return std::ranges::count_if(messages, [](const std::string& message) {
            return message.starts_with("Screenshot keyboard observation is unavailable");
        });
    };
    system.inputPermitted = false;
    monitor->start(applications());
    monitor->update(applications());
    // Three passes without permission make one warning, since the monitor remembers that it has
    // already warned.
    monitor->update(applications());
    EXPECT_EQ(warnings(), 1);
    EXPECT_FALSE(monitor->hasInput());
    system.inputPermitted = true;
    // Getting the permission back creates the input and ends the period. That is why losing it
    // again below brings a second warning.
    monitor->update(applications());
    EXPECT_TRUE(monitor->hasInput());
    EXPECT_EQ(system.inputsMade, 1);
    system.inputPermitted = false;
    monitor->update(applications());
    EXPECT_FALSE(system.shortcut) << "the input is dropped";
    EXPECT_EQ(warnings(), 2);
}

} // namespace
} // namespace zelmar
