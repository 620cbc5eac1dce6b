/*
 * Tests launch tracking on time that moves when a test says so. The fixture's hooks give the
 * tracker a wall date, a monotonic clock, a monitoring switch and a published application list,
 * while a manual executor runs its timer tasks. A typical test publishes a launching descriptor,
 * calls trackLaunch with what the system would report, advances time or refreshes, and then checks
 * the returned answer, the published list, the log and the number of pending timers. A launch can
 * end through a refresh, through its timer or through completeLaunch, and the count of time limit
 * lines and of list assignments tells these apart.
 */
#include "running/launch/launch_tracking.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::RunningApplication;

const WallDate kWallStart = WallDate(std::chrono::seconds(1'800'000'000));

// Makes a new object on each call, so two calls with the same PID give two distinct applications.
// The tests of object identity depend on this.
std::shared_ptr<RunningApplication> application(platform::Pid pid, std::optional<WallDate> launchDate) {
    auto made = std::make_shared<RunningApplication>();
    made->processIdentifier = pid;
    made->bundleIdentifier = "com.example.mail";
    made->launchDate = launchDate;
    return made;
}

// The bundle identifier is fixed, so two identities differ just by PID and serial number. The high
// part is 0, which is why identity(42, 7) appears in the log as ASN 0:7. With no low part given,
// the serial number stays unset.
RunningApplicationIdentity identity(platform::Pid pid, std::optional<std::uint32_t> serialLowPart = std::nullopt) {
    RunningApplicationIdentity made;
    made.bundleIdentifier = "com.example.mail";
    made.processIdentifier = pid;
    if (serialLowPart) {
        made.applicationSerialNumber = RunningApplicationSerialNumber{0, *serialLowPart};
    }
    return made;
}

// The co_return after the throw is unreachable but makes this function a coroutine. The exception
// is therefore handed to the task's promise; without that line it would leave the call itself,
// inside the hook.
Task<void> failingSleep() {
    throw std::runtime_error("clock unavailable");
    co_return;
}

class LaunchTrackingTest : public ::testing::Test {
protected:
    // The hooks capture this, so the tracker is built in the constructor body, once every member
    // they read has been initialized.
    LaunchTrackingTest() { tracking = std::make_unique<LaunchTracking>(main, hooks()); }

    // The lambdas read the fixture's members when they are called, so a test can change
    // monitoring, failSleeps or the planned adjustments after the tracker exists.
    LaunchTrackingHooks hooks() {
        LaunchTrackingHooks made;
        made.isMonitoring = [this] { return monitoring; };
        made.wallNow = [this] { return wallNow; };
        made.monotonicNow = [this] { return clock.continuousNow(); };
        made.sleepUntilLaunchDeadline = [this](ContinuousInstant deadline) {
            if (failSleeps) {
                return failingSleep();
            }
            // Each planned adjustment makes one sleep wake early or late, as a clock change would.
            Duration adjustment{};
            // An entry is used up by one sleep, and an empty queue means an exact sleep. With
            // {-5s} and a deadline at 30 seconds, the first sleep wakes at 25 and the next one at
            // 30.
            if (!sleepAdjustments.empty()) {
                adjustment = sleepAdjustments.front();
                sleepAdjustments.pop_front();
            }
            return sleepUntil(clock, deadline + adjustment);
        };
        // The explicit return type keeps this a reference to the fixture's list. A deduced type
        // would return a copy.
        made.applications = [this]() -> const std::vector<RunningApplicationDescriptor>& { return applications; };
        // Counts the rewrites made by the tracker. publish changes the list directly and is not
        // counted, so zero assignments means that the tracker left the list alone.
        made.assignApplications = [this](std::vector<RunningApplicationDescriptor> list) {
            applications = std::move(list);
            ++assignments;
        };
        // The label arrives as a view and is stored as a string, so it stays readable after the
        // call.
        made.logDescriptor = [this](std::string_view label, const RunningApplicationDescriptor& descriptor) {
            loggedDescriptors.emplace_back(label, descriptor);
        };
        return made;
    }

    void publish(const RunningApplicationIdentity& id, bool isLaunching = true) {
        RunningApplicationDescriptor descriptor;
        descriptor.id = id;
        descriptor.localizedName = "Mail";
        descriptor.isLaunching = isLaunching;
        applications.push_back(descriptor);
    }

    // Moves both clocks by the same amount. The wall date follows second, so tasks that run inside
    // clock.advance still read the earlier date.
    void advance(Duration by) {
        clock.advance(by, main);
        wallNow += std::chrono::duration_cast<WallDate::duration>(by);
    }

    bool publishedLaunching(std::size_t index = 0) const { return applications.at(index).isLaunching; }

    // Tells a launch ended by its timer, which logs this line, from one ended by a refresh or a
    // completion, which does not.
    std::size_t timeLimitLines() const {
        const std::vector<std::string> messages = logs.messages();
        return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [](const std::string& line) {
            return line.starts_with("Launch tracking reached its time limit");
        }));
    }

    LogCapture logs;
    ManualExecutor main;
    ManualClock clock;
    WallDate wallNow = kWallStart;
    bool monitoring = true;
    bool failSleeps = false;
    // Added to the requested deadline, so a negative value wakes the sleep early and a positive
    // one late.
    std::deque<Duration> sleepAdjustments;
    std::vector<RunningApplicationDescriptor> applications;
    int assignments = 0;
    std::vector<std::pair<std::string, RunningApplicationDescriptor>> loggedDescriptors;
    // Declared last and so destroyed first, while the clock, the executor and the log capture that
    // it uses still exist.
    std::unique_ptr<LaunchTracking> tracking;
};

