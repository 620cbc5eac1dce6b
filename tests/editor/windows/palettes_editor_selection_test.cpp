/*
 * Checks the state behind the palettes editor's tabs and selection, and the rules for correcting a
 * window's height from scroll measurements. A measurement is first recorded, which can reject it
 * or clear the pending tab, and the correction is then derived from the latest one accepted. The
 * policy chosen for the system version decides which corrections are allowed.
 */
#include "editor/windows/palettes_editor_selection.h"

#include "foundation/observation/observation_tracking.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

using Policy = PalettesEditorScrollCorrectionPolicy;
using Tab = PalettesEditorTab;

PalettesEditorScrollMeasurement measurement(Tab tab, double content, double container,
                                            std::optional<PalettesEditorScrollMeasurementRequest> request = {}) {
    return {tab, request, content, 0, container};
}

TEST(PalettesEditorSelectionTest, TabsKeepTheirRawValuesAndUnknownTextNamesNone) {
    // Runs over the table itself in both directions, so a tab added there is covered without a
    // change here.
    for (const PalettesEditorTabInfo& info : kPalettesEditorTabs) {
        EXPECT_EQ(tabFromRawValue(info.rawValue), info.tab);
        EXPECT_EQ(tabInfo(info.tab).rawValue, info.rawValue);
    }
    EXPECT_EQ(tabFromRawValue("General"), std::nullopt);
    EXPECT_EQ(tabFromRawValue(""), std::nullopt);
}

TEST(PalettesEditorSelectionTest, ThePolicyFollowsTheSystemsMajorVersion) {
    // 16 and 25 share a policy, so they hold the range between the changes at 15 and 26 from both
    // ends.
    const std::pair<int, Policy> cases[] = {
        {14, Policy::disabled},     {15, Policy::requestedSignedViewportDelta}, {16, Policy::overflowOnly},
        {25, Policy::overflowOnly}, {26, Policy::signedViewportDelta},
    };
    for (const auto& [version, policy] : cases) {
        EXPECT_EQ(scrollCorrectionPolicyForSystem(version), policy) << version;
    }
}

TEST(PalettesEditorSelectionTest, SettingTheSameSelectionNotifiesNobody) {
    PalettesEditorPaletteSelection selection;
    const Uuid palette = Uuid::random();
    int changes = 0;
    ObservationHandle handle;
    const auto track = [&] {
        handle = withObservationTracking([&] { (void)selection.paletteID(); }, [&] { ++changes; });
    };
    track();
    selection.setPaletteID(std::nullopt);
    EXPECT_EQ(changes, 0);
    selection.setPaletteID(palette);
    EXPECT_EQ(changes, 1);
    // Tracks again before the repeated set, so the unchanged count cannot come from a tracking
    // that had already fired.
    track();
    selection.setPaletteID(palette);
    EXPECT_EQ(changes, 1);
}

TEST(PalettesEditorSelectionTest, RecordTakesOnlyAnswersToThePendingRequestAndReportsHeightChanges) {
    PalettesEditorScrollCorrectionState state{Policy::signedViewportDelta};
    const PalettesEditorScrollMeasurementRequest older{Tab::general, 1};
    const PalettesEditorScrollMeasurementRequest pending{Tab::general, 2};
    state.pendingRequest = pending;
    EXPECT_FALSE(state.record(measurement(Tab::general, 500, 400, older)));
    EXPECT_EQ(state.latestMeasurement, std::nullopt) << "an answer to an older request is ignored";
    EXPECT_FALSE(state.record(measurement(Tab::general, 500, 400)));
    EXPECT_EQ(state.latestMeasurement, std::nullopt) << "no answer at all is ignored too";
    EXPECT_FALSE(state.record(measurement(Tab::general, 500.2, 400, pending))) << "the first of its tab";
    // 500.2 and 500.9 lie between the same two whole points, so no change is reported, even though
    // the container went from 400 to 300. 501.2 crosses into the next point. The last call differs
    // by 400 points but is of another tab, and that is not a height change.
    EXPECT_FALSE(state.record(measurement(Tab::general, 500.9, 300, pending))) << "the same whole point";
    EXPECT_TRUE(state.record(measurement(Tab::general, 501.2, 300, pending)));
    EXPECT_FALSE(state.record(measurement(Tab::apps, 900, 300, pending)));
}

TEST(PalettesEditorSelectionTest, AMeasurementOfAnotherTabClearsThePendingTab) {
    PalettesEditorScrollCorrectionState state{Policy::signedViewportDelta};
    state.pendingTab = Tab::general;
    // No request is pending here, so a measurement that carries none is accepted and can clear the
    // tab.
    state.record(measurement(Tab::apps, 300, 400));
    EXPECT_EQ(state.pendingTab, std::nullopt);
}

TEST(PalettesEditorSelectionTest, TheCorrectionIsSignedOnlyUnderTheSignedPolicies) {
    struct Case {
        Policy policy;
        double content;
        std::optional<double> expected;
    };
    // The correction is content minus container, rounded up to a whole point: 440.2 against 400
    // gives 41. An exact fit gives 0 under a signed policy but no value under the overflow-only
    // one, so callers must tell the two apart.
    const Case cases[] = {
        {Policy::signedViewportDelta, 440.2, 41},  {Policy::signedViewportDelta, 360, -40},
        {Policy::signedViewportDelta, 400, 0},     {Policy::requestedSignedViewportDelta, 360, -40},
        {Policy::overflowOnly, 440, 40},           {Policy::overflowOnly, 360, std::nullopt},
        {Policy::overflowOnly, 400, std::nullopt}, {Policy::disabled, 440, std::nullopt},
    };
    for (const Case& c : cases) {
        PalettesEditorScrollCorrectionState state{c.policy};
        state.pendingTab = Tab::appearance;
        state.record(measurement(Tab::appearance, c.content, 400));
        EXPECT_EQ(state.viewportDelta(), c.expected) << static_cast<int>(c.policy) << " " << c.content;
    }
}

TEST(PalettesEditorSelectionTest, NoCorrectionWithoutAPendingTabOrAnAnswerToThePendingRequest) {
    PalettesEditorScrollCorrectionState state{Policy::signedViewportDelta};
    state.record(measurement(Tab::appearance, 440, 400));
    EXPECT_EQ(state.viewportDelta(), std::nullopt) << "no pending tab";
    state.pendingTab = Tab::general;
    EXPECT_EQ(state.viewportDelta(), std::nullopt) << "the latest is of another tab";
    state.pendingTab = Tab::appearance;
    EXPECT_EQ(state.viewportDelta(), 40);
    // The measurement was accepted before this request existed. The answer is checked again when
    // the correction is read, so an earlier measurement cannot satisfy a later request.
    state.pendingRequest = PalettesEditorScrollMeasurementRequest{Tab::appearance, 3};
    EXPECT_EQ(state.viewportDelta(), std::nullopt) << "the latest does not answer the request";
}

} // namespace
} // namespace zelmar::editor
