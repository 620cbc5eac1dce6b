#include "support/app/app_core_fixture.h"

#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_windows.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class DockMinimizationCompositionTest : public AppCoreTest {
protected:
    std::optional<PlistValue> dockValue(std::string_view key) {
        const PlistDictionary domain = world->prefs().readExternal("com.apple.dock");
        const PlistValue* value = domain.find(key);
        return value ? std::optional(*value) : std::nullopt;
    }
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
    EXPECT_EQ(components().dockSettings->defaultMinimizedWindowAnimation(), MinimizedWindowAnimation::scale);

    application().terminate();
    executor.runUntilIdle();
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(dockValue("mineffect"), PlistValue("scale"));
    EXPECT_FALSE(dockValue("genie-speed"));
    EXPECT_FALSE(dockValue("minimize-to-application"));
}

} // namespace
} // namespace zelmar::app