TEST_F(LaunchTrackingTest, DeadlineLeavesWhatRemainsOfThirtySecondsAfterTheLaunchDate) {
    struct Case {
        const char* name;
        std::optional<Duration> launchedAgo;
        Duration remaining;
    };
    // The remaining time is clamped at both ends: 45 seconds ago gives 0 rather than -15, and 5
    // seconds in the future gives 30 rather than 35. A missing date grants the full 30 seconds.
    const Case cases[] = {
        {"ten seconds ago", 10s, 20s},         {"forty-five seconds ago", 45s, 0s}, {"just now", 0s, 30s},
        {"no launch date", std::nullopt, 30s}, {"in the future", -5s, 30s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<WallDate> date;
        if (c.launchedAgo) {
            date = wallNow - std::chrono::duration_cast<WallDate::duration>(*c.launchedAgo);
        }
        EXPECT_EQ(tracking->launchDeadline(date), clock.continuousNow() + c.remaining);
    }
}

TEST_F(LaunchTrackingTest, TimeLimitEndsTheLaunchAtTheDeadlineAndNotBefore) {
    // A launch that began 10 seconds ago has 20 seconds left, so the two steps below stop one
    // millisecond short of the deadline and then exactly on it.
    const auto mail = application(42, wallNow - 10s);
    publish(identity(42, 7));
    EXPECT_TRUE(tracking->trackLaunch(identity(42, 7), mail, mail->launchDate, true));

    advance(19999ms);
    EXPECT_TRUE(publishedLaunching());
    EXPECT_EQ(assignments, 0);

    advance(1ms);
    EXPECT_FALSE(publishedLaunching());
    EXPECT_EQ(assignments, 1);
    // This must be fatal, because the search below dereferences its result and needs at least one
    // matching line.
    ASSERT_EQ(timeLimitLines(), 1u);
    const std::vector<std::string> messages = logs.messages();
    const auto line = std::find_if(messages.begin(), messages.end(),
                                   [](const std::string& m) { return m.starts_with("Launch tracking reached"); });
    // The expected text stops just before the date, so the test does not depend on how dates are
    // formatted.
    EXPECT_NE(line->find("for com.example.mail, PID 42, ASN 0:7, AppKit record true, current PID 42, finished "
                         "launching false, terminated false, launch date "),
              std::string::npos)
        << *line;
    ASSERT_EQ(loggedDescriptors.size(), 1u);
    EXPECT_EQ(loggedDescriptors[0].first, "Application launch completed");
    // The descriptor is logged after its flag has been cleared.
    EXPECT_FALSE(loggedDescriptors[0].second.isLaunching);

    // The ended record answers a refresh with the same object and date at once.
    EXPECT_FALSE(tracking->trackLaunch(identity(42, 7), mail, mail->launchDate, true));
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

TEST_F(LaunchTrackingTest, SleepThatWakesEarlySleepsAgainUntilTheDeadline) {
    // The first sleep wakes at 25 seconds instead of 30. The tracker has to compare the clock with
    // the deadline after waking, or the launch would end five seconds too soon.
    sleepAdjustments = {-5s};
    publish(identity(42));
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));

    advance(25s);
    EXPECT_TRUE(publishedLaunching());
    EXPECT_EQ(timeLimitLines(), 0u);

    advance(5s);
    EXPECT_FALSE(publishedLaunching());
    EXPECT_EQ(timeLimitLines(), 1u);
}

