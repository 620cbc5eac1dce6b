/*
 * Tests the switch that reserves screen space for a palette, using a real palette store and a
 * scripted alert. Switching on can go three ways: it is refused, it is stored at once and perhaps
 * followed by a warning, or it returns a request that must be confirmed because other palettes
 * already reserve space. The tests compare the stored flags before and after the executor runs,
 * since the warning is answered only then. Whether the user has been warned is kept in the
 * defaults and carries over from one switch to the next.
 */
#include "settings/reservation/zelmar_vek_space_reservation_setting.h"

#include "support/settings/palette_store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

using Setting = ZelmarVekSpaceReservationSetting;

// Stands in for the modal alert: it records the alert and completes with the prepared response.
// The alert is taken by value, so the coroutine's frame owns it even if it runs after the caller
// has moved on.
Task<platform::ModalResponse> answer(std::vector<platform::Alert>* shown, platform::Alert alert,
                                     platform::ModalResponse response) {
    shown->push_back(std::move(alert));
    co_return response;
}

class SpaceReservationSettingTest : public ::testing::Test, protected test_support::PaletteStoreFixture {
protected:
    // Builds the setting for one palette as seen from one display. The getter looks the palette up
    // by its id each time, so later edits in the store are seen, but the palette must still exist
    // whenever the setting is used.
    Setting settingFor(const PaletteConfiguration& palette, const Uuid& display) {
        SpaceReservationServices services;
        services.store = store.get();
        // Read at the time of the call, so the setting works with the current set of attached
        // displays.
        services.attachedDisplayRecordIDs = [this] { return attached; };
        services.defaults = defaults;
        services.runModalAlert = [this](platform::Alert alert) { return answer(&alerts, std::move(alert), response); };
        services.mainExecutor = &executor;
        return Setting(
            services, [this, id = palette.id, display] { return store->palette(id)->resolvedForDisplay(display); },
            display);
    }
    std::optional<bool> warned() const {
        const std::optional<PlistValue> stored = defaults->object(kSpaceReservationWarnedKey);
        return stored ? stored->asBool() : std::nullopt;
    }

    const Uuid displayA = Uuid::random();
    const Uuid displayB = Uuid::random();
    std::set<Uuid> attached{displayA, displayB};
    std::vector<platform::Alert> alerts;
    // Button 0 is the first in the warning's list, the one that accepts it; button 1 cancels.
    platform::ModalResponse response = platform::Alert::responseForButton(0);
};

TEST_F(SpaceReservationSettingTest, SwitchingOnAloneStoresTheFlagAtOnceAndTheWarningDecidesWhetherItStays) {
    const struct Case {
        const char* what;
        std::optional<PlistValue> warnedBefore;
        platform::ModalResponse answer;
        bool staysOn;
        bool warns;
        std::optional<bool> warnedAfter;
    } cases[] = {
        {"never warned, understood", std::nullopt, platform::Alert::responseForButton(0), true, true, true},
        {"never warned, cancelled", std::nullopt, platform::Alert::responseForButton(1), false, true, std::nullopt},
        {"warned before", PlistValue(true), platform::Alert::responseForButton(1), true, false, true},
        {"a stored text is no Bool", PlistValue("yes"), platform::Alert::responseForButton(0), true, true, true},
    };
    for (const Case& c : cases) {
        // The first case leaves true behind, so the key is set anew for each case. An empty value
        // removes it, which the cancelled case needs in order to see the warning at all.
        defaults->set(kSpaceReservationWarnedKey, c.warnedBefore);
        alerts.clear();
        response = c.answer;
        const PaletteConfiguration palette = addPalette(c.what, displayA, false);
        Setting setting = settingFor(palette, displayA);
        EXPECT_FALSE(setting.switchOn().has_value()) << c.what;
        // The executor has not run yet, so this sees the flag as stored by switchOn() itself. A
        // cancelled warning has to take it back afterwards.
        EXPECT_TRUE(reserves(palette)) << c.what << ": stored before the warning is answered";
        executor.runUntilIdle();
        EXPECT_EQ(alerts.size(), c.warns ? 1u : 0u) << c.what;
        // In the "warned before" case the prepared response is the cancelling one, so the flag
        // staying on also shows that no alert was consulted.
        EXPECT_EQ(reserves(palette), c.staysOn) << c.what;
        EXPECT_EQ(warned(), c.warnedAfter) << c.what;
        // A palette left switched on would compete with the next case's palette, and switchOn()
        // would then return a request instead of storing the flag.
        store->deletePalette(palette.id);
    }
    EXPECT_EQ(Setting::warning().messageText, "Reserving space will disable the Dock");
    EXPECT_EQ(Setting::warning().informativeText,
              "Enabling this setting will make the macOS Dock inaccessible while Zelmar Vek is running.");
    EXPECT_EQ(Setting::warning().buttons, (std::vector<std::string>{"I Understand", "Cancel"}));
}

