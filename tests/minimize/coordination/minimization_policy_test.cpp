/*
 * Feeds tables of inputs to the minimization policy and checks what it decides: whether any
 * palette creates demand, whether the engine is requested, and the state, stop reason, retry and
 * status text that follow. Demand and permissions are worked out first and enter the later
 * decisions as plain flags in Inputs, together with an optional interception failure. Running
 * utilities then narrow the gestures through an effective compatibility policy, which goes into
 * the state. The functions get what they need as arguments, so the cases need no set-up between
 * them.
 */
#include "minimize/coordination/minimization_policy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

namespace Compat = ZelmarVekMinimizationCompatibility;

using Inputs = MinimizationPolicy::Inputs;

TEST(MinimizationPolicyTest, DemandNeedsAPaletteShowingMinimizedWindowsOnAnAttachedDisplay) {
    const Uuid attached = Uuid::random();
    const Uuid other = Uuid::random();
    struct Case {
        const char* name;
        bool showsMinimizedWindows;
        PaletteDisplayMode mode;
        Uuid single;
        std::set<Uuid> multiple;
        bool demand;
    };
    // The rows separate the fields each mode reads. Every display ignores the single record, which
    // is detached in the first row. Several displays reads the set and turns to the single record
    // only when the set is empty: with {other} in the set there is no demand, although the single
    // record is attached.
    const std::vector<Case> cases{
        {"every display", true, PaletteDisplayMode::everyDisplay, other, {}, true},
        {"every display, not showing windows", false, PaletteDisplayMode::everyDisplay, attached, {}, false},
        {"this display, attached", true, PaletteDisplayMode::thisDisplay, attached, {}, true},
        {"this display, detached", true, PaletteDisplayMode::thisDisplay, other, {}, false},
        {"several displays, one attached", true, PaletteDisplayMode::multipleDisplays, other, {other, attached}, true},
        {"several displays, none attached", true, PaletteDisplayMode::multipleDisplays, attached, {other}, false},
        {"several displays, empty set falls back to its one",
         true,
         PaletteDisplayMode::multipleDisplays,
         attached,
         {},
         true},
    };
    for (const Case& c : cases) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", Uuid::random());
        palette.showsMinimizedWindows = c.showsMinimizedWindows;
        palette.displayMode = c.mode;
        palette.singleDisplayRecordID = c.single;
        palette.multipleDisplayRecordIDs = c.multiple;
        EXPECT_EQ(MinimizationPolicy::hasDemand({palette}, {attached}), c.demand) << c.name;
        // Repeats each case with nothing attached; even a palette meant for every display then
        // creates no demand.
        EXPECT_FALSE(MinimizationPolicy::hasDemand({palette}, {})) << c.name << ": no display attached";
    }
    // The opposite gap: a display is attached but there is no palette to show anything on it.
    EXPECT_FALSE(MinimizationPolicy::hasDemand({}, {attached}));
}

// None for a null text.
std::optional<std::string> text(const char* value) {
    // The null check has to come first, because a std::string must not be built from a null
    // pointer.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(MinimizationPolicyTest, EachCombinationOfInputsGivesItsDecisionStopReasonRetryAndStatus) {
    const char* const failure = "The active minimization event tap could not be created.";
    const char* const dockError = "The Dock's minimize effect could not be changed.";
    const char* const suspended = MinimizationPolicy::kSuspendedMessage;
    struct Case {
        const char* name;
        std::size_t displays;
        bool demand;
        bool permissions;
        // Null means that interception has not failed. It goes through text() into Inputs, so the
        // policy sees an empty optional.
        const char* failure;
        bool dockIsReady;
        // Reaches only canRetrySetup and statusMessage. The state is told about the Dock through
        // dockIsReady alone, which is why a row can be not ready without having an error.
        const char* dockError;
        // Empty while the engine is requested.
        std::string stopReason;
        std::string reason;
        bool canRetry;
        const char* status;
    };
    // Rows with several problems at once fix the ranking: missing demand comes before missing
    // permissions, then an interception failure, then the Dock. A retry is offered only when
    // demand and permissions are there and an error text exists, so "Dock not ready without an
    // error" offers none and shows no status.
    const std::vector<Case> cases{
        {"no demand", 1, false, true, nullptr, true, nullptr, "noAttachedPalette", "noAttachedPalette", false, nullptr},
        {"no demand hides the Dock's error", 1, false, true, nullptr, false, dockError, "noAttachedPalette",
         "noAttachedPalette", false, nullptr},
        {"no permissions", 2, true, false, nullptr, true, nullptr, "permissionsUnavailable", "permissionsUnavailable",
         false, suspended},
        {"no permissions outranks a failure", 1, true, false, failure, true, dockError, "permissionsUnavailable",
         "permissionsUnavailable", false, suspended},
        {"interception failed", 1, true, true, failure, true, nullptr, "interceptionFailed", "interceptionFailed", true,
         failure},
        {"the failure outranks the Dock's error", 1, true, true, failure, false, dockError, "interceptionFailed",
         "interceptionFailed", true, failure},
        {"Dock not ready", 1, true, true, nullptr, false, dockError, "", "dockNotReady", true, dockError},
        {"Dock not ready without an error", 1, true, true, nullptr, false, nullptr, "", "dockNotReady", false, nullptr},
        {"ready", 3, true, true, nullptr, true, nullptr, "", "ready", false, nullptr},
    };
    for (const Case& c : cases) {
        const Inputs inputs{c.displays, c.demand, c.permissions, text(c.failure)};
        // An unready Dock does not withdraw the request: those rows have an empty stop reason but
        // the reason "dockNotReady".
        EXPECT_EQ(MinimizationPolicy::isRequested(inputs), c.stopReason.empty()) << c.name;
        // The stop reason is asked for only when the engine is not requested, since otherwise
        // there is nothing to name.
        if (!c.stopReason.empty()) {
            EXPECT_EQ(MinimizationPolicy::stopReason(inputs), c.stopReason) << c.name;
        }
        // Compatibility allows every gesture here, so that it cannot be the cause when events are
        // not intercepted.
        const MinimizationPolicy::State state = MinimizationPolicy::state(inputs, c.dockIsReady, Compat::Policy::all());
        // Stays true in every row, also without demand or permissions, so it cannot be used to
        // tell whether the engine is working.
        EXPECT_TRUE(state.active) << c.name;
        EXPECT_EQ(state.attachedDisplays, static_cast<std::int64_t>(c.displays)) << c.name;
        EXPECT_EQ(state.hasDemand, c.demand) << c.name;
        EXPECT_EQ(state.hasPermissions, c.permissions) << c.name;
        EXPECT_EQ(state.dockIsReady, c.dockIsReady) << c.name;
        EXPECT_EQ(state.interceptionFailed, c.failure != nullptr) << c.name;
        // Monitoring and interception go together in this table; they part only when a utility
        // claims gestures, as the next test shows.
        EXPECT_EQ(state.monitorsWindows, c.reason == "ready") << c.name;
        EXPECT_EQ(state.interceptsEvents, c.reason == "ready") << c.name;
        EXPECT_EQ(state.reason(), c.reason) << c.name;
        EXPECT_EQ(MinimizationPolicy::canRetrySetup(inputs, text(c.dockError)), c.canRetry) << c.name;
        // Passes the strictest utility policy with no running utility, and the status must still
        // come only from the inputs and the Dock's error. A policy that took effect without its
        // utility would put a message in the "ready" row.
        EXPECT_EQ(MinimizationPolicy::statusMessage(inputs, text(c.dockError), {}, Compat::Policy::none()),
                  text(c.status))
            << c.name;
    }
}

