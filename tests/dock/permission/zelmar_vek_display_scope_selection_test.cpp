// The display-scope selection and the palette accessibility monitor over a coordinator whose
// permission windows the test answers, on the manual executor.

#include "dock/permission/zelmar_vek_display_scope_selection.h"
#include "dock/permission/zelmar_vek_palette_accessibility_monitor.h"

#include "support/dock/answered_permission_windows.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Scope = RunningApplicationDisplayScope;
using Purpose = ZelmarVekAccessibilityPermissionPurpose;

class PermissionGatedTest : public test_support::AnsweredPermissionTest {
protected:
    // The two flags are independent: proceeded is the choice made in the window, grant is whether
    // trust comes with it. Running the executor here means the effects have arrived when the call
    // returns.
    void answer(bool proceeded, bool grant) {
        windows->answer(proceeded, grant);
        executor.runUntilIdle();
    }
};

class DisplayScopeSelectionTest : public PermissionGatedTest {
protected:
    // Holds what the selection reads and changes. Clearing exists makes the reader return nullopt,
    // as for a deleted palette, and applications reveals a scope that was applied twice or not at
    // all.
    struct Palette {
        Uuid id = Uuid::random();
        Scope scope = Scope::all;
        bool exists = true;
        int applications = 0;
    };

    // Both callbacks hold the palette by reference, so it must outlive the request. The selection
    // gets a reader instead of a value, which lets it look at the scope again after the permission
    // has been obtained. The return is empty when no task was started, either because nothing had
    // to change or because the scope was applied at once.
    std::optional<TaskHandle<void>> choose(Palette& palette, Scope scope) {
        return selection->select(
            scope, palette.id, [&palette]() { return palette.exists ? std::optional(palette.scope) : std::nullopt; },
            [&palette](Scope applied) {
                palette.scope = applied;
                ++palette.applications;
            });
    }

    std::shared_ptr<ZelmarVekDisplayScopeSelection> selection =
        ZelmarVekDisplayScopeSelection::create(coordinator, executor);
};

TEST_F(DisplayScopeSelectionTest, AllAppliesAtOnceOnlyWhenItIsNotTheCurrentScope) {
    Palette palette;
    EXPECT_FALSE(choose(palette, Scope::all));
    EXPECT_EQ(palette.applications, 0);
    palette.scope = Scope::onThisDisplay;
    // Scope::all needs no permission, so it is applied inside the call: the new scope is visible
    // without running the executor, and no request is left behind.
    EXPECT_FALSE(choose(palette, Scope::all));
    EXPECT_EQ(palette.scope, Scope::all);
    EXPECT_EQ(palette.applications, 1);
    EXPECT_TRUE(selection->requests().empty());
}

TEST_F(DisplayScopeSelectionTest, ATrustedChoiceWaitsOneTurnAndThenApplies) {
    trusted = true;
    Palette palette;
    ASSERT_TRUE(choose(palette, Scope::onThisDisplay));
    // Even with trust in place, the choice is first stored as a request under the palette's id.
    // The scope changes in the executor's next run, so it still reads Scope::all here.
    EXPECT_TRUE(selection->requests().contains(palette.id));
    EXPECT_EQ(palette.scope, Scope::all);
    executor.runUntilIdle();
    EXPECT_EQ(palette.scope, Scope::onThisDisplay);
    EXPECT_TRUE(selection->requests().empty());
    EXPECT_TRUE(windows->shown.empty());
}

TEST_F(DisplayScopeSelectionTest, ANewerChoiceReplacesTheWaitingOneAndTheGrantAppliesIt) {
    Palette palette;
    choose(palette, Scope::onThisDisplay);
    executor.runUntilIdle();
    ASSERT_EQ(windows->open.size(), 1U);
    EXPECT_EQ(windows->shown[0].title(), "Show Apps on This Display");
    // The new choice cancels the waiting request and takes its place under the same id, hence one
    // entry. The first window stays open until it is answered, and only then does the second
    // request show its own. A single application at the end proves that the replaced choice was
    // not applied as well.
    choose(palette, Scope::onThisDisplayAndVisible);
    executor.runUntilIdle();
    EXPECT_EQ(selection->requests().size(), 1U);
    // The first window ends with its cancelled request; the second request asks in turn.
    answer(false, false);
    ASSERT_EQ(windows->open.size(), 1U);
    answer(true, true);
    EXPECT_EQ(palette.scope, Scope::onThisDisplayAndVisible);
    EXPECT_EQ(palette.applications, 1);
    EXPECT_TRUE(selection->requests().empty());
}

