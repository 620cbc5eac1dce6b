/*
 * Checks when updatePalette takes the space reservation away from a palette because an edit makes
 * it start to auto-hide, for the whole palette or on a single display. The tests store a palette,
 * edit a copy and pass the copy to updatePalette, which judges the edit against what is stored.
 * The result is read from the stored palette and from the "storage" log. The rule works in one
 * direction only, and it concerns the change, not the state of being auto-hidden.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

#include <functional>

namespace zelmar::testing {
namespace {

// A palette reserving space, shown on displays 901 and 902, whose visibility varies by display.
class StoreSpaceReservationTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
    }

    static PaletteConfiguration reservingPalette() {
        PaletteConfiguration palette = makePalette(1);
        palette.displayMode = PaletteDisplayMode::multipleDisplays;
        palette.singleDisplayRecordID = uuidNumber(901);
        palette.multipleDisplayRecordIDs = {uuidNumber(901), uuidNumber(902)};
        palette.varyByDisplay.insert(PaletteDisplayAttribute::visibility);
        palette.reserveSpaceInMacOS = true;
        return palette;
    }

    // The settings start as a copy of the palette's own at the time of the call, and only
    // visibility is marked as overridden. An entry already under the key is replaced. The key is a
    // plain string, so a test can pass one that names no display.
    static void overrideVisibility(PaletteConfiguration& palette, const std::string& key,
                                   PaletteVisibility visibility) {
        PaletteDisplaySettings settings = palette.displaySettings();
        settings.visibility = visibility;
        palette.displayConfigurations.insert_or_assign(key, PaletteDisplayConfiguration::withOverriddenAttributes(
                                                                settings, {PaletteDisplayAttribute::visibility}));
    }

    std::unique_ptr<ZelmarStore> store_;
    LogCapture capture_;
};

TEST_F(StoreSpaceReservationTest, ASwitchToAutoHideAnywhereTheEditConcernsGivesUpTheReservation) {
    struct Case {
        const char* name;
        // Shapes the palette before it is stored; edit is then applied to a copy, so the two
        // differ by the edit alone.
        std::function<void(PaletteConfiguration&)> prepareStored;
        std::function<void(PaletteConfiguration&)> edit;
        bool keepsReservation;
    };
    const std::string d1 = uuidNumber(901).uuidString();
    const std::string d3 = uuidNumber(903).uuidString();
    const auto none = [](PaletteConfiguration&) {};
    // The last two cases keep the reservation: in one the palette was already auto-hiding and only
    // its name changes, in the other the override sits under a key that matches no display.
    const std::vector<Case> cases{
        {"palette level", none, [](PaletteConfiguration& p) { p.visibility = PaletteVisibility::autoHide; }, false},
        {"an added override", none,
         [&](PaletteConfiguration& p) { overrideVisibility(p, d1, PaletteVisibility::autoHide); }, false},
        {"a removed override that kept a display no longer targeted shown",
         [&](PaletteConfiguration& p) {
             p.visibility = PaletteVisibility::autoHide;
             p.multipleDisplayRecordIDs.insert(uuidNumber(903));
             overrideVisibility(p, d3, PaletteVisibility::show);
         },
         [&](PaletteConfiguration& p) {
             p.multipleDisplayRecordIDs.erase(uuidNumber(903));
             // Display 903 was shown through its override while the palette itself auto-hides.
             // Without the override it falls back to the palette's value, so it goes from shown to
             // auto-hidden. That counts as a switch although the same edit stops targeting the
             // display.
             p.displayConfigurations.erase(d3);
         },
         false},
        {"auto-hiding before and after", [](PaletteConfiguration& p) { p.visibility = PaletteVisibility::autoHide; },
         [](PaletteConfiguration& p) { p.name = "Renamed"; }, true},
        {"a key that is no identifier", none,
         [](PaletteConfiguration& p) { overrideVisibility(p, "not-a-display", PaletteVisibility::autoHide); }, true},
    };
    for (const Case& testCase : cases) {
        PaletteConfiguration stored = reservingPalette();
        testCase.prepareStored(stored);
        // Replaces the palette left by the previous case. The log is cleared after this, so that
        // only lines from updatePalette are compared.
        store_->setPalettes({stored});
        capture_.clear();
        PaletteConfiguration edited = stored;
        testCase.edit(edited);

        store_->updatePalette(edited);

        EXPECT_EQ(store_->palettes()[0].reserveSpaceInMacOS, testCase.keepsReservation) << testCase.name;
        const std::vector<std::string> expectedLines =
            testCase.keepsReservation
                ? std::vector<std::string>{}
                : std::vector<std::string>{"Disabled macOS space reservation for palette " +
                                           uuidNumber(1).uuidString() + " because visibility changed to Auto-Hide"};
        EXPECT_EQ(capture_.messages("storage"), expectedLines) << testCase.name;
    }
}

// With no reservation to give up, the switch to auto-hide must leave the rest of the edit
// untouched, so the whole palette is compared and not just the flag.
TEST_F(StoreSpaceReservationTest, WithoutAReservationTheEditIsStoredAsMadeAndNothingIsLogged) {
    PaletteConfiguration stored = reservingPalette();
    stored.reserveSpaceInMacOS = false;
    store_->setPalettes({stored});
    PaletteConfiguration edited = stored;
    edited.visibility = PaletteVisibility::autoHide;

    store_->updatePalette(edited);

    EXPECT_EQ(store_->palettes()[0], edited);
    EXPECT_TRUE(capture_.messages("storage").empty());
}

// The reservation is false both in the stored palette and in the edit, so a true value afterwards
// could only come from the update itself.
TEST_F(StoreSpaceReservationTest, TurningAutoHideOffNeverTurnsTheReservationBackOn) {
    PaletteConfiguration stored = reservingPalette();
    stored.reserveSpaceInMacOS = false;
    stored.visibility = PaletteVisibility::autoHide;
    store_->setPalettes({stored});
    PaletteConfiguration edited = stored;
    edited.visibility = PaletteVisibility::show;

    store_->updatePalette(edited);

    EXPECT_FALSE(store_->palettes()[0].reserveSpaceInMacOS);
    EXPECT_EQ(store_->palettes()[0].visibility, PaletteVisibility::show);
}

} // namespace
} // namespace zelmar::testing