TEST_F(LaunchTrackingTest, RefreshAtTheDeadlineEndsALaunchWhoseSleepRunsLate) {
    // The sleep would wake at 40 seconds, ten after the deadline, so the refresh at 30 seconds
    // finds the launch expired first.
    sleepAdjustments = {10s};
    publish(identity(42));
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));

    advance(29s);
    EXPECT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    advance(1s);
    EXPECT_FALSE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));

    // The refresh ended it; the late timer finds nothing left to do.
    advance(10s);
    EXPECT_EQ(timeLimitLines(), 0u);
    // A refresh reports the end through its return value and does not rewrite the published list
    // itself.
    EXPECT_EQ(assignments, 0);
}

TEST_F(LaunchTrackingTest, LaunchEndsWhenTheApplicationSaysSoOrHasNoProcess) {
    struct Case {
        const char* name;
        bool finished;
        bool terminated;
        bool hasLiveProcess;
        bool withObject;
    };
    const Case cases[] = {
        {"finished launching", true, false, true, true},
        {"terminated", false, true, true, true},
        {"no live process", false, false, false, true},
        {"no object and no live process", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tracker, since the ended record for this identity would otherwise
        // answer false for the next case.
        LaunchTracking fresh(main, hooks());
        const auto mail = application(42, wallNow);
        ASSERT_TRUE(fresh.trackLaunch(identity(42), mail, mail->launchDate, true));
        mail->isFinishedLaunching = c.finished;
        mail->isTerminated = c.terminated;
        const platform::RunningApplicationRef reported = c.withObject ? mail : nullptr;
        EXPECT_FALSE(fresh.trackLaunch(identity(42), reported, mail->launchDate, c.hasLiveProcess));
        // Runs whatever starting and ending the launch left queued before the timers are counted.
        main.runUntilIdle();
        EXPECT_EQ(clock.pendingTimerCount(), 0u);
        // The record outlives the launch and gives up just its task. Keeping it is what lets the
        // tracker answer false later, even when the object's flags go back to false.
        EXPECT_FALSE(fresh.applicationLaunches().at(identity(42))->timeoutTask.has_value());
        // Once ended, it stays ended.
        mail->isFinishedLaunching = false;
        mail->isTerminated = false;
        EXPECT_FALSE(fresh.trackLaunch(identity(42), mail, mail->launchDate, true));
    }
}

TEST_F(LaunchTrackingTest, ObjectWithoutProcessKeepsLaunchingWhileItsProcessIsLive) {
    const auto mail = application(42, wallNow);
    // A null object alone does not end a launch: the live process flag decides here. The last case
    // of the previous test has neither and ends.
    EXPECT_TRUE(tracking->trackLaunch(identity(42), nullptr, mail->launchDate, true));
    EXPECT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
}

TEST_F(LaunchTrackingTest, EarlierLaunchDateBringsTheDeadlineForwardAndTheNewTimerActs) {
    publish(identity(42));
    const auto mail = application(42, std::nullopt);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, std::nullopt, true));

    // The first call had no date and set the deadline at 30 seconds. A date 20 seconds ago leaves
    // 10, which is earlier, so the deadline moves and the timer has to be replaced.
    const std::optional<WallDate> reported = wallNow - 20s;
    mail->launchDate = reported;
    EXPECT_TRUE(tracking->trackLaunch(identity(42), mail, reported, true));
    EXPECT_EQ(tracking->applicationLaunches().at(identity(42))->deadline, clock.continuousNow() + 10s);

    advance(10s);
    EXPECT_FALSE(publishedLaunching());
    // Runs past the 30 seconds of the first timer. A second log line or assignment would show that
    // the replaced timer had still acted.
    advance(30s);
    EXPECT_EQ(timeLimitLines(), 1u);
    EXPECT_EQ(assignments, 1);
}

