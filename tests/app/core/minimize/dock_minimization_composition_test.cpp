/*
 * Runs the whole application against a simulated system to check how minimized windows in a
 * palette affect the Dock's preferences and how a running window utility changes the minimization
 * policy. Permissions and preferences are set before launch, then a palette is stored to create
 * the demand. The outcome is read from the simulated preference domain and from the minimization
 * coordinator's state.
 */
#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"

#include "platform/sim/apps/world_apps.h"

#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zelmar::app {
namespace {

class DockMinimizationCompositionTest : public AppCoreTest {
protected:
    // Returns a copy because the dictionary is local to the call. An absent key gives nullopt,
    // which lets a test tell a removed setting from one written with some value.
    std::optional<PlistValue> dockValue(std::string_view key) {
        const PlistDictionary domain = world->prefs().readExternal("com.apple.dock");
        const PlistValue* value = domain.find(key);
        return value ? std::optional(*value) : std::nullopt;
    }
    // Replaces the whole list of palettes with one new palette under a random id, then drains the
    // executor so that the consequences can be checked on return.
    void showMinimizedWindows(bool shown) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", Uuid::random());
        palette.displayMode = PaletteDisplayMode::everyDisplay;
        palette.showsMinimizedWindows = shown;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
    }
};

TEST_F(DockMinimizationCompositionTest, APaletteShowingMinimizedWindowsTakesOverTheDocksEffectUntilTheQuit) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    // Stands for the user's own choice and must be present before launch. The other two keys are
    // left unset, so after the quit they have to be absent again, not merely reset to some value.
    world->prefs().setExternal("com.apple.dock", "mineffect", PlistValue("scale"));
    launch();
    application().becomeActive();
    executor.runUntilIdle();
    showMinimizedWindows(false);
    EXPECT_EQ(dockValue("mineffect"), PlistValue("scale")) << "no demand, no takeover";

    showMinimizedWindows(true);
    EXPECT_EQ(dockValue("genie-speed"), PlistValue(0.0));
    EXPECT_EQ(dockValue("mineffect"), PlistValue("genie"));
    EXPECT_EQ(dockValue("minimize-to-application"), PlistValue(true));
    ASSERT_TRUE(controller().minimizationCoordinator());
    ASSERT_TRUE(controller().minimizationCoordinator()->state());
    EXPECT_TRUE(controller().minimizationCoordinator()->state()->dockIsReady)
        << "told once the Dock restarted with them";
    // The preference domain now says "genie", yet the settings object keeps reporting the value
    // from before the takeover.
    EXPECT_EQ(components().dock.dockSettings->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::scale);

    application().terminate();
    executor.runUntilIdle();
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(dockValue("mineffect"), PlistValue("scale"));
    EXPECT_FALSE(dockValue("genie-speed"));
    EXPECT_FALSE(dockValue("minimize-to-application"));
}

// Before the display's record is confirmed no palette model exists, so the palettes need no running
// applications; the minimization policy still needs the running window utilities.
TEST_F(DockMinimizationCompositionTest, AWindowUtilityIsSeenWhileNoPaletteModelNeedsTheRunningApplications) {
    constexpr const char* kWindowShadeRedux = "com.totallynotmalicious.WindowShadeRedux";
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    // Not a Boolean: the utility's settings cannot be read, so it is taken to claim everything.
    world->prefs().setExternal(kWindowShadeRedux, "Enabled", PlistValue(std::int64_t{1}));
    launch();
    application().becomeActive();
    executor.runUntilIdle();
    showMinimizedWindows(true);
    ASSERT_TRUE(components().central.zelmarModel->paletteModels().empty());
    // The state may be empty, so a placeholder text stands in for it and the wait below can poll
    // without dereferencing nothing.
    const auto reason = [&] {
        const auto& state = controller().minimizationCoordinator()->state();
        return state ? state->reason() : std::string("uninitialized");
    };
    // The utility's preferences are already in place but it is not running, so the settings alone
    // do not hold interception back. The later change of reason then comes from the launch.
    ASSERT_EQ(reason(), "ready");

    ASSERT_TRUE(world->apps().install("WindowShade Redux.app", "/Applications/WindowShade Redux.app"));
    ASSERT_TRUE(world->apps().launch(kWindowShadeRedux));
    // The launch is noticed some turns later, hence the wait. The check after it shows the actual
    // reason if the expected one never came.
    test_support::runUntil(executor, [&] { return reason() == "compatibility"; });
    EXPECT_EQ(reason(), "compatibility");
    EXPECT_FALSE(controller().minimizationCoordinator()->service().interceptsEvents());
}

} // namespace
} // namespace zelmar::app
