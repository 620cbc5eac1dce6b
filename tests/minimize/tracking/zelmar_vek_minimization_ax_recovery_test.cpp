/*
 * Checks how Accessibility notifications are registered for an application and its windows, and
 * how failed registrations are retried. synchronize sets which windows are wanted, then attempt
 * makes the observer if needed and tries the pending names one by one. Each result decides whether
 * the sweep goes on, backs off, or gives up on a name, a target or the observer. A manual clock
 * supplies the time, so back-off and budget are tested without waiting. The application
 * contributes five names and each window six, which explains the counts expected below.
 */
#include "minimize/tracking/zelmar_vek_minimization_ax_recovery.h"

#include "minimize/tracking/zelmar_vek_minimization_uptime.h"

#include "foundation/async/clocks/manual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using Recovery = ZelmarVekMinimizationAXRecovery;
using Reason = ZelmarVekMinimizationRefreshReason;
using namespace std::chrono_literals;

// Replaces the observer factory and the registration call with lambdas that count, record and
// answer from a table. A test sets answers, observerError or cost, runs a sweep, then reads calls
// and the recovery state.
class RecoveryTest : public ::testing::Test {
protected:
    // The generation comes from ids, so repeated calls for one number give equal identities and
    // find the same registration. Numbers 1 to 3 have random ids prepared; another number would
    // get a default-constructed one.
    ZelmarVekMinimizedWindowID window(std::uint32_t number) { return {42, std::nullopt, number, ids[number]}; }
    std::vector<ZelmarVekMinimizedWindowID> windows(std::initializer_list<std::uint32_t> numbers) {
        std::vector<ZelmarVekMinimizedWindowID> made;
        for (const std::uint32_t number : numbers) {
            made.push_back(window(number));
        }
        return made;
    }

    // Every call is recorded as "<window number or app> <name>"; `answers` overrides the result
    // of one, and `cost` is the time each call takes on the clock.
    std::optional<Recovery::Attempt> sweep(Reason reason) {
        // Returns nothing when the recovery declines to run, for instance during a back-off.
        // Otherwise the factory's result decides whether any names are tried, and each tried name
        // is logged before its answer is looked up.
        return recovery.attempt(
            reason,
            [this] {
                ++observersMade;
                return observerError;
            },
            [this](const Recovery::Target& target, const std::string& name, float) {
                const std::string call = (target.window ? std::to_string(target.window->windowID) : "app") + " " + name;
                calls.push_back(call);
                // Time moves inside the call, so a sweep sees its own duration grow and can reach
                // its budget. It also means now() after a sweep is the time at its end.
                clock.advance(cost);
                const auto answer = answers.find(call);
                // A name without an entry succeeds, so a test lists only the calls that should
                // fail.
                return answer == answers.end() ? platform::kAXErrorSuccess : answer->second;
            },
            clock);
    }
    double now() const { return uptimeSeconds(clock); }

    ManualClock clock;
    Recovery recovery;
    std::map<std::uint32_t, Uuid> ids{{1, Uuid::random()}, {2, Uuid::random()}, {3, Uuid::random()}};
    std::vector<std::string> calls;
    std::map<std::string, platform::AXError> answers;
    platform::AXError observerError = platform::kAXErrorSuccess;
    int observersMade = 0;
    Duration cost = 1ms;
};

// 17 calls are 5 for the application plus 6 for each of two windows. Index 5 therefore starts
// window 2 and index 11 window 1, which shows that the order given to synchronize is kept and not
// sorted by number.
TEST_F(RecoveryTest, FirstSweepMakesTheObserverThenRegistersTheApplicationAndWindowsInOrder) {
    recovery.synchronize(windows({2, 1}), {});
    const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
    ASSERT_TRUE(attempt);
    EXPECT_TRUE(attempt->observerCreated);
    EXPECT_EQ(observersMade, 1);
    ASSERT_EQ(calls.size(), 17u);
    EXPECT_EQ(calls.front(), "app AXWindowCreated");
    EXPECT_EQ(calls[5], "2 AXWindowMiniaturized");
    EXPECT_EQ(calls[11], "1 AXWindowMiniaturized");
    EXPECT_EQ(attempt->subscriptions.size(), 17u);
    EXPECT_EQ(recovery.pendingSubscriptionCount(), 0u);
    // With nothing pending there is no reason to wake up again, so no due time remains.
    EXPECT_FALSE(recovery.nextDueTime());
}

// Three windows need 5 + 18 = 23 calls, or 460 ms at 20 ms each. The sweep must give up by the
// 13th call, at 260 ms, and leave the rest for a scheduled retry.
TEST_F(RecoveryTest, AFirstSweepEndsAtItsBudgetAndLeavesTheRestPending) {
    recovery.synchronize(windows({1, 2, 3}), {});
    cost = 20ms;
    const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
    ASSERT_TRUE(attempt);
    EXPECT_LE(calls.size(), 13u);
    EXPECT_GT(recovery.pendingSubscriptionCount(), 0u);
    EXPECT_TRUE(recovery.blocksFirstAttempts());
    EXPECT_EQ(recovery.pendingRetryAt(), recovery.nextAttemptAt());
}