TEST(MinimizationPolicyTest, RunningUtilitiesDecideTheGesturesKeptAndTheStatus) {
    const Inputs ready{1, true, true, std::nullopt};
    // Lies between all() and none(): events are still intercepted, but a running utility with this
    // policy has to be mentioned in the status.
    const Compat::Policy claimsCommandM{Compat::Gestures(false, true, {}), {}};
    struct Case {
        const char* name;
        std::vector<Compat::RunningProcess> processes;
        Compat::Policy utilityPolicy;
        bool windowShadeRuns;
        bool interceptsEvents;
        bool hasStatus;
    };
    // A listed process counts only if its flag is false, and its identifier is matched without
    // regard to letter case. A utility that runs but leaves all gestures alone changes nothing and
    // gets no status.
    const std::vector<Case> cases{
        {"nothing runs", {{"com.example.Other", false}}, claimsCommandM, false, true, false},
        {"the utility quit but is still listed",
         {{Compat::kWindowShadeReduxBundleIdentifier, true}},
         claimsCommandM,
         false,
         true,
         false},
        {"the utility runs, claiming nothing",
         {{Compat::kWindowShadeReduxBundleIdentifier, false}},
         Compat::Policy::all(),
         true,
         true,
         false},
        {"the utility runs, in another case",
         {{"COM.TOTALLYNOTMALICIOUS.windowshaderedux", false}},
         claimsCommandM,
         true,
         true,
         true},
        {"the utility claims every gesture",
         {{Compat::kWindowShadeReduxBundleIdentifier, false}},
         Compat::Policy::none(),
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        const MinimizationPolicy::Utilities utilities = MinimizationPolicy::runningUtilities(c.processes);
        EXPECT_EQ(utilities.windowShadeRuns, c.windowShadeRuns) << c.name;
        const Compat::Policy effective = MinimizationPolicy::effectiveCompatibility(utilities, c.utilityPolicy);
        // The utility's policy applies only while the utility runs; otherwise it is ignored and
        // every gesture is kept, even with a restrictive policy set.
        EXPECT_EQ(effective, c.windowShadeRuns ? c.utilityPolicy : Compat::Policy::all()) << c.name;
        const MinimizationPolicy::State state = MinimizationPolicy::state(ready, true, effective);
        // Windows are watched even when the utility takes every gesture. Only interception stops
        // then, and the reason becomes "compatibility".
        EXPECT_TRUE(state.monitorsWindows) << c.name;
        EXPECT_EQ(state.interceptsEvents, c.interceptsEvents) << c.name;
        EXPECT_EQ(state.reason(), c.interceptsEvents ? "ready" : "compatibility") << c.name;
        // Takes the utilities and their own policy, not the effective one used for the state, so
        // both arguments must describe the same case.
        const std::optional<std::string> status =
            MinimizationPolicy::statusMessage(ready, std::nullopt, utilities, c.utilityPolicy);
        EXPECT_EQ(status.has_value(), c.hasStatus) << c.name;
        // A failed EXPECT does not end the test, so the optional is checked again before it is
        // read.
        if (status) {
            EXPECT_NE(status->find("WindowShade Redux"), std::string::npos) << c.name;
        }
    }
}

} // namespace
} // namespace zelmar
