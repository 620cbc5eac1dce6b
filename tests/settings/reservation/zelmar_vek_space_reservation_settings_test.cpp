/*
 * Checks how one palette takes the reserved screen space over from the others, using a palette
 * store filled by the fixture. A request is made first and holds copies of the palettes that
 * compete at that moment; apply then works on the store as it stands by then, so the tests change
 * the store between the two steps. Applying switches the chosen palette on and the listed ones
 * off, or leaves them alone when the chosen one cannot have space on that display. Disabling takes
 * a palette id and needs no request.
 */
#include "settings/reservation/zelmar_vek_space_reservation_settings.h"

#include "foundation/logging/log_sink.h"

#include "support/settings/palette_store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

using Settings = ZelmarVekSpaceReservationSettings;

class SpaceReservationSettingsTest : public ::testing::Test, protected test_support::PaletteStoreFixture {
protected:
    // Looks the palette up again by id, so edits made since addPalette returned its copy count in
    // the list of others; the name still comes from the copy. The palette must still be in the
    // store, because the lookup result is dereferenced.
    Settings::Request requestFor(const PaletteConfiguration& palette, const Uuid& display) {
        return {Uuid::random(), palette.id, display, palette.name,
                Settings::otherReservingPalettes(*store->palette(palette.id), store->palettes(), attached)};
    }
    static std::vector<std::string> names(const std::vector<PaletteConfiguration>& palettes) {
        std::vector<std::string> made;
        for (const PaletteConfiguration& palette : palettes) {
            made.push_back(palette.name);
        }
        return made;
    }

    const Uuid displayA = Uuid::random();
    const Uuid displayB = Uuid::random();
    // Left out of attached, so it stands for a display that is unplugged.
    const Uuid detached = Uuid::random();
    std::set<Uuid> attached{displayA, displayB};
    LogCapture log;
};

TEST_F(SpaceReservationSettingsTest, TheOthersAreListedInPriorityOrderAndGiveTheReservationUp) {
    const PaletteConfiguration chosen = addPalette("Chosen", displayA, false);
    EXPECT_TRUE(requestFor(chosen, displayA).otherPalettes.empty()) << "no other palette asks";

    const PaletteConfiguration small = addPalette("Small", displayA, true, 32);
    // Big is added last yet has to come first, so the list cannot simply follow the order of
    // creation.
    const PaletteConfiguration big = addPalette("Big", displayB, true, 80);
    // The chosen palette asks too while the request is made, which shows that it is left out for
    // being itself and not for being off.
    edit(chosen, [](PaletteConfiguration& palette) { palette.reserveSpaceInMacOS = true; });
    const Settings::Request request = requestFor(chosen, displayA);
    EXPECT_EQ(names(request.otherPalettes), (std::vector<std::string>{"Big", "Small"}))
        << "the winner first, the palette itself left out even while it asks";

    // Off again, so that apply has a switch to make; the request still holds Big and Small.
    edit(chosen, [](PaletteConfiguration& palette) { palette.reserveSpaceInMacOS = false; });
    Settings::apply(request, *store, attached);
    EXPECT_TRUE(reserves(chosen));
    EXPECT_FALSE(reserves(small));
    EXPECT_FALSE(reserves(big));
}

TEST_F(SpaceReservationSettingsTest, OnlyListedPalettesThatStillAskLoseTheReservation) {
    const PaletteConfiguration chosen = addPalette("Chosen", displayA, false);
    const PaletteConfiguration stops = addPalette("Stops", displayA, true);
    const PaletteConfiguration keeps = addPalette("Keeps", displayB, true);
    const PaletteConfiguration deleted = addPalette("Deleted", displayB, true);
    const Settings::Request request = requestFor(chosen, displayA);
    ASSERT_EQ(request.otherPalettes.size(), 3u);

    // From here the store moves away from the request: Late asks but is not listed, Stops is
    // listed but no longer asks, and Deleted is gone.
    const PaletteConfiguration late = addPalette("Late", displayB, true);
    edit(stops, [](PaletteConfiguration& palette) { palette.reserveSpaceInMacOS = false; });
    store->deletePalette(deleted.id);
    // A rename makes no difference: the request holds the old name, and Keeps loses the
    // reservation all the same.
    edit(keeps, [](PaletteConfiguration& palette) { palette.name = "Keeps, renamed"; });
    Settings::apply(request, *store, attached);
    EXPECT_TRUE(reserves(chosen));
    EXPECT_FALSE(reserves(keeps));
    EXPECT_FALSE(reserves(stops));
    EXPECT_TRUE(reserves(late)) << "it started asking after the request was made";
    EXPECT_FALSE(store->palette(deleted.id).has_value());
}