// A call that cannot complete ends the sweep instead of moving on to the next name. The failed
// name stays pending together with those after it, and names already registered are not repeated.
TEST_F(RecoveryTest, ACallThatCannotCompleteStopsTheSweepAndBacksOff) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXMoved"] = platform::kAXErrorCannotComplete;
    const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
    ASSERT_TRUE(attempt);
    ASSERT_EQ(attempt->failures.size(), 1u);
    EXPECT_EQ(attempt->failures[0].registration.notification, "AXMoved");
    const ZelmarVekMinimizationAXRegistration* registration =
        recovery.registration(Recovery::Target::windowOf(window(1)));
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->pending, (std::vector<std::string>{"AXMoved", "AXResized", "AXTitleChanged"}));
    // The half second counts from the end of the sweep, not its start: nine calls of 1 ms have
    // already moved the clock when now() is read.
    EXPECT_DOUBLE_EQ(recovery.nextAttemptAt(), now() + 0.5);
    EXPECT_TRUE(recovery.blocksFirstAttempts());
    ASSERT_TRUE(recovery.nextDueTime());
    EXPECT_GE(*recovery.nextDueTime(), now() + 0.5);

    // Within the back-off nothing runs; once it is over the retry registers the rest.
    calls.clear();
    // Both reasons are refused during the back-off, so a change in the application cannot cut the
    // wait short.
    EXPECT_FALSE(sweep(Reason::retry));
    EXPECT_FALSE(sweep(Reason::changed));
    clock.advance(500ms);
    answers.clear();
    const std::optional<Recovery::Attempt> retried = sweep(Reason::retry);
    ASSERT_TRUE(retried);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 AXMoved", "1 AXResized", "1 AXTitleChanged"}));
    EXPECT_EQ(recovery.pendingSubscriptionCount(), 0u);
}

// Makes the same name fail in five ways. An unsupported or unimplemented name costs only itself,
// an invalid element or illegal argument ends the work on that window, and disabled access also
// blocks the observer.
TEST_F(RecoveryTest, ErrorsOfOneNameDecideWhatHappensToTheSweep) {
    struct Case {
        platform::AXError error;
        bool laterNamesOfTheTargetTried;
        bool invalidElement;
        bool blocked;
        bool accessLost;
    };
    const std::vector<Case> cases{
        {platform::kAXErrorNotificationUnsupported, true, false, false, false},
        {platform::kAXErrorNotImplemented, true, false, false, false},
        {platform::kAXErrorInvalidUIElement, false, true, false, false},
        {platform::kAXErrorIllegalArgument, false, false, true, false},
        {platform::kAXErrorAPIDisabled, false, false, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.error);
        // A fresh recovery per case is needed because blocked and invalid marks would otherwise
        // carry over into the next one.
        recovery = Recovery();
        calls.clear();
        recovery.synchronize(windows({1}), {});
        answers = {{"1 AXUIElementDestroyed", each.error}};
        const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
        ASSERT_TRUE(attempt);
        // AXUIElementDestroyed comes before AXMoved in a window's names, so seeing AXMoved means
        // the sweep carried on past the failure.
        const bool triedMoved = std::find(calls.begin(), calls.end(), "1 AXMoved") != calls.end();
        EXPECT_EQ(triedMoved, each.laterNamesOfTheTargetTried);
        EXPECT_EQ(recovery.isInvalidElement(Recovery::Target::windowOf(window(1))), each.invalidElement);
        EXPECT_EQ(recovery.isBlocked(Recovery::Target::windowOf(window(1))), each.blocked);
        EXPECT_EQ(attempt->accessLost, each.accessLost);
        EXPECT_EQ(recovery.observerBlocked(), each.accessLost);
    }
}

// The name moves from pending to unsupported, so it no longer counts as work left to do.
TEST_F(RecoveryTest, AnUnsupportedNameIsNotTriedAgain) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXTitleChanged"] = platform::kAXErrorNotificationUnsupported;
    ASSERT_TRUE(sweep(Reason::admission));
    const ZelmarVekMinimizationAXRegistration* registration =
        recovery.registration(Recovery::Target::windowOf(window(1)));
    EXPECT_TRUE(registration->pending.empty());
    EXPECT_TRUE(registration->unsupported.contains("AXTitleChanged"));
    EXPECT_FALSE(recovery.hasPendingRegistrations());
}

// No synchronize is needed here because the application is a target from the start. The already
// registered answer is treated as success, giving five subscriptions and no failure.
TEST_F(RecoveryTest, AnAlreadyRegisteredNameCountsAsASubscription) {
    answers["app AXMainWindowChanged"] = platform::kAXErrorNotificationAlreadyRegistered;
    const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->subscriptions.size(), 5u);
    EXPECT_TRUE(attempt->failures.empty());
}

