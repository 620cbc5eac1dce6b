/*
 * Covers the plain records, meaning their log text, change test and publication order, and the
 * walk of a registration through its pending notifications. registerPending calls the given
 * function once per name with the time that is left, takes finished names off the pending list and
 * answers the failures. The fixture's answering scripts those errors and moves the manual clock on
 * each call, so the time budget runs down without real waiting.
 */
#include "minimize/tracking/zelmar_vek_minimization_ax_registration.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/async/clocks/manual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::AXError;

ZelmarVekMinimizationApplication mail() {
    return {812, std::nullopt, "Mail", std::nullopt, std::string("com.apple.mail")};
}

// The generation is fixed, so identities made here differ only in process and window number unless
// a test edits them.
ZelmarVekMinimizationWindowSnapshot snapshot(platform::Pid pid, std::uint32_t window, bool minimized = true) {
    ZelmarVekMinimizationWindowSnapshot made;
    made.id = {pid, std::nullopt, window, Uuid::fromString("00000000-0000-4000-8000-000000000001").value()};
    made.application = mail();
    made.application.pid = pid;
    made.title = "Inbox";
    made.isMinimized = minimized;
    return made;
}

TEST(ZelmarVekMinimizationRecordsTest, AnApplicationIsDescribedAndComparedByEveryField) {
    EXPECT_EQ(mail().logDescription(), "Mail (bundle com.apple.mail, PID 812)");
    ZelmarVekMinimizationApplication unbundled = mail();
    unbundled.bundleIdentifier.reset();
    EXPECT_EQ(unbundled.logDescription(), "Mail (bundle unavailable, PID 812)");
    // Another application's name and bundle identifier are its own; a log line cuts them.
    ZelmarVekMinimizationApplication verbose = mail();
    verbose.name = std::string(10000, 'M');
    verbose.bundleIdentifier = "com.apple." + std::string(10000, 'm');
    // Name and bundle identifier are cut separately, each after 200 characters. "com.apple." takes
    // 10 of them, which leaves 190 for the letters that follow.
    EXPECT_EQ(verbose.logDescription(),
              std::string(200, 'M') + "… (bundle com.apple." + std::string(190, 'm') + "…, PID 812)");

    ZelmarVekMinimizationApplication launched = mail();
    // Only the launch date differs, so a later process that was given the same PID does not pass
    // for this one.
    launched.launchDate = std::chrono::system_clock::time_point(1000s);
    EXPECT_FALSE(launched == mail());
}

TEST(ZelmarVekMinimizationRecordsTest, OnlyATitleOrFrameOfAWindowThatStaysMinimizedIsAChange) {
    struct Case {
        const char* name;
        ZelmarVekMinimizationWindowSnapshot previous;
        ZelmarVekMinimizationWindowSnapshot next;
        bool changed;
    };
    // Takes the base by value and edits that copy, so the shared base below stays as it is for the
    // other cases.
    const auto with = [](ZelmarVekMinimizationWindowSnapshot base, auto edit) {
        edit(base);
        return base;
    };
    const ZelmarVekMinimizationWindowSnapshot base = snapshot(5, 7);
    // Where "another window" also changes its title, the different identity outweighs a title that
    // would count by itself. A frame that appears where there was none is a change too.
    const std::vector<Case> cases{
        {"a title while not minimized", snapshot(5, 7, false),
         with(snapshot(5, 7, false), [](auto& s) { s.title = "Sent"; }), false},
        {"equal titles, no frames", base, base, false},
        {"one frame only", base, with(base, [](auto& s) { s.frame = Rect(0, 0, 10, 10); }), true},
        {"another title", base, with(base, [](auto& s) { s.title = "Sent"; }), true},
        {"another window", base,
         with(base,
              [](auto& s) {
                  s.id.windowID = 8;
                  s.title = "Sent";
              }),
         false},
        {"the button alone", base, with(base, [](auto& s) { s.buttonFrame = Rect(1, 1, 2, 2); }), false},
    };
    for (const Case& each : cases) {
        // The newer snapshot is the receiver and the older one the argument.
        EXPECT_EQ(each.next.changedWhileMinimized(each.previous), each.changed) << each.name;
    }
}

