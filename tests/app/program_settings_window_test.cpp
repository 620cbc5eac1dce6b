/*
 * Operates the settings window of a running program and checks that what is done there reaches the
 * things behind it: the autostart entry in the temporary folder, the simulated Dock's preferences
 * and the controller's store. Each test starts the program, opens the window through openSettings
 * and ends with quit, which runs the event loop to its end. Effects that arrive through the event
 * loop are awaited with runEventsUntil, while those expected at once are checked directly after
 * the call. The traffic is tested the other way too, with changes and foreign files made outside
 * the window that it has to show.
 */
#include "support/app/program_fixture.h"

#include "app/core/windows/scene_windows.h"
#include "settings/permissions/permissions_view.h"
#include "settings/window/advanced_settings_tab.h"
#include "settings/window/apps_settings_tab.h"
#include "settings/window/general_settings_tab.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "editor/lists/application_bundle_identifier_list_editor.h"
#include "editor/sheets/application_list_sheet.h"
#include "editor/widgets/switch_toggle.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolTip>

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zelmar::app {
namespace {

class ProgramSettingsWindowTest : public ProgramTest {
protected:
    // Needs a started program. The view is tested before the window is dereferenced, because
    // neither is assumed to exist until the event loop has run.
    settings::SettingsView& openSettings() {
        program.delegate()->presentSettings();
        EXPECT_TRUE(runEventsUntil([&] {
            return program.sceneWindows()->settingsView() && program.sceneWindows()->settingsWindow()->isVisible();
        }));
        return *program.sceneWindows()->settingsView();
    }
    // Reads the Dock's domain anew on each call, so it can be polled. An absent key gives nullopt
    // and is thereby distinct from a stored false; the value is copied out because the dictionary
    // is local.
    std::optional<PlistValue> dockAutohide() {
        const PlistDictionary dock = program.appHost()->world().prefs().readExternal("com.apple.dock");
        const PlistValue* found = dock.find("autohide");
        return found ? std::optional(*found) : std::nullopt;
    }
    // Returns once the event loop has ended. The program object still exists then, so a test can
    // look at what quitting left behind.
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
    // Makes sure that the entry found further down was written by the switch and not by the
    // program's start.
    ASSERT_FALSE(std::filesystem::exists(entry));

    // A development build shows the switch disabled; its setter is what turning it on runs.
    view.general().loginSwitch()->toggled(true);
    // Checked without running events: the entry has to be written by the time the call returns,
    // whereas the switch's own state is waited for below.
    ASSERT_TRUE(std::filesystem::exists(entry));
    std::ifstream file(entry);
    std::ostringstream text;
    text << file.rdbuf();
    // The closing quote and the line break are part of the search, so the path must be quoted and
    // followed by no arguments.
    EXPECT_NE(text.str().find("Exec=\"" + bundle.executablePath().string() + "\"\n"), std::string::npos) << text.str();
    EXPECT_TRUE(runEventsUntil([&] { return view.general().loginSwitch()->isChecked(); }));
    EXPECT_TRUE(program.delegate()->controller()->store().global().openAtLogin);

    view.general().hideDockSwitch()->click();
    // An empty optional is unequal to any value, so the wait also goes on while the key does not
    // exist yet.
    EXPECT_TRUE(runEventsUntil([&] { return dockAutohide() == PlistValue(true); }));

    view.general().loginSwitch()->toggled(false);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(program.delegate()->controller()->store().global().openAtLogin);
    quit();
    // Either a stored false or no key at all passes, since both differ from true.
    EXPECT_NE(dockAutohide(), PlistValue(true)) << "the Dock is given back at quit";
}

TEST_F(ProgramSettingsWindowTest, TheDisabledLoginSwitchOfADevelopmentBuildShowsItsReasonWhenHovered) {
    ASSERT_TRUE(program.start().has_value());
    editor::SwitchToggle& login = *openSettings().general().loginSwitch();
    ASSERT_FALSE(login.isEnabled());

    const QPoint centre = login.rect().center();
    QHelpEvent hover(QEvent::ToolTip, centre, login.mapToGlobal(centre));
    // The event is delivered directly, so the test neither moves a pointer nor waits for the
    // tooltip delay, and the text can be read as soon as sendEvent returns.
    QCoreApplication::sendEvent(&login, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Development builds cannot open at login"));
    // The tooltip belongs to the whole application, so it is taken down here lest it remain for a
    // later test in the same process.
    QToolTip::hideText();
    quit();
}

TEST_F(ProgramSettingsWindowTest, EditOpensThePassthroughSheetOverTheSettingsWindowBoundToTheStoredList) {
    ASSERT_TRUE(program.start().has_value());
    settings::SettingsView& view = openSettings();
    view.tabBar()->setCurrentIndex(2);
    // Confirms that index 2 is the advanced tab; if the tabs are reordered, the test stops here
    // and not at a later, less obvious check.
    ASSERT_TRUE(runEventsUntil([&] { return view.advanced().isVisible(); }));
    settings::AdvancedSettingsTab& advanced = view.advanced();
    // A null pointer stands for a closed sheet, both here and after Done.
    ASSERT_EQ(advanced.passthroughSheet(), nullptr);

    advanced.passthroughEditButton()->click();
    editor::ApplicationListSheet* sheet = advanced.passthroughSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(runEventsUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->parentWidget(), program.sceneWindows()->settingsWindow()) << "a sheet on the settings window";
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    editor::ApplicationBundleIdentifierListEditor* list = sheet->listEditor();
    // This identifier is displayed although the stored list does not hold it. Once Mail is added
    // the store has one entry and the editor two rows, which is why Mail is expected at row 1.
    EXPECT_EQ(list->displayedBundleIdentifiers(), std::vector<std::string>{"com.adobe.Photoshop"});

    // The row names the installed application as the workspace finds it.
    EXPECT_TRUE(list->addBundleIdentifiers({"com.example.Mail"}));
    // Asks the store afresh at every call, so the same lambda serves before and after the later
    // edits.
    const auto stored = [this] { return program.delegate()->controller()->store().global().commandMPassthroughApps; };
    EXPECT_EQ(stored(), std::vector<std::string>{"com.example.Mail"});
    ASSERT_EQ(list->list()->count(), 2);
    EXPECT_EQ(list->list()->item(1)->text().toStdString(), "Mail\ncom.example.Mail");

    // A change made elsewhere shows in the open sheet.
    GlobalSettings changed = program.delegate()->controller()->store().global();
    changed.commandMPassthroughApps.push_back("com.example.Notes");
    program.delegate()->controller()->store().setGlobal(changed);
    // Three rows are the one displayed from the beginning plus the two stored, Mail and Notes.
    EXPECT_TRUE(runEventsUntil([&] { return list->list()->count() == 3; }));

    sheet->doneButton()->click();
    EXPECT_TRUE(runEventsUntil([&] { return advanced.passthroughSheet() == nullptr; }));
    EXPECT_EQ(stored(), (std::vector<std::string>{"com.example.Mail", "com.example.Notes"})) << "Done keeps every edit";
    quit();
}

// On the simulated Mac every permission is granted, Shortcuts Events included although nothing has
// started it: the summary read as the window first opens says so, and nothing is logged as
// undeterminable.
TEST_F(ProgramSettingsWindowTest, ThePermissionsSummaryOfTheFirstOpeningAgreesWithTheGrantedPermissions) {
    ASSERT_TRUE(program.start().has_value());
    // Has to come before the window opens, because the permissions are read then and the point is
    // a summary made while this process is not running.
    ASSERT_FALSE(program.appHost()->world().apps().process("com.apple.shortcuts.events"))
        << "Shortcuts Events runs before anything asked for it";
    settings::PermissionsRowView* row = openSettings().general().permissionsRow();
    ASSERT_NE(row, nullptr);
    // Waits for any text other than the placeholder, so a wrong verdict fails in the comparison
    // below with its wording shown and not as a timeout.
    ASSERT_TRUE(
        runEventsUntil([&] { return row->summaryText()->text() != QStringLiteral("Checking permissions\u2026"); }));
    EXPECT_EQ(row->summaryText()->text(), QStringLiteral("All permissions have been granted"));
    for (const std::string& line : log.messages("app")) {
        EXPECT_EQ(line.find("Could not determine Automation permission"), std::string::npos) << line;
    }
    quit();
}

// Another program's autostart entry in the place of ours: the window says so as it opens, under the
// switch, before anything is clicked, and leaves the entry alone.
TEST_F(ProgramSettingsWindowTest, AForeignAutostartEntryIsExplainedAsTheWindowOpens) {
    ASSERT_TRUE(program.start().has_value());
    const platform::BundleInfo bundle = program.appHost()->host().systemInfo->mainBundle();
    const std::filesystem::path entry =
        folder / "config" / "autostart" / (bundle.identifierOrDevelopment() + ".desktop");
    // Needed because an ofstream does not create missing folders.
    std::filesystem::create_directories(entry.parent_path());
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
    // The temporary stream is closed at the end of this statement, so the entry is complete on
    // disk before the window opens and looks at it.
    std::ofstream(entry) << foreign;
    settings::SettingsView& view = openSettings();
    // isHidden reports the label's own state, while isVisible would also depend on the widgets
    // that contain it.
    ASSERT_TRUE(runEventsUntil([&] { return !view.general().loginError()->isHidden(); }))
        << "nothing is said under the switch";
    EXPECT_EQ(view.general().loginError()->text().toStdString(),
              "The login item cannot be changed: " + entry.string() +
                  " belongs to another program. Remove it to let Zelmar Vek open at login.");
    std::ifstream kept(entry);
    std::ostringstream text;
    text << kept.rdbuf();
    // The text is compared in full, so rewriting the entry in even a slightly different form would
    // count as touching it.
    EXPECT_EQ(text.str(), foreign);
    quit();
}

} // namespace
} // namespace zelmar::app
