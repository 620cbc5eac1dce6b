/*
 * Checks the temporary sessions that hold icon sizes while they are being adjusted on a display. A
 * session begins from the configuration, takes updated values and ends by being handed back, while
 * observers of the sessions hear of real changes. Whether the size varies by display decides if
 * one shared session serves other displays too or each display has its own. The last test covers
 * the separate step that applies such values to an appearance and limits them.
 */
#include "palette_model/content/palette_icon_sizing_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/observation/observation_tracking.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;

const Uuid kDisplayA = uuidNumber(0xA);
const Uuid kDisplayB = uuidNumber(0xB);

class IconSizing : public ::testing::Test {
protected:
    IconSizing() {
        configuration.appearance.iconSize = 48;
        configuration.varyByDisplay.clear();
    }

    // Whether `action` notifies the observers of `sessions`.
    bool notifies(const std::function<void()>& action) {
        bool notified = false;
        const ObservationHandle handle =
            withObservationTracking([this] { (void)state.sessions(); }, [&notified] { notified = true; });
        action();
        return notified;
    }

    PaletteIconSizingState state;
    PaletteConfiguration configuration;
};

TEST_F(IconSizing, ASharedSessionBelongsToTheDisplayThatBeganIt) {
    EXPECT_TRUE(notifies([&] { EXPECT_TRUE(state.beginSession(kDisplayA, configuration)); }));
    const auto sessions = state.sessions();
    EXPECT_FALSE(state.beginSession(kDisplayB, configuration));
    EXPECT_EQ(state.sessions(), sessions);
    // Display B follows the shared session of display A when the flag is false. With true it is
    // offered nothing, because it has no session of its own.
    EXPECT_EQ(state.applyingSession(kDisplayB, false)->displayRecordID, kDisplayA);
    EXPECT_EQ(state.applyingSession(kDisplayB, true), std::nullopt);

    EXPECT_FALSE(notifies([&] { EXPECT_TRUE(state.beginSession(kDisplayA, configuration)); }));
    EXPECT_EQ(state.sessions(), sessions) << "beginning again keeps the same session";
}

TEST_F(IconSizing, IndependentSessionsServeOnlyTheirOwnDisplay) {
    configuration.varyByDisplay.insert(PaletteDisplayAttribute::size);
    EXPECT_TRUE(state.beginSession(kDisplayA, configuration));
    EXPECT_TRUE(state.beginSession(kDisplayB, configuration));
    EXPECT_EQ(state.sessions().size(), 2u);

    // Leaves just the session of display A, which was begun as independent. Clearing the attribute
    // afterwards does not turn it into a shared one, so display B gets nothing from it and may
    // begin its own.
    state.setSessions({{kDisplayA, state.sessions().at(kDisplayA)}});
    configuration.varyByDisplay.clear();
    EXPECT_EQ(state.applyingSession(kDisplayA, false)->displayRecordID, kDisplayA) << "an own entry wins";
    EXPECT_EQ(state.applyingSession(kDisplayB, false), std::nullopt);
    EXPECT_TRUE(state.beginSession(kDisplayB, configuration));
    EXPECT_FALSE(state.sessions().at(kDisplayB).isIndependent);
}

TEST_F(IconSizing, AZeroIconSizeGivesZeroProportions) {
    configuration.appearance.iconSize = 0;
    state.beginSession(kDisplayA, configuration);
    const auto& session = state.sessions().at(kDisplayA);
    // There is no usable ratio to a size of 0, so the proportions take their default value instead
    // of infinity or NaN.
    EXPECT_EQ(session.proportions, PaletteAppearance::IconSizeProportions{});
    EXPECT_EQ(session.values.iconSize, 0);
}

TEST_F(IconSizing, UpdatesNotifyOnlyForTheirOwnDisplayAndOnlyWhenValuesChange) {
    state.beginSession(kDisplayA, configuration);
    const auto proportions = state.sessions().at(kDisplayA).proportions;
    PaletteAppearance edited = configuration.appearance;
    // The values equal those the session began with, so there is nothing to tell the observers.
    EXPECT_FALSE(notifies([&] { state.updateSessionValues(edited, kDisplayA); }));
    edited.iconSize = 80;
    EXPECT_FALSE(notifies([&] { state.updateSessionValues(edited, kDisplayB); }));
    EXPECT_TRUE(notifies([&] { state.updateSessionValues(edited, kDisplayA); }));
    EXPECT_EQ(state.sessions().at(kDisplayA).values.iconSize, 80);
    // The proportions stay as they were at the start of the session, although the size went from
    // 48 to 80.
    EXPECT_EQ(state.sessions().at(kDisplayA).proportions, proportions);
}

TEST_F(IconSizing, EndingAnEarlierSessionOfTheDisplayRemovesNothing) {
    state.beginSession(kDisplayA, configuration);
    const auto earlier = state.sessions().at(kDisplayA);
    state.endSession(earlier);
    state.beginSession(kDisplayA, configuration);
    // The display has a session again, begun from the same configuration, but it is a different
    // one. A late end of the earlier session must leave it alone.
    state.endSession(earlier);
    EXPECT_EQ(state.sessions().size(), 1u);
}

TEST(IconSizingValues, AreBroughtIntoRangeWhenApplied) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        PaletteIconSizingState::Values values;
        double iconSize, iconPadding, iconSpacing, endPadding;
    };
    // Size is held to 16 to 256, padding to 0 to 64 and end padding to 0 to 100. Spacing may reach
    // 64 and go down to minus the padding in effect: -50 becomes -20 with padding 20. In the third
    // row padding is NaN and becomes 8, so the limit is -8. The infinite size becomes 64 and the
    // NaN end padding 20.
    const Case cases[] = {
        {{8, -3, 0, 150, true}, 16, 0, 0, 100},
        {{300, 80, 70, -1, true}, 256, 64, 64, 0},
        {{infinity, nan, -50, nan, false}, 64, 8, -8, 20},
        {{64, 20, -50, 10, false}, 64, 20, -20, 10},
    };
    for (const Case& c : cases) {
        const PaletteAppearance applied = applyingIconSizingValues(PaletteAppearance{}, c.values);
        EXPECT_EQ(applied.iconSize, c.iconSize);
        EXPECT_EQ(applied.iconPadding, c.iconPadding);
        EXPECT_EQ(applied.iconSpacing, c.iconSpacing);
        EXPECT_EQ(applied.endPaddingPercent, c.endPadding);
        EXPECT_EQ(applied.paddingAndSpacingTrackIconSize, c.values.paddingAndSpacingTrackIconSize);
    }
}

} // namespace
} // namespace zelmar