TEST_F(SpaceReservationSettingTest, CompetingPalettesAskForConfirmationAndNoWarningFollowsIt) {
    const PaletteConfiguration first = addPalette("First", displayA, true, 64);
    const PaletteConfiguration second = addPalette("Second", displayB, true, 32);
    const PaletteConfiguration palette = addPalette("Mine", displayA, false);
    Setting setting = settingFor(palette, displayA);
    EXPECT_EQ(setting.conflictMessage(),
              "Multiple non-auto-hide palettes on attached displays ask macOS to reserve space. Only one region can "
              "be reserved. Zelmar Vek will use the “First” palette. Turn off this setting for the other palettes to "
              "resolve the conflict.")
        << "shown although this palette's switch is off";

    // Two other palettes on attached displays already reserve space, so nothing is stored and the
    // caller receives the request to show for confirmation.
    const std::optional<Setting::Request> request = setting.switchOn();
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(reserves(palette)) << "not before the confirmation";
    // Recorded by switchOn() before the confirmation is answered, so no Dock warning follows
    // later.
    EXPECT_EQ(warned(), true) << "another palette already reserved";
    EXPECT_EQ(Setting::confirmationTitle(*request), "Reserve space for the “Mine” palette?");
    EXPECT_EQ(Setting::confirmationMessage(*request),
              "Due to limitations in macOS, space can only be reserved for a single palette. Do you want to disable "
              "space reservation for the “First” and “Second” palette and enable it for the “Mine” palette?");
    // Confirming moves the reservation: the two palettes named in the request are switched off and
    // this one is switched on, which also resolves the conflict message.
    setting.confirm(*request);
    executor.runUntilIdle();
    EXPECT_TRUE(reserves(palette));
    EXPECT_FALSE(reserves(first));
    EXPECT_FALSE(reserves(second));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(setting.conflictMessage().has_value());

    setting.switchOff();
    EXPECT_FALSE(reserves(palette));
}

TEST_F(SpaceReservationSettingTest, ASwitchedOnPaletteOnADetachedDisplayCountsAsAMetWarning) {
    // The random display is not in the attached set. The palette therefore does not compete and no
    // confirmation is asked, but its stored flag still counts as proof of an earlier warning.
    const PaletteConfiguration away = addPalette("Away", Uuid::random(), true);
    const PaletteConfiguration palette = addPalette("Mine", displayA, false);
    Setting setting = settingFor(palette, displayA);
    EXPECT_FALSE(setting.switchOn().has_value());
    executor.runUntilIdle();
    EXPECT_EQ(warned(), true);
    EXPECT_TRUE(reserves(palette));
    // Without a confirmation other palettes are left untouched, so both flags are on at the end.
    EXPECT_TRUE(reserves(away));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SpaceReservationSettingTest, APaletteThatCannotReserveThereIsDisabledAndLeftAsItIs) {
    const struct Case {
        const char* what;
        std::function<void(PaletteConfiguration&)> change;
        std::optional<std::string> reason;
    } cases[] = {
        {"auto-hiding", [](PaletteConfiguration& p) { p.visibility = PaletteVisibility::autoHide; },
         "Turn off Auto-Hide to reserve space for this palette"},
        {"on the top edge and auto-hiding",
         [](PaletteConfiguration& p) {
             p.visibility = PaletteVisibility::autoHide;
             p.edge = PaletteEdge::top;
         },
         "macOS cannot reserve space at the top of the display"},
    };
    // The second case meets both conditions and expects the reason about the top edge: turning off
    // Auto-Hide would not help there, so the edge has to be checked first.
    for (const Case& c : cases) {
        const PaletteConfiguration palette = addPalette(c.what, displayA, false);
        edit(palette, c.change);
        Setting setting = settingFor(palette, displayA);
        EXPECT_EQ(setting.disabledReason(), c.reason) << c.what;
        // switchOn() returns an empty optional both when it stores the flag and when it refuses,
        // so the stored flag has to be checked as well.
        EXPECT_FALSE(setting.switchOn().has_value()) << c.what;
        executor.runUntilIdle();
        EXPECT_FALSE(reserves(palette)) << c.what;
        // Writes the flag directly into the store, past the setting. isOn() reports what is
        // stored, even while the switch is disabled.
        edit(palette, [](PaletteConfiguration& p) { p.reserveSpaceInMacOS = true; });
        EXPECT_TRUE(setting.isOn()) << c.what << ": nothing here clears a stored flag";
        store->deletePalette(palette.id);
    }
    const PaletteConfiguration elsewhere = addPalette("Elsewhere", displayB, false);
    // The palette belongs to display B, but the setting is made for display A, where it is not
    // shown. The call neither asks for confirmation nor stores anything.
    EXPECT_FALSE(settingFor(elsewhere, displayA).switchOn().has_value());
    EXPECT_FALSE(reserves(elsewhere)) << "not shown on the editor's display";
}

} // namespace
} // namespace zelmar::settings