TEST_F(LaunchTrackingTest, LaterLaunchDateNeverExtendsTheDeadline) {
    const auto mail = application(42, wallNow - 20s);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    // The date 20 seconds ago leaves 10 seconds. The newer date alone would leave 30, yet the
    // earlier deadline wins, while the record still takes over the new date.
    const ContinuousInstant deadline = tracking->applicationLaunches().at(identity(42))->deadline;

    mail->launchDate = wallNow;
    EXPECT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    EXPECT_EQ(tracking->applicationLaunches().at(identity(42))->deadline, deadline);
    EXPECT_EQ(tracking->applicationLaunches().at(identity(42))->launchDate, mail->launchDate);
}

TEST_F(LaunchTrackingTest, NewObjectUnderAnIdentityWithoutSerialNumberStartsANewLaunch) {
    // Sixty seconds ago is beyond the limit, so this launch is over on its first call and leaves
    // an ended record under the identity.
    const auto first = application(42, wallNow - 60s);
    EXPECT_FALSE(tracking->trackLaunch(identity(42), first, first->launchDate, true));

    // With no serial number, a different object is what shows that the same PID now belongs to
    // another launch. Matching on identity alone would return the ended answer of the first one.
    const auto second = application(42, wallNow);
    EXPECT_TRUE(tracking->trackLaunch(identity(42), second, second->launchDate, true));
    EXPECT_EQ(tracking->applicationLaunches().at(identity(42))->application, second);
}

TEST_F(LaunchTrackingTest, LaunchFollowsItsSerialNumberToANewIdentityWithoutMoreTime) {
    const auto mail = application(42, wallNow);
    // The launch is first seen with PID -1 and no object, so the serial number 7 is the link to
    // the later identity.
    ASSERT_TRUE(tracking->trackLaunch(identity(-1, 7), nullptr, mail->launchDate, true));

    advance(20s);
    publish(identity(42, 7));
    EXPECT_TRUE(tracking->trackLaunch(identity(42, 7), mail, mail->launchDate, true));
    EXPECT_FALSE(tracking->applicationLaunches().contains(identity(-1, 7)));

    // 20 and 10 seconds make up the original 30. The timer must complete the launch under its new
    // identity, since that is the one published.
    advance(10s);
    EXPECT_FALSE(publishedLaunching());
    EXPECT_EQ(timeLimitLines(), 1u);
}

TEST_F(LaunchTrackingTest, LaunchFollowsItsObjectWhenAnIdentityLacksASerialNumber) {
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    const std::shared_ptr<ApplicationLaunch> record = tracking->applicationLaunches().at(identity(42));

    EXPECT_TRUE(tracking->trackLaunch(identity(42, 9), mail, mail->launchDate, true));
    // Comparing the pointers proves that the same record moved to the new key, and the size check
    // proves that no copy stayed under the old one.
    EXPECT_EQ(tracking->applicationLaunches().at(identity(42, 9)), record);
    EXPECT_EQ(tracking->applicationLaunches().size(), 1u);
}

