// The program on a real X server (Xvfb). The X server's pointer acts as the user: the menu-bar
// item's menu lists its entries in order without shortcuts, "Settings…" opens the settings window,
// "Open at login" shows the development build's reason, and "Hide the macOS Dock" clicked with the
// pointer hides the simulated Dock at once; after quitting the Dock's own setting is back. Skipped
// on the offscreen platform; ctest runs it under xvfb-run beside a compositing manager.

#include "support/app/editor_program_xvfb_fixture.h"

#include "app/core/windows/scene_windows.h"
#include "editor/widgets/switch_toggle.h"
#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "settings/window/advanced_settings_tab.h"
#include "settings/window/apps_settings_tab.h"
#include "settings/window/general_settings_tab.h"
#include "ui/views/disabled_reasons.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class ProgramSettingsXvfbTest : public EditorProgramXvfbTest {
protected:
    // The settings window opened on its General tab, its Dock icon switch shown; null (with a
    // failure) when it does not come.
    settings::GeneralSettingsTab* openGeneralSettings() {
        const SceneWindows& scenes = *program->sceneWindows();
        program->delegate()->presentSettings(settings::SettingsTab::general);
        if (!runUntil([&] { return scenes.settingsView() && scenes.settingsWindow()->isVisible(); })) {
            ADD_FAILURE() << "no settings window";
            return nullptr;
        }
        settings::GeneralSettingsTab& general = scenes.settingsView()->general();
        if (!runUntil([&] { return general.dockIconSwitch()->isVisible(); })) {
            ADD_FAILURE() << "no Dock icon switch";
            return nullptr;
        }
        return &general;
    }

    std::optional<PlistValue> dockAutohide() {
        const PlistDictionary dock = program->appHost()->world().prefs().readExternal("com.apple.dock");
        const PlistValue* found = dock.find("autohide");
        return found ? std::optional(*found) : std::nullopt;
    }
};

TEST_F(ProgramSettingsXvfbTest, TheMenuBarMenuOpensSettingsWhereHidingTheDockTakesEffectAtOnceAndIsGivenBack) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::optional<PlistValue> usersAutohide = dockAutohide();
    ASSERT_NE(usersAutohide, PlistValue(true)) << "the user's Dock hides already";

    // The menu-bar item's menu: its entries in order, none with a shortcut; "Settings…" chosen.
    const platform::sim::DesktopScene scene = platform::sim::desktopScene(program->appHost()->world());
    ASSERT_FALSE(scene.displays.empty());
    ASSERT_FALSE(scene.displays.front().statusItems.empty()) << "no menu-bar item";
    const Rect item = scene.displays.front().statusItems.front().frame;
    movePointerTo(Point(item.midX(), item.midY()));
    QStringList shortcuts;
    std::optional<QStringList> titles;
    const bool shown = withContextMenu(
        [&](QMenu& menu) {
            titles = titlesOf(menu);
            QAction* settings = nullptr;
            for (QAction* action : menu.actions()) {
                if (!action->shortcut().isEmpty()) {
                    shortcuts << action->text();
                }
                if (action->text() == QString::fromUtf8("Settings\u2026") && action->isEnabled()) {
                    settings = action;
                }
            }
            if (!settings) {
                menu.close();
                return;
            }
            const QPoint at = menu.mapToGlobal(menu.actionGeometry(settings).center());
            pointer->moveTo(at.x(), at.y());
            pointer->press(1);
            pointer->release(1);
        },
        1);
    ASSERT_TRUE(shown && titles) << "the menu-bar item shows no menu";
    EXPECT_TRUE(shortcuts.isEmpty()) << "entries with shortcuts: " << shortcuts.join(", ").toStdString();
    const QStringList expected{QString::fromUtf8("About Zelmar Vek Dev"),
                               QString(),
                               QString::fromUtf8("Settings\u2026"),
                               QString::fromUtf8("Palettes\u2026"),
                               "Help",
                               QString(),
                               "Quit"};
    QStringList named = *titles;
    // The update command's own title follows the build; it stands second.
    ASSERT_GE(named.size(), 2);
    named.removeAt(1);
    EXPECT_EQ(named, expected) << titles->join(" | ").toStdString();

    const SceneWindows& scenes = *program->sceneWindows();
    ASSERT_TRUE(runUntil([&] { return scenes.settingsView() && scenes.settingsWindow()->isVisible(); }))
        << "no settings window";
    // It opens below the menu bar, whose menus stay in view.
    EXPECT_GT(scenes.settingsWindow()->frameGeometry().top(),
              platform::qt::qtRectFromAppKit(scene.displays.front().menuBar).bottom())
        << "the settings window covers the menu bar";
    settings::GeneralSettingsTab& general = scenes.settingsView()->general();
    ASSERT_TRUE(runUntil([&] { return general.hideDockSwitch()->isVisible(); }));
    EXPECT_EQ(ui::disabledControlReason(*general.loginSwitch()),
              std::optional<QString>("Development builds cannot open at login"));

    // "Hide the macOS Dock" with the pointer: the simulated Dock hides at once.
    clickWidget(*general.hideDockSwitch());
    ASSERT_TRUE(runUntil([&] { return dockAutohide() == PlistValue(true); })) << "the Dock does not hide";
    test_support::grabSettledScreen("program_settings.png");

    // Quit, with the simulated Mac still there to be read.
    app::Program* running = program.get();
    QTimer::singleShot(0, [running] { running->quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(dockAutohide(), usersAutohide) << "the Dock is not given back at quit";
    program.reset();
}

// "Show Dock icon" gives the program a tile in the simulated Dock, with the badge it sets on its
// tile; turned off again, the tile goes.
TEST_F(ProgramSettingsXvfbTest, ShowingTheDockIconPutsTheProgramsTileWithItsBadgeInTheDock) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    platform::sim::World& world = program->appHost()->world();
    const std::string own = world.mainBundle().identifierOrDevelopment();
    const auto ownTile = [&]() -> std::optional<platform::sim::DesktopTile> {
        const platform::sim::DesktopScene scene = platform::sim::desktopScene(world);
        if (scene.displays.empty() || !scene.displays.front().dock) {
            return std::nullopt;
        }
        const std::vector<platform::sim::DockTile> tiles = world.dock().tiles();
        const std::vector<platform::sim::DesktopTile>& drawn = scene.displays.front().dock->tiles;
        for (std::size_t index = 0; index < tiles.size() && index < drawn.size(); ++index) {
            if (tiles[index].bundleIdentifier == own) {
                return drawn[index];
            }
        }
        return std::nullopt;
    };
    ASSERT_FALSE(ownTile()) << "the program has a tile before it asks for one";

    settings::GeneralSettingsTab* general = openGeneralSettings();
    ASSERT_NE(general, nullptr);
    ASSERT_FALSE(general->dockIconSwitch()->isChecked());
    clickWidget(*general->dockIconSwitch());
    ASSERT_TRUE(runUntil([&] { return ownTile().has_value(); })) << "the Dock shows no tile of the program";
    EXPECT_TRUE(ownTile()->isRunning);
    EXPECT_EQ(ownTile()->label, world.mainBundle().displayName);

    program->appHost()->host().dock->setOwnTileBadgeLabel("1");
    ASSERT_TRUE(runUntil([&] { return ownTile() && ownTile()->badge == "1"; })) << "the tile shows no badge";
    test_support::grabSettledScreen("program_dock_tile.png");

    clickWidget(*general->dockIconSwitch());
    ASSERT_TRUE(runUntil([&] { return !ownTile().has_value(); })) << "the tile stays";
}