TEST_F(DisplayScopeSelectionTest, WhatEndsARequestDecidesWhetherTheScopeChangesAndWhatIsLogged) {
    struct Case {
        const char* name;
        bool proceeded;
        bool grant;
        // Done to the palette while the window is open.
        std::function<void(Palette&)> meanwhile;
        Scope expected;
        // Expected beginnings of the lines in the "windows" log, in order; an empty list means
        // that nothing may be logged.
        std::vector<std::string> logged;
    };
    // Permission alone is not enough for the change. In ScopeChangedElsewhere the request starts
    // from Scope::all, the palette moves to onThisDisplayAndVisible while the window is open, and
    // the granted onThisDisplay is then dropped. A deleted palette also drops it. These ends and a
    // refusal are silent, while Continue without trust logs a line.
    const std::vector<Case> cases = {
        {"Granted", true, true, [](Palette&) {}, Scope::onThisDisplay, {}},
        {"Cancelled", false, false, [](Palette&) {}, Scope::all, {}},
        {"ScopeChangedElsewhere",
         true,
         true,
         [](Palette& p) { p.scope = Scope::onThisDisplayAndVisible; },
         Scope::onThisDisplayAndVisible,
         {}},
        {"PaletteDeleted", true, true, [](Palette& p) { p.exists = false; }, Scope::all, {}},
        {"ContinueWithoutTrust", true, false, [](Palette&) {}, Scope::all, {"Could not change"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The fixture's trust carries over from one case to the next. After a granted case, the
        // following choice would be applied without a window, and there would be nothing to
        // answer.
        trusted = false;
        Palette palette;
        const LogCapture capture;
        choose(palette, Scope::onThisDisplay);
        executor.runUntilIdle();
        test.meanwhile(palette);
        answer(test.proceeded, test.grant);
        EXPECT_EQ(palette.scope, test.expected);
        EXPECT_TRUE(selection->requests().empty());
        const std::vector<std::string> lines = capture.messages("windows");
        // Must stop the test on a mismatch, because the loop below uses the index of lines for
        // test.logged too.
        ASSERT_EQ(lines.size(), test.logged.size());
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_TRUE(lines[index].starts_with(test.logged[index])) << lines[index];
        }
    }
}

class PaletteAccessibilityMonitorTest : public PermissionGatedTest {
protected:
    // Places the palette on the first display and switches off the three features the monitor
    // looks for, so a test's edit turns on just what it names.
    PaletteConfiguration palette(std::function<void(PaletteConfiguration&)> edit) const {
        PaletteConfiguration made = PaletteConfiguration::makeNew("Palette", first.recordID);
        made.includesRunningApplications = false;
        made.showsRunningApplicationNotificationBadges = false;
        made.showsHandoffActivities = false;
        edit(made);
        return made;
    }

    std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor> monitor = ZelmarVekPaletteAccessibilityMonitor::create(
        coordinator, executor, [this] { ++warnings; }, [this] { ++grants; });
    ZelmarVekPaletteAccessibilityMonitor::AttachedDisplay first{Uuid::random(), {1, Rect(0, 0, 1440, 900), 2}};
    // Starts at x = 1440, where the first display ends, so the two frames do not overlap.
    ZelmarVekPaletteAccessibilityMonitor::AttachedDisplay second{Uuid::random(), {2, Rect(1440, 0, 1920, 1080), 1}};
    int warnings = 0;
    int grants = 0;
};

TEST_F(PaletteAccessibilityMonitorTest, TheFeaturesInUseOnAttachedDisplaysAreNamedOnceInOrder) {
    struct Case {
        const char* name;
        std::function<void(PaletteConfiguration&)> edit;
        // Counts pairs of a palette and an attached display that need access, not features. One
        // palette shown on every display with Handoff activities gives 2 instances here, yet the
        // feature is named once in the text.
        std::size_t instances;
        std::string features;
    };
    const std::vector<Case> cases = {
        {"NoRunningApplicationsNeedNoScope",
         [](PaletteConfiguration& p) {
             p.includesRunningApplications = false;
             p.runningApplicationDisplayScope = Scope::onThisDisplay;
         },
         0, ""},
        {"BadgesOnThisDisplay", [](PaletteConfiguration& p) { p.showsRunningApplicationNotificationBadges = true; }, 1,
         "notification badges"},
        {"EveryDisplayCountsOnBoth",
         [](PaletteConfiguration& p) {
             p.displayMode = PaletteDisplayMode::everyDisplay;
             p.showsHandoffActivities = true;
         },
         2, "Handoff activities"},
        {"EmptyMultipleDisplaysFallBackOnTheSingleOne",
         [](PaletteConfiguration& p) {
             // No list of displays is set, so the palette falls back on its single display, which
             // is the first one, and gives 1 instance.
             p.displayMode = PaletteDisplayMode::multipleDisplays;
             p.showsHandoffActivities = true;
         },
         1, "Handoff activities"},
        {"DetachedDisplayContributesNothing",
         [](PaletteConfiguration& p) {
             // A random id matches neither attached display, so the palette yields nothing
             // although its feature is on.
             p.singleDisplayRecordID = Uuid::random();
             p.showsHandoffActivities = true;
         },
         0, ""},
        {"AllThree",
         [](PaletteConfiguration& p) {
             p.includesRunningApplications = true;
             p.runningApplicationDisplayScope = Scope::onThisDisplayAndVisible;
             p.showsRunningApplicationNotificationBadges = true;
             p.showsHandoffActivities = true;
         },
         1, "showing apps by display, notification badges, and Handoff activities"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto inputs = ZelmarVekPaletteAccessibilityMonitor::inputsOf({palette(test.edit)}, {first, second});
        EXPECT_EQ(inputs.palettes.size(), test.instances);
        EXPECT_EQ(
            ZelmarVekPaletteAccessibilityMonitor::joinedList(ZelmarVekPaletteAccessibilityMonitor::featuresOf(inputs)),
            test.features);
    }
}

TEST_F(PaletteAccessibilityMonitorTest, EqualInputsAskOnceAndTheEndOfTheRequestWarnsOrGrants) {
    const std::vector<PaletteConfiguration> palettes = {
        palette([](PaletteConfiguration& p) { p.showsRunningApplicationNotificationBadges = true; })};
    const auto request = monitor->update(palettes, {first});
    ASSERT_TRUE(request);
    // The request is still running, so equal inputs hand back the same one instead of starting
    // another.
    EXPECT_EQ(monitor->update(palettes, {first}), request);
    executor.runUntilIdle();
    ASSERT_EQ(windows->shown.size(), 1U);
    EXPECT_EQ(windows->shown[0], Purpose::savedPalettes("notification badges"));
    answer(false, false);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(grants, 0);
    // A refusal is not asked again for the same inputs; a moved display asks again.
    EXPECT_FALSE(monitor->update(palettes, {first}));
    ZelmarVekPaletteAccessibilityMonitor::AttachedDisplay moved = first;
    // The features stay the same and only the frame changes, from x = 0 to x = 100. That is enough
    // to make the inputs unequal, so the earlier refusal no longer holds the question back.
    moved.configuration.frame.origin.x = 100;
    ASSERT_TRUE(monitor->update(palettes, {moved}));
    executor.runUntilIdle();
    answer(true, true);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(warnings, 1);
}

TEST_F(PaletteAccessibilityMonitorTest, FeaturesTurnedOffWhileAskingCancelTheRequestAndCallNothing) {
    ASSERT_TRUE(monitor->update({palette([](PaletteConfiguration& p) { p.showsHandoffActivities = true; })}, {first}));
    executor.runUntilIdle();
    ASSERT_EQ(windows->open.size(), 1U);
    // With no feature left to ask for, the update cancels the running request and returns nothing.
    // The window is still open and has to be answered; the same refusal that raises a warning for
    // a live request must now call neither callback.
    EXPECT_FALSE(monitor->update({palette([](PaletteConfiguration&) {})}, {first}));
    answer(false, false);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(grants, 0);
}

TEST_F(PaletteAccessibilityMonitorTest, ATrustedProcessAsksNothing) {
    trusted = true;
    // Trust is read during the update, so no request is started. The grant callback belongs to the
    // end of a request and therefore stays silent too.
    EXPECT_FALSE(monitor->update({palette([](PaletteConfiguration& p) { p.showsHandoffActivities = true; })}, {first}));
    executor.runUntilIdle();
    EXPECT_TRUE(windows->shown.empty());
    EXPECT_EQ(grants, 0);
}

} // namespace
} // namespace zelmar