TEST(ZelmarVekMinimizationRecordsTest, SnapshotsArePublishedByProcessThenWindowNumber) {
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots{snapshot(90, 7), snapshot(12, 5), snapshot(90, 3)};
    sortInPublicationOrder(snapshots);
    std::vector<std::pair<platform::Pid, std::uint32_t>> order;
    for (const auto& each : snapshots) {
        order.emplace_back(each.application.pid, each.id.windowID);
    }
    EXPECT_EQ(order, (std::vector<std::pair<platform::Pid, std::uint32_t>>{{12, 5}, {90, 3}, {90, 7}}));

    ZelmarVekMinimizedWindowID first = snapshot(1, 4).id;
    ZelmarVekMinimizedWindowID second = first;
    // Process and window number are equal, so the generation decides, and the one ending in A0
    // comes after the one ending in 01.
    second.generation = Uuid::fromString("00000000-0000-4000-8000-0000000000A0").value();
    EXPECT_TRUE(windowIdentityPrecedes(first, second));
    EXPECT_FALSE(windowIdentityPrecedes(second, first));
    // Number 3 against 4 now settles the order before the later generation is looked at.
    second.windowID = 3;
    EXPECT_TRUE(windowIdentityPrecedes(second, first));
}

class RegistrationTest : public ::testing::Test {
protected:
    // All three names are pending at the start, and the walk takes them in this order.
    ZelmarVekMinimizationAXRegistration registration{{"AXWindowCreated", "AXUIElementDestroyed", "AXTitleChanged"},
                                                     {},
                                                     {"AXWindowCreated", "AXUIElementDestroyed", "AXTitleChanged"}};
    ManualClock clock;
    std::vector<std::string> attempted;

    // Answers each name's error, taking `cost` of the clock per call.
    ZelmarVekMinimizationAXRegistration::Add answering(std::vector<AXError> errors, Duration cost = 10ms) {
        return [this, errors = std::move(errors), cost](const std::string& name, float) {
            clock.advance(cost);
            // The number of calls so far is the index, so this must come before the push below.
            // One call more than the script has answers throws, which makes the length of the
            // script a limit on attempts.
            const AXError error = errors.at(attempted.size());
            attempted.push_back(name);
            return error;
        };
    }
};

TEST_F(RegistrationTest, NoBudgetAttemptsNothing) {
    // The script is empty, so a single attempt would throw. Zero and negative budgets are treated
    // alike.
    EXPECT_TRUE(registration.registerPending(0, answering({}), clock).empty());
    EXPECT_TRUE(registration.registerPending(-1, answering({}), clock).empty());
    EXPECT_TRUE(attempted.empty());
    EXPECT_EQ(registration.pending.size(), 3U);
}

TEST_F(RegistrationTest, AnApplicationThatCannotCompleteStopsTheWalk) {
    // The first call takes 10 ms, and its "already registered" counts as done. The second gets the
    // remaining 0.24 s and cannot complete, which ends the walk before the third name.
    const auto failures = registration.registerPending(
        0.25, answering({platform::kAXErrorNotificationAlreadyRegistered, platform::kAXErrorCannotComplete}), clock);
    EXPECT_EQ(attempted, (std::vector<std::string>{"AXWindowCreated", "AXUIElementDestroyed"}));
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].notification, "AXUIElementDestroyed");
    EXPECT_EQ(failures[0].error, platform::kAXErrorCannotComplete);
    EXPECT_FLOAT_EQ(failures[0].timeout, 0.24F);
    // The time of the failing call alone, not the 0.02 s the walk has taken.
    EXPECT_NEAR(failures[0].elapsed, 0.01, 1e-9);
    // The failed name goes back ahead of those not yet tried, so a retry starts where this walk
    // stopped.
    EXPECT_EQ(registration.pending, (std::vector<std::string>{"AXUIElementDestroyed", "AXTitleChanged"}));
}

TEST_F(RegistrationTest, AnUnsupportedNotificationIsNotPutBack) {
    const auto failures = registration.registerPending(
        0.25,
        answering({platform::kAXErrorSuccess, platform::kAXErrorNotificationUnsupported, platform::kAXErrorSuccess}),
        clock);
    // It is reported once as a failure, but unlike an application that cannot complete it does not
    // stop the walk: the third name is still tried.
    EXPECT_EQ(failures.size(), 1U);
    EXPECT_TRUE(registration.pending.empty());
    registration.resetPending();
    // The unsupported name is remembered as such, so refilling the pending list leaves it out.
    EXPECT_EQ(registration.pending, (std::vector<std::string>{"AXWindowCreated", "AXTitleChanged"}));
}

TEST_F(RegistrationTest, TheWalkEndsWhenTheBudgetIsSpent) {
    // After the first call 20 ms are left, so a second one starts and overruns the budget to 60
    // ms. Its success still counts; only the third name is left pending.
    const auto failures = registration.registerPending(
        0.05, answering({platform::kAXErrorSuccess, platform::kAXErrorSuccess}, 30ms), clock);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(attempted.size(), 2U);
    EXPECT_EQ(registration.pending, (std::vector<std::string>{"AXTitleChanged"}));
}

} // namespace
} // namespace zelmar