// The same palette showing running applications too: the program is one of them while it shows a
// Dock icon, and a start on the settings that ask for the icon shows both tiles from the start.
class ProgramOwnTileXvfbTest : public ProgramSettingsXvfbTest {
protected:
    ProgramOwnTileXvfbTest() { includesRunningApplications = true; }

    bool paletteShowsTheProgram() {
        const platform::RunningApplicationRef own =
            program->appHost()->host().runningApplications->currentApplication();
        PaletteWindowController* shown = firstWindow();
        if (!shown) {
            return false;
        }
        for (const PalettePresentationItem& cell : shown->model()->displayedPresentationItems()) {
            const RunningApplicationIdentity* identity = cell.id.runningApplicationIdentity();
            if (cell.isRunningApplication() && identity && identity->processIdentifier == own->processIdentifier) {
                return true;
            }
        }
        return false;
    }
    bool dockShowsTheProgram() {
        platform::sim::World& world = program->appHost()->world();
        const std::vector<platform::sim::DockTile> tiles = world.dock().tiles();
        return std::any_of(tiles.begin(), tiles.end(), [&](const platform::sim::DockTile& tile) {
            return tile.bundleIdentifier == world.mainBundle().identifierOrDevelopment();
        });
    }
};

TEST_F(ProgramOwnTileXvfbTest, ThePaletteShowsTheProgramWhileItHasADockIconAlsoAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    settle();
    ASSERT_FALSE(paletteShowsTheProgram()) << "the palette shows the program before it asks for a Dock icon";

    settings::GeneralSettingsTab* general = openGeneralSettings();
    ASSERT_NE(general, nullptr);
    clickWidget(*general->dockIconSwitch());
    ASSERT_TRUE(runUntil([&] { return paletteShowsTheProgram() && dockShowsTheProgram(); }))
        << "the palette or the Dock shows no tile of the program";
    test_support::grabSettledScreen("program_palette_tile.png");

    // Quit, and start again on what the first run kept.
    test_support::quitProgram(program);
    program = makeProgram();
    ASSERT_TRUE(program->start().has_value());
    ASSERT_TRUE(runUntil([&] { return paletteShowsTheProgram() && dockShowsTheProgram(); }))
        << "after a restart the palette or the Dock shows no tile of the program";
}

} // namespace
} // namespace zelmar::app
