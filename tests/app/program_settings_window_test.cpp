#include "support/app/program_fixture.h"

#include "app/core/windows/scene_windows.h"
#include "settings/window/settings_tabs_view.h"

#include "platform/sim/system/preferences/world_prefs.h"

#include "editor/widgets/switch_toggle.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zelmar::app {
namespace {

class ProgramSettingsWindowTest : public ProgramTest {
protected:
    settings::SettingsView& openSettings() {
        program.delegate()->presentSettings();
        EXPECT_TRUE(runEventsUntil([&] {
            return program.sceneWindows()->settingsView() && program.sceneWindows()->settingsWindow()->isVisible();
        }));
        return *program.sceneWindows()->settingsView();
    }
    std::optional<PlistValue> dockAutohide() {
        const PlistDictionary dock = program.appHost()->world().prefs().readExternal("com.apple.dock");
        const PlistValue* found = dock.find("autohide");
        return found ? std::optional(*found) : std::nullopt;
    }
    void quit() {
        QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
};

TEST_F(ProgramSettingsWindowTest, OpenAtLoginWritesTheAutostartEntryAndHidingTheDockTakesEffectAtOnce) {
    ASSERT_TRUE(program.start().has_value());
    settings::SettingsView& view = openSettings();
    const platform::BundleInfo bundle = program.appHost()->host().systemInfo->mainBundle();
    const std::filesystem::path entry =
        folder / "config" / "autostart" / (bundle.identifierOrDevelopment() + ".desktop");
    ASSERT_FALSE(std::filesystem::exists(entry));

    // A development build shows the switch disabled; its setter is what turning it on runs.
    view.general().loginSwitch()->toggled(true);
    ASSERT_TRUE(std::filesystem::exists(entry));
    std::ifstream file(entry);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Exec=\"" + bundle.executablePath().string() + "\"\n"), std::string::npos) << text.str();
    EXPECT_TRUE(runEventsUntil([&] { return view.general().loginSwitch()->isChecked(); }));
    EXPECT_TRUE(program.delegate()->controller()->store().global().openAtLogin);

    view.general().hideDockSwitch()->click();
    EXPECT_TRUE(runEventsUntil([&] { return dockAutohide() == PlistValue(true); }));

    view.general().loginSwitch()->toggled(false);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(program.delegate()->controller()->store().global().openAtLogin);
    quit();
    EXPECT_NE(dockAutohide(), PlistValue(true)) << "the Dock is given back at quit";
}

} // namespace
} // namespace zelmar::app