TEST_F(SpaceReservationSettingsTest, APaletteThatCannotHaveSpaceThereIsNeverSwitchedOn) {
    const PaletteConfiguration other = addPalette("Other", displayA, true);
    // Each case changes a palette set to display A and then asks for space on the given display.
    // Display B is refused for the unchanged palette but accepted once it is shown on every
    // display.
    const struct Case {
        const char* what;
        std::function<void(PaletteConfiguration&)> change;
        Uuid display;
        bool switchedOn;
    } cases[] = {
        {"shown there", [](PaletteConfiguration&) {}, displayA, true},
        {"set to another display", [](PaletteConfiguration&) {}, displayB, false},
        {"shown on every display",
         [](PaletteConfiguration& palette) { palette.displayMode = PaletteDisplayMode::everyDisplay; }, displayB, true},
        {"auto-hiding", [](PaletteConfiguration& palette) { palette.visibility = PaletteVisibility::autoHide; },
         displayA, false},
        {"on the top edge", [](PaletteConfiguration& palette) { palette.edge = PaletteEdge::top; }, displayA, false},
    };
    for (const Case& c : cases) {
        const PaletteConfiguration palette = addPalette(c.what, displayA, false);
        edit(palette, c.change);
        // A case that succeeds leaves the other palette switched off, so it is set to ask again
        // before each request.
        edit(other, [](PaletteConfiguration& stored) { stored.reserveSpaceInMacOS = true; });
        // Built by hand, as the display asked for may differ from the one the palette is set to.
        const Settings::Request request{Uuid::random(), palette.id, c.display, palette.name, {other}};
        Settings::apply(request, *store, attached);
        EXPECT_EQ(reserves(palette), c.switchedOn) << c.what;
        EXPECT_EQ(reserves(other), !c.switchedOn) << c.what << ": the others change only with it";
        store->deletePalette(palette.id);
    }

    // Its display is not attached: nobody competes, and the display test passes through its targeting.
    const PaletteConfiguration away = addPalette("Away", detached, false);
    const Settings::Request request = requestFor(away, detached);
    EXPECT_TRUE(request.otherPalettes.empty());
    Settings::apply(request, *store, attached);
    EXPECT_TRUE(reserves(away));
    // Still on from the last case, which refused the switch, and the empty list names nothing to
    // turn off.
    EXPECT_TRUE(reserves(other));

    // The second id is random and matches no stored palette, so the listed one has to keep its
    // reservation.
    Settings::apply({Uuid::random(), Uuid::random(), displayA, "Gone", {other}}, *store, attached);
    EXPECT_TRUE(reserves(other)) << "a deleted palette's request is ignored";
    // Refused and outdated requests leave no log line, unlike disabling a missing palette.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SpaceReservationSettingsTest, DisablingSwitchesOnePaletteOffAndLogsAMissingOne) {
    const PaletteConfiguration palette = addPalette("Palette", displayA, true);
    Settings::disable(palette.id, *store);
    EXPECT_FALSE(reserves(palette));
    const Uuid missing = Uuid::random();
    Settings::disable(missing, *store);
    EXPECT_EQ(log.messages("storage"),
              std::vector<std::string>{"Cannot disable space reservation for missing palette " + missing.uuidString()});
}

} // namespace
} // namespace zelmar::settings