TEST_F(LaunchTrackingTest, PruningDropsLaunchesOfIdentitiesNoLongerSeen) {
    const auto mail = application(42, wallNow);
    const auto notes = application(43, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    ASSERT_TRUE(tracking->trackLaunch(identity(43), notes, notes->launchDate, true));
    // The timeout tasks have to run up to their sleep before the clock has timers to count.
    main.runUntilIdle();
    ASSERT_EQ(clock.pendingTimerCount(), 2u);

    // The argument holds the identities still seen; 42 is not among them, so its record and its
    // timer both go.
    tracking->pruneLaunches({identity(43)});
    main.runUntilIdle();
    EXPECT_FALSE(tracking->applicationLaunches().contains(identity(42)));
    EXPECT_TRUE(tracking->applicationLaunches().contains(identity(43)));
    EXPECT_EQ(clock.pendingTimerCount(), 1u);
}

TEST_F(LaunchTrackingTest, TimerChangesNothingWhileTheMonitorIsNotMonitoring) {
    publish(identity(42));
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    // The switch is turned off after the timer was set, so this checks that it is read when the
    // timer fires.
    monitoring = false;
    advance(30s);
    EXPECT_TRUE(publishedLaunching());
    EXPECT_EQ(timeLimitLines(), 0u);
}

TEST_F(LaunchTrackingTest, StoppingCancelsTimersAndKeepsTheRecords) {
    publish(identity(42));
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    // Lets the task reach its sleep, so the cancellation below meets a waiting timer and not just
    // a queued task.
    main.runUntilIdle();
    tracking->cancelTimeoutTasks();
    advance(30s);
    // Cancelling is not completing: the descriptor still says launching after the deadline has
    // passed.
    EXPECT_TRUE(publishedLaunching());
    EXPECT_TRUE(tracking->applicationLaunches().contains(identity(42)));
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

TEST_F(LaunchTrackingTest, DestroyedTrackingLeavesNoTimerBehind) {
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    main.runUntilIdle();
    tracking.reset();
    // Runs anything the destruction left queued, at a point where no tracker exists to resume
    // into.
    main.runUntilIdle();
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
    advance(30s);
    EXPECT_EQ(timeLimitLines(), 0u);
}

TEST_F(LaunchTrackingTest, FailedSleepIsLoggedAndTheLaunchCountsAsComplete) {
    failSleeps = true;
    publish(identity(42));
    const auto mail = application(42, wallNow);
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    // Time does not advance here. A failed sleep leaves nothing to end the launch later, so it is
    // completed at once instead of showing as launching for good.
    main.runUntilIdle();
    const std::vector<std::string> messages = logs.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Failed to wait for launch completion for com.example.mail, PID 42: clock unavailable"),
              messages.end());
    EXPECT_FALSE(publishedLaunching());
}

TEST_F(LaunchTrackingTest, CompletingALaunchThatIsNotPublishedOrNotLaunchingChangesNothing) {
    // Covers both ways of having nothing to do: 42 is not in the list, and 43 is listed but not
    // launching. Neither may assign the list or log a descriptor.
    publish(identity(43), false);
    tracking->completeLaunch(identity(42));
    tracking->completeLaunch(identity(43));
    EXPECT_EQ(assignments, 0);
    EXPECT_TRUE(loggedDescriptors.empty());
}

TEST_F(LaunchTrackingTest, CompletingClearsOnlyTheFirstMatchingDescriptor) {
    publish(identity(41));
    publish(identity(42));
    // The match sits second, so clearing the first entry regardless of identity would fail here.
    // The list is assigned once as a whole.
    tracking->completeLaunch(identity(42));
    EXPECT_TRUE(publishedLaunching(0));
    EXPECT_FALSE(publishedLaunching(1));
    EXPECT_EQ(assignments, 1);
}

TEST_F(LaunchTrackingTest, FinishedLaunchCompletesRecordsWhoseDatesAgree) {
    const auto mail = application(42, wallNow);
    const auto notes = application(43, wallNow);
    publish(identity(42));
    publish(identity(43));
    ASSERT_TRUE(tracking->trackLaunch(identity(42), mail, mail->launchDate, true));
    // Recorded with another launch date than its object now reports.
    ASSERT_TRUE(tracking->trackLaunch(identity(43), notes, wallNow - 1s, true));

    // Both objects report the same finished state, which leaves the dates as the reason for the
    // different outcomes.
    mail->isFinishedLaunching = true;
    notes->isFinishedLaunching = true;
    tracking->finishLaunchesOfApplication(mail);
    tracking->finishLaunchesOfApplication(notes);
    EXPECT_FALSE(tracking->applicationLaunches().at(identity(42))->isLaunching);
    EXPECT_FALSE(publishedLaunching(0));
    EXPECT_TRUE(tracking->applicationLaunches().at(identity(43))->isLaunching);
    EXPECT_TRUE(publishedLaunching(1));
}

} // namespace
} // namespace zelmar
