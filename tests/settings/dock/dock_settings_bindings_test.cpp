/*
 * Checks the rules between the stored Dock settings and what the switches show. A
 * DockSettingsState combines the settings with whether a palette reserves space, and its writing
 * methods return changed settings instead of storing them. The tests feed such a result into a new
 * state to follow a series of edits.
 */
#include "settings/dock/dock_settings_bindings.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar::settings {
namespace {

GlobalSettings settings(bool hide, bool override) {
    GlobalSettings global;
    global.hideMacOSDock = hide;
    global.overrideMacOSDockAutoHideDelay = override;
    return global;
}

// The stored values are the opposite of what the switches show, hide off and override on, so
// reading a stored value straight through would fail here.
TEST(DockSettingsBindings, WhileAPaletteReservesTheSwitchesAreLockedAndTheStoredValuesKept) {
    const GlobalSettings global = settings(false, true);
    const DockSettingsState reserving{global, true};
    EXPECT_TRUE(reserving.hideSwitchValue());
    EXPECT_FALSE(reserving.delaySwitchValue());
    EXPECT_EQ(reserving.writingHideSwitch(false), global);
    // Even a write that agrees with the displayed value changes nothing. Otherwise the forced
    // value would remain stored after the reservation ends.
    EXPECT_EQ(reserving.writingHideSwitch(true), global) << "hideMacOSDock stays false";
    EXPECT_EQ(reserving.writingDelaySwitch(false), global);
    EXPECT_EQ(reserving.hideSwitchDisabledReason(),
              "A palette is set to reserve space for itself, which requires the Dock to stay hidden");
    EXPECT_EQ(reserving.delayRowDisabledReason(), reserving.hideSwitchDisabledReason());
    EXPECT_NE(reserving.hideSwitchDescription().find("“Ask macOS to reserve space”"), std::string::npos);

    const DockSettingsState free{global, false};
    EXPECT_FALSE(free.hideSwitchValue()) << "the stored value shows again";
    EXPECT_EQ(free.hideSwitchDisabledReason(), std::nullopt);
    EXPECT_EQ(free.hideSwitchDescription(), "Automatically hide the macOS Dock when Zelmar Vek is running.");
}

TEST(DockSettingsBindings, TheDelaySwitchFollowsTheHideSwitchWithoutForgettingTheOverride) {
    const GlobalSettings hidden = settings(true, true);
    // The extra parentheses are needed because the comma inside the braces would otherwise split
    // the macro's arguments.
    EXPECT_TRUE((DockSettingsState{hidden, false}.delaySwitchValue()));
    const GlobalSettings shown = DockSettingsState{hidden, false}.writingHideSwitch(false);
    const DockSettingsState off{shown, false};
    // The switch shows off while the stored override stays on, which lets it come back when hiding
    // is turned on again at the end of this sequence.
    EXPECT_FALSE(off.delaySwitchValue());
    EXPECT_TRUE(shown.overrideMacOSDockAutoHideDelay);
    EXPECT_EQ(off.delayRowDisabledReason(), "Turn on “Hide the macOS Dock” to set an unhide delay");
    EXPECT_EQ(off.writingDelaySwitch(false), shown) << "ignored while the Dock is not hidden";
    EXPECT_TRUE((DockSettingsState{off.writingHideSwitch(true), false}.delaySwitchValue()));

    const GlobalSettings noOverride = settings(true, false);
    const DockSettingsState controls{noOverride, false};
    // Two separate locks: the row is free once the Dock is hidden, but the duration controls also
    // need the override to be on.
    EXPECT_EQ(controls.delayRowDisabledReason(), std::nullopt);
    EXPECT_EQ(controls.delayControlsDisabledReason(), "Turn on the Dock unhide delay to change its duration");
    EXPECT_TRUE(controls.writingDelaySwitch(true).overrideMacOSDockAutoHideDelay);
}

// Finite values are clamped, so 150000 becomes 99999 and -3 becomes 0. NaN and infinity have no
// nearest valid value and become 999; infinity is not clamped to 99999.
TEST(DockSettingsBindings, DelaysAreNormalisedBeforeTheyAreStored) {
    LogCapture log;
    const GlobalSettings global = settings(true, true);
    const DockSettingsState state{global, false};
    const struct {
        double typed;
        double stored;
    } cases[] = {
        {150000, 99999},
        {-3, 0},
        {2.5, 2.5},
        {std::numeric_limits<double>::quiet_NaN(), 999},
        {std::numeric_limits<double>::infinity(), 999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(state.writingDelay(c.typed).macOSDockAutoHideDelay, c.stored) << c.typed;
    }
    // Four of the five inputs are changed, and 2.5 passes as it is.
    EXPECT_GE(log.messages("storage").size(), 4u) << "each repair is logged";
}

} // namespace
} // namespace zelmar::settings