// Once an element is found invalid, time alone does not bring it back. The answers are cleared
// first, so the empty call list shows that the window was skipped and not that it failed again.
TEST_F(RecoveryTest, AnInvalidElementIsSkippedUntilTheWindowIsObservedAfresh) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXWindowMiniaturized"] = platform::kAXErrorInvalidUIElement;
    ASSERT_TRUE(sweep(Reason::admission));
    answers.clear();
    clock.advance(1s);
    calls.clear();
    sweep(Reason::changed);
    EXPECT_TRUE(calls.empty());
    // The second argument names the windows observed afresh. Listing window 1 there clears its
    // mark, and its names are tried again from the first one.
    recovery.synchronize(windows({1}), {window(1)});
    clock.advance(1s);
    ASSERT_TRUE(sweep(Reason::changed));
    EXPECT_EQ(calls.front(), "1 AXWindowMiniaturized");
}

// Registrations belong to the observer, so losing it undoes those that had succeeded. All 5 + 6 =
// 11 names are pending again, no subscriptions are reported, and the next sweep calls the factory
// a second time.
TEST_F(RecoveryTest, AnInvalidObserverRearmsEveryRegistrationAndIsMadeAgain) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXMoved"] = platform::kAXErrorInvalidUIElementObserver;
    const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
    ASSERT_TRUE(attempt);
    EXPECT_TRUE(attempt->invalidatesObserver);
    EXPECT_FALSE(attempt->observerCreated);
    EXPECT_TRUE(attempt->subscriptions.empty());
    EXPECT_FALSE(recovery.observerReady());
    EXPECT_EQ(recovery.pendingSubscriptionCount(), 11u);
    answers.clear();
    clock.advance(1s);
    ASSERT_TRUE(sweep(Reason::admission));
    EXPECT_EQ(observersMade, 2);
    EXPECT_EQ(recovery.pendingSubscriptionCount(), 0u);
}

// Without an observer no name is tried. A call that could not complete leaves the observer open to
// another try, the other two errors block it, and only disabled access is reported as lost access.
TEST_F(RecoveryTest, ObserverCreationFailures) {
    struct Case {
        platform::AXError error;
        bool blocked;
    };
    for (const Case& each : {Case{platform::kAXErrorCannotComplete, false}, Case{platform::kAXErrorAPIDisabled, true},
                             Case{platform::kAXErrorIllegalArgument, true}}) {
        SCOPED_TRACE(each.error);
        recovery = Recovery();
        calls.clear();
        observerError = each.error;
        const std::optional<Recovery::Attempt> attempt = sweep(Reason::admission);
        ASSERT_TRUE(attempt);
        EXPECT_EQ(attempt->observerError, each.error);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(recovery.observerBlocked(), each.blocked);
        EXPECT_EQ(attempt->accessLost, each.error == platform::kAXErrorAPIDisabled);
    }
}

// The answer is left failing, so the retry after 500 ms fails as well. Even so no due time
// follows, which means one back-off grants one timed retry and not an endless series.
TEST_F(RecoveryTest, AnEarlyRetryDoesNothingAndAConsumedRetryLeavesNoDueTime) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXMoved"] = platform::kAXErrorCannotComplete;
    ASSERT_TRUE(sweep(Reason::admission));
    calls.clear();
    EXPECT_FALSE(sweep(Reason::retry));
    EXPECT_TRUE(calls.empty());
    clock.advance(500ms);
    ASSERT_TRUE(sweep(Reason::retry));
    EXPECT_FALSE(recovery.nextDueTime());
}

// The failed window was the only one with work left. Removing it must also drop its timer and
// registration, while the application stays in the order.
TEST_F(RecoveryTest, OnlyTheApplicationTargetLeftClearsTheTimers) {
    recovery.synchronize(windows({1}), {});
    answers["1 AXMoved"] = platform::kAXErrorCannotComplete;
    ASSERT_TRUE(sweep(Reason::admission));
    ASSERT_TRUE(recovery.nextDueTime());
    recovery.synchronize({}, {});
    EXPECT_FALSE(recovery.nextDueTime());
    EXPECT_EQ(recovery.order(), (std::vector<Recovery::Target>{Recovery::Target::application()}));
    EXPECT_FALSE(recovery.registration(Recovery::Target::windowOf(window(1))));
}

// Starts from a finished sweep, so the retry makes exactly the 6 calls of new window 3 and does
// not repeat the application's 5. The due time equals now() because a first attempt has no
// back-off to wait for.
TEST_F(RecoveryTest, ScheduleRetryAsksForAFirstAttemptOfANewWindowAtOnce) {
    ASSERT_TRUE(sweep(Reason::admission));
    clock.advance(1s);
    recovery.synchronize(windows({3}), {});
    recovery.scheduleRetry(now());
    EXPECT_EQ(recovery.nextDueTime(), now());
    calls.clear();
    ASSERT_TRUE(sweep(Reason::retry));
    EXPECT_EQ(calls.size(), 6u);
}

} // namespace
} // namespace zelmar
