/*
 * Runs live preference updates against a simulated Dock and checks what they answer: true when the
 * Dock confirmed the value, false when the key or value has no live path, and an error when
 * storing failed or the Dock refused, deferred or did not confirm the change. Each update gets a
 * store callback that receives the normalized value before the Dock's setter is called, so a
 * change that fails in the Dock has still been stored. The Dock's functions are looked up when the
 * object under test is built, so a test that removes one must do so before it calls live().
 */
#include "dock/preferences/live/zelmar_vek_dock_live_preferences.h"

#include "platform/sim/dock/world_dock.h"

#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zelmar {
namespace {

using platform::sim::DockEdge;
using platform::sim::WorldDockLive;

class DockLivePreferencesTest : public platform::sim::SimWorldTest {
public:
    // Each call looks the functions up again and builds a new object, so between two calls only
    // the simulated Dock carries state over. A test that is about one set of lookups keeps the
    // returned object instead.
    ZelmarVekDockLivePreferences live() {
        return ZelmarVekDockLivePreferences(ZelmarVekDockLivePreferences::Functions::resolve(host.dockLiveCalls));
    }
    WorldDockLive& dockLive() { return world->dock().live(); }
};

TEST_F(DockLivePreferencesTest, UpdatesStoreFirstAndProveTheChangeOrAnswerThatNoLivePathExists) {
    // One row is one update on a Dock of its own. The outcome and the stored value are checked
    // apart because they can differ: a refused value stores nothing, while a value that the Dock
    // did not confirm has been stored although the update fails.
    struct Case {
        const char* what;
        std::string key;
        std::optional<PlistValue> value;
        // Runs after the world is built and before the functions are looked up; an empty function
        // leaves the Dock as it is.
        std::function<void(platform::sim::World&)> setUp;
        // true or false, or the failure's description.
        std::variant<bool, std::string> outcome;
        // The value the store callback must receive, after rounding and defaults. Nothing here
        // means that the callback must not be called at all.
        std::optional<PlistValue> stored;
        // A part of an expected log message. An empty text means that no message is looked for,
        // not that the log must be empty.
        std::string logged;
    };
    // The default delay is a float, and 0.15F widened to a double is about 0.150000006, which does
    // not equal the double 0.15. The 0.5 used in other rows is exact in both types and needs no
    // such care.
    const PlistValue quarterish(static_cast<double>(0.15F));
    // Tile sizes of 16 and 128 are both accepted, but the range is checked before rounding: 15.9
    // is refused although it would round to 16. 64.5 becomes 65, where rounding to even would give
    // 64. A missing value has a default for auto-hide, effect and delay, but not for the tile
    // size. A Dock that reads auto-hide as 2, or the effect as 0 or 4, is refused before anything
    // is stored. The minimize read-back is compared with its type, so the number 1 does not
    // confirm true.
    const std::vector<Case> cases = {
        {"the smallest tile size", "tilesize", PlistValue(16.0), {}, true, PlistValue(16.0), ""},
        {"the largest tile size", "tilesize", PlistValue(128.0), {}, true, PlistValue(128.0), ""},
        {"a half point rounds away from zero", "tilesize", PlistValue(64.5), {}, true, PlistValue(65.0), ""},
        {"a whole number of points", "tilesize", PlistValue(std::int64_t{40}), {}, true, PlistValue(40.0), ""},
        {"a tile size below the range",
         "tilesize",
         PlistValue(15.9),
         {},
         false,
         std::nullopt,
         "Live Dock preference contract is unavailable for tilesize, using stored preferences"},
        {"a tile size above the range", "tilesize", PlistValue(128.1), {}, false, std::nullopt, "for tilesize"},
        {"a tile size as text", "tilesize", PlistValue("64"), {}, false, std::nullopt, "for tilesize"},
        {"no tile size", "tilesize", std::nullopt, {}, false, std::nullopt, "for tilesize"},
        {"a NaN tile size", "tilesize", PlistValue(std::nan("")), {}, false, std::nullopt, "for tilesize"},
        {"a tile size the Dock does not take", "tilesize", PlistValue(64.0),
         [](platform::sim::World& w) { w.dock().live().ignoreSetter("CoreDockSetTileSize"); },
         std::string("The macOS Dock did not confirm the live value for tilesize."), PlistValue(64.0),
         "Dock tile size verification failed: requested points=64.000000"},
        {"an orientation the Dock does not know",
         "orientation",
         PlistValue("top"),
         {},
         false,
         std::nullopt,
         "for orientation"},
        {"an orientation", "orientation", PlistValue("left"), {}, true, PlistValue("left"), ""},
        {"an orientation still turning", "orientation", PlistValue("left"),
         [](platform::sim::World& w) { w.dock().setDefersOrientation(true); },
         std::string("The macOS Dock has not finished changing its orientation."), PlistValue("left"), ""},
        {"no auto-hide value requests false", "autohide", std::nullopt, {}, true, PlistValue(false), ""},
        {"auto-hide as a Boolean", "autohide", PlistValue(true), {}, true, PlistValue(true), ""},
        {"auto-hide of one half", "autohide", PlistValue(0.5), {}, false, std::nullopt, "for autohide"},
        {"an auto-hide state the Dock reads as 2", "autohide", PlistValue(true),
         [](platform::sim::World& w) { w.dock().live().setAutoHideReading(2); }, false, std::nullopt, "for autohide"},
        {"auto-hide the Dock does not take", "autohide", PlistValue(true),
         [](platform::sim::World& w) { w.dock().live().ignoreSetter("CoreDockSetAutoHideEnabled"); },
         std::string("The macOS Dock did not confirm the live value for autohide."), PlistValue(true),
         "Dock auto-hide verification failed: requested=1, readback=0"},
        {"auto-hide refused with a status", "autohide", PlistValue(true),
         [](platform::sim::World& w) { w.dock().live().failStatus("CoreDockSetAutoHideEnabled", -4); },
         std::string("CoreDockSetAutoHideEnabled failed with status -4."), PlistValue(true),
         "Could not update live Dock preference autohide: "},
        {"no minimize effect stores genie", "mineffect", std::nullopt, {}, true, PlistValue("genie"), ""},
        {"the scale effect", "mineffect", PlistValue("scale"), {}, true, PlistValue("scale"), ""},
        {"an effect outside the table", "mineffect", PlistValue("bounce"), {}, false, std::nullopt, "for mineffect"},
        {"a Dock reporting effect 0", "mineffect", PlistValue("suck"),
         [](platform::sim::World& w) { w.dock().live().setEffectReading(0); }, false, std::nullopt, "for mineffect"},
        {"a Dock reporting effect 4", "mineffect", PlistValue("suck"),
         [](platform::sim::World& w) { w.dock().live().setEffectReading(4); }, false, std::nullopt, "for mineffect"},
        {"no delay sends the default", "autohide-delay", std::nullopt, {}, true, quarterish, ""},
        {"a delay", "autohide-delay", PlistValue(0.5), {}, true, PlistValue(0.5), ""},
        {"a negative delay", "autohide-delay", PlistValue(-1.0), {}, false, std::nullopt, "for autohide-delay"},
        {"a delay as a Boolean", "autohide-delay", PlistValue(true), {}, false, std::nullopt, "for autohide-delay"},
        {"a delay beyond a float", "autohide-delay", PlistValue(1e300), {}, false, std::nullopt, "for autohide-delay"},
        {"a Dock without its delay entry", "autohide-delay", PlistValue(0.5),
         [](platform::sim::World& w) { w.dock().live().setPreferenceEntry("autohideDelay", std::nullopt); }, false,
         std::nullopt, "for autohideDelay"},
        {"minimizing into the application",
         "minimize-to-application",
         PlistValue(true),
         {},
         true,
         PlistValue(true),
         ""},
        {"a minimize read-back of the number 1", "minimize-to-application", PlistValue(true),
         [](platform::sim::World& w) { w.dock().live().keepEntryAs("minimizeToApplication", PlistValue(1)); },
         std::string("The macOS Dock did not confirm the live value for minimizeToApplication."), PlistValue(true), ""},
        {"a key without a live path", "no-bouncing", PlistValue(true), {}, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Google Test calls SetUp once per test, not per row. Calling it again gives each row a
        // new starting state; otherwise an ignored setter or a forced reading from one row would
        // spoil the next. It has to come before the row's own setUp, which changes the new world.
        SetUp();
        if (c.setUp) {
            c.setUp(*world);
        }
        // Starts before live() so that messages from the function lookup are captured too.
        LogCapture logs;
        std::optional<PlistValue> stored;
        // `stored` keeps only the last value, so the count is needed to notice a second call of
        // the callback.
        int stores = 0;
        const Expected<bool, Error> answer = live().update(c.key, c.value, [&](const PlistValue& value) {
            ++stores;
            stored = value;
            return Expected<void, Error>{};
        });
        // The pointer is null when the row holds an error text, which selects the branch that
        // expects a failure.
        if (const bool* expected = std::get_if<bool>(&c.outcome)) {
            // A failed ASSERT leaves the whole test and not just this row, so the rows after it do
            // not run. That keeps the dereference on the next line from touching an answer without
            // a value.
            ASSERT_TRUE(answer) << answer.error().description;
            EXPECT_EQ(*answer, *expected);
        } else {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().description, std::get<std::string>(c.outcome));
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(stores, 1);
        if (!c.logged.empty()) {
            EXPECT_TRUE(test_support::logContains(logs, c.logged));
        }
        // A confirmed update must not log a failure, and neither must a key that simply has no
        // live path. That key is named because it answers false, just as the refused values do.
        if (c.key == "no-bouncing" || (answer && *answer)) {
            EXPECT_FALSE(test_support::logContains(logs, "Could not update live Dock preference"));
        }
    }
}

TEST_F(DockLivePreferencesTest, TheRunningDockTakesLiveChangesAndForgetsThemWhenItStartsAgain) {
    // Reports success without writing anything. That is what lets the relaunch below show that
    // live changes exist only in the running Dock.
    const auto store = [](const PlistValue&) { return Expected<void, Error>{}; };
    ASSERT_TRUE(live().update("tilesize", PlistValue(16.0), store).value());
    EXPECT_EQ(world->dock().tileSize(), 16);
    // The smallest size is sent a hair above 0, and 0 is read back as right.
    EXPECT_EQ(dockLive().getTileSize(), std::nextafter(0.0F, 1.0F));
    ASSERT_TRUE(live().update("tilesize", PlistValue(128.0), store).value());
    // 128 points are the top of the scale and read back as exactly 1.0F, so an exact comparison is
    // right and no nudge like the one at the lower end is needed.
    EXPECT_EQ(dockLive().getTileSize(), 1.0F);
    ASSERT_TRUE(live().update("autohide", PlistValue(true), store).value());
    ASSERT_TRUE(live().update("orientation", PlistValue("right"), store).value());
    EXPECT_TRUE(world->dock().autoHide());
    EXPECT_EQ(world->dock().edge(), DockEdge::right);
    world->dock().relaunch();
    // Nothing was written to the domain, so the new Dock reads what it held before.
    EXPECT_FALSE(world->dock().autoHide());
    EXPECT_EQ(world->dock().edge(), DockEdge::bottom);
}

TEST_F(DockLivePreferencesTest, AStoreStepThatFailsLeavesTheDockUnchanged) {
    const Expected<bool, Error> answer =
        live().update("autohide", PlistValue(true), [](const PlistValue&) -> Expected<void, Error> {
            return unexpected(Error::posix(5, "no space"));
        });
    ASSERT_FALSE(answer);
    // The callback's own error comes back unchanged, so a caller sees why storing failed.
    EXPECT_EQ(answer.error().description, "no space");
    EXPECT_FALSE(world->dock().autoHide());
    // An unchanged Dock could also come from a setter that was called and refused. The count of 0
    // proves that the update stopped before it reached the Dock.
    EXPECT_EQ(dockLive().setterCalls(), 0);
}

TEST_F(DockLivePreferencesTest, MissingFunctionsAreLoggedOnceAndASetterWithoutItsGetterIsNotLookedUp) {
    dockLive().removeFunction("CoreDockGetTileSize");
    dockLive().removeFunction("CoreDockCopyPreferences");
    LogCapture logs;
    // Kept as one object so that the messages checked below come from a single lookup.
    const ZelmarVekDockLivePreferences preferences = live();
    EXPECT_TRUE(test_support::logContains(logs, "Live Dock preference interface is unavailable: CoreDockGetTileSize"));
    EXPECT_TRUE(
        test_support::logContains(logs, "Live Dock preference interface is unavailable: CoreDockCopyPreferences"));
    // Only the getter is reported. Without it a new size could not be read back and confirmed, so
    // the tile size has no live path even though its setter is there.
    EXPECT_FALSE(test_support::logContains(logs, "unavailable: CoreDockSetTileSize"));
    const auto store = [](const PlistValue&) { return Expected<void, Error>{}; };
    // A missing function gives false rather than an error, so the caller can fall back to stored
    // preferences. Auto-hide does not use either of the removed functions and still goes live.
    EXPECT_FALSE(preferences.update("tilesize", PlistValue(48.0), store).value());
    EXPECT_FALSE(preferences.update("autohide-delay", PlistValue(0.5), store).value());
    EXPECT_TRUE(preferences.update("autohide", PlistValue(true), store).value());

    // Finishing a dictionary update needs the copy function; other keys need nothing.
    EXPECT_TRUE(preferences.finishPendingUpdate("tilesize"));
    // Here the missing function is an error, unlike in update(): the change may already be in the
    // Dock, so false would hide that it still has to be settled some other way.
    const Expected<void, Error> finished = preferences.finishPendingUpdate("autohide-delay");
    ASSERT_FALSE(finished);
    EXPECT_TRUE(isDockLiveFailure(finished.error(), DockLiveFailure::completionUnavailable));
    EXPECT_TRUE(test_support::logContains(logs, "Could not finish pending live Dock preference autohide-delay: "));
}

TEST_F(DockLivePreferencesTest, OrientationIsConfirmedOnceTheDockHasTurnedWhateverThePinning) {
    world->dock().setDefersOrientation(true);
    const auto store = [](const PlistValue&) { return Expected<void, Error>{}; };
    const ZelmarVekDockLivePreferences preferences = live();
    ASSERT_TRUE(isDockLiveFailure(preferences.update("orientation", PlistValue("left"), store).error(),
                                  DockLiveFailure::orientationPending));
    // Not turned yet is a plain false, which a caller may ask about again.
    EXPECT_FALSE(preferences.confirmsOrientation("left").value());
    world->dock().applyPendingOrientation();
    EXPECT_TRUE(preferences.confirmsOrientation("left").value());
    EXPECT_FALSE(preferences.confirmsOrientation("bottom").value());
    // "top" is no edge the Dock knows, so the answer is an error. With false a caller would go on
    // waiting for a turn that cannot come.
    EXPECT_TRUE(
        isDockLiveFailure(preferences.confirmsOrientation("top").error(), DockLiveFailure::completionUnavailable));
}

} // namespace
} // namespace zelmar
