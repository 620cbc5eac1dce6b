/*
 * Drives the settings window through its widgets and compares the settings kept by the fixture. A
 * change made in a control goes through the service callbacks into observed values, and the window
 * redraws from those, so a field should show the stored value and not what was typed. The tests
 * let the event loop run between an action and a check where the window has to follow. Login
 * items, the update framework and Dock errors come from fakes and fixture members, which a test
 * sets before it first asks for the window if the first state matters.
 */
#include "settings/window/settings_view.h"

#include "settings/updates/update_channel_picker_view.h"
#include "settings/window/advanced_settings_tab.h"
#include "settings/window/apps_settings_tab.h"
#include "settings/window/general_settings_tab.h"

#include "editor/lists/application_bundle_identifier_list_editor.h"
#include "editor/sheets/application_list_sheet.h"

#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include "store/defaults/defaults_backend.h"

#include "platform/system/system_info.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observed.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"
#include "support/settings/fake_login_items.h"
#include "support/settings/fake_updater_controller.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's members at each call, so a test can change them after the
    // window is built. The login items and the change signal are handed over by address and have
    // to outlive the window.
    SettingsServices services() {
        SettingsServices made;
        made.global = [this]() -> const GlobalSettings& { return global.get(); };
        made.setGlobal = [this](GlobalSettings changed) { global.set(std::move(changed)); };
        // Copies the settings, changes one field and sets the whole value again, so the other
        // fields keep what they had.
        made.setShowDockIcon = [this](bool shown) {
            GlobalSettings changed = global.get();
            changed.showDockIcon = shown;
            global.set(changed);
        };
        made.loginItems = &system;
        made.isDevelopmentBuild = false;
        made.dockSettingsError = [this] { return dockError; };
        made.dockSettingsChanged = &dockChanged;
        made.retryDockSettings = [this] { ++retries; };
        made.reservationRequiresConcealment = [this] { return reserving.get(); };
        made.updater = [this] { return updater(); };
        made.openHelp = [this](std::string_view anchor) { helpOpened.emplace_back(anchor); };
        made.selectedTab = [this] { return tab.get(); };
        made.selectTab = [this](SettingsTab selected) { tab.set(selected); };
        return made;
    }

    // Builds the window on the first call and returns the same one afterwards, so whatever its
    // first state depends on must be set before that call.
    SettingsView& view() {
        if (!view_) {
            view_ = std::make_unique<SettingsView>(services());
            view_->show();
            settle();
        }
        return *view_;
    }
    // Delivers the events Qt has queued, so that pending redraws and layout are done before the
    // next check.
    static void settle() { QCoreApplication::processEvents(); }
    // Reads updatesEnabled once, when the updater is first made; changing the flag later has no
    // effect. The window and the test get the same updater.
    ZelmarVekUpdater* updater() {
        if (!updater_) {
            updater_ = ZelmarVekUpdater::create(
                std::string(updatesEnabled ? platform::kReleaseBundleIdentifier
                                           : platform::kDevelopmentBundleIdentifier),
                std::make_shared<TransientDefaultsBackend>(), {}, [this](platform::UpdaterDelegate&) {
                    return std::make_unique<test_support::FakeUpdaterController>(framework);
                });
        }
        return updater_.get();
    }

    // Set up before any window, because Qt needs its application object before a widget is made.
    QApplication& application = test_support::qtApplication();
    LogCapture log;
    Observed<GlobalSettings> global;
    Observed<bool> reserving{false};
    Observed<SettingsTab> tab{SettingsTab::general};
    test_support::FakeLoginItems system;
    std::optional<std::string> dockError;
    Signal<> dockChanged;
    int retries = 0;
    bool updatesEnabled = false;
    test_support::FakeUpdaterController::Shared framework;
    std::shared_ptr<ZelmarVekUpdater> updater_;
    std::vector<std::string> helpOpened;
    // Declared last, so it is destroyed first, while the signal, the observed values and the
    // updater it uses still exist.
    std::unique_ptr<SettingsView> view_;
};

TEST_F(SettingsViewTest, TheWindowIsAsTallAsTheSelectedTabAndOnlyTheAppsTabTakesApplications) {
    SettingsView& settings = view();
    EXPECT_EQ(settings.width(), kSettingsWindowWidth);
    std::map<SettingsTab, int> heights;
    for (const SettingsTabInfo& info : kSettingsTabs) {
        // The tab bar index is the entry's position in the table, found from its address, so the
        // table and the tab bar must keep the same order.
        settings.tabBar()->setCurrentIndex(static_cast<int>(&info - kSettingsTabs.data()));
        settle();
        EXPECT_EQ(tab.get(), info.tab);
        for (const SettingsTabInfo& other : kSettingsTabs) {
            EXPECT_EQ(settings.page(other.tab)->isVisible(), other.tab == info.tab);
        }
        EXPECT_EQ(settings.apps().excludedApps().isActive(), info.tab == SettingsTab::apps);
        // The hint of the whole window is kept for each tab; equal values below would mean that
        // the selected page does not decide the height.
        heights[info.tab] = settings.sizeHint().height();
    }
    EXPECT_NE(heights[SettingsTab::general], heights[SettingsTab::apps]);
    EXPECT_NE(heights[SettingsTab::apps], heights[SettingsTab::advanced]);

    tab.set(SettingsTab::general);
    EXPECT_FALSE(settings.apps().excludedApps().addBundleIdentifiers({"com.example.Hidden"}));
    EXPECT_TRUE(global.get().excludedRunningApplicationBundleIdentifiers.empty()) << "the collapsed tab takes none";
    tab.set(SettingsTab::apps);
    settle();
    EXPECT_TRUE(settings.apps().excludedApps().addBundleIdentifiers({"com.example.Hidden"}));
    // The same identifier in capitals is accepted but adds nothing: the list keeps its first
    // spelling, and that entry is selected.
    EXPECT_TRUE(settings.apps().excludedApps().addBundleIdentifiers({"COM.EXAMPLE.HIDDEN"}));
    EXPECT_EQ(global.get().excludedRunningApplicationBundleIdentifiers, std::vector<std::string>{"com.example.Hidden"});
    EXPECT_EQ(settings.apps().excludedApps().selection(), editor::BundleIdentifierSet{"com.example.Hidden"})
        << "the one already listed is selected";

    // A list changed elsewhere shows as stored, its duplicates kept once.
    GlobalSettings changed = global.get();
    // The empty entry is dropped and COM.B repeats com.b without regard to case, so com.b and
    // com.a are left, in that order.
    changed.excludedRunningApplicationBundleIdentifiers = {"com.b", "", "COM.B", "com.a"};
    global.set(changed);
    settle();
    EXPECT_EQ(settings.apps().excludedApps().displayedBundleIdentifiers(),
              (std::vector<std::string>{"com.b", "com.a"}));
}

TEST_F(SettingsViewTest, TheLoginSwitchShowsTheSystemsStateAndItsFailure) {
    GeneralSettingsTab& general = view().general();
    // Makes a change fail when it is tried, unlike refusal, which the window can show before any
    // attempt.
    system.failure = Error::posix(EACCES, "The autostart folder is read-only.");
    general.loginSwitch()->click();
    settle();
    // The click does not stick, as the switch follows what the system reports.
    EXPECT_FALSE(general.loginSwitch()->isChecked());
    EXPECT_FALSE(global.get().openAtLogin);
    EXPECT_FALSE(general.loginError()->isHidden());
    EXPECT_EQ(general.loginError()->text(), "The autostart folder is read-only.");

    system.failure.reset();
    general.loginSwitch()->click();
    settle();
    EXPECT_TRUE(general.loginSwitch()->isChecked());
    EXPECT_TRUE(global.get().openAtLogin);
    EXPECT_TRUE(general.loginError()->isHidden());

    // Changed in the system's own settings, then the application comes forward again.
    system.current = platform::LoginItemStatus::notRegistered;
    // The refresh also writes the setting: openAtLogin was true and follows the system back to
    // false.
    view().refreshLoginItem();
    settle();
    EXPECT_FALSE(general.loginSwitch()->isChecked());
    EXPECT_FALSE(global.get().openAtLogin);
}

// What stands in the way of the login item (another program's entry in its place) shows under the
// switch as the window opens, and disables the switch with it, before any click; once it is gone
// and the application comes forward the switch works again.
TEST_F(SettingsViewTest, WhatBlocksTheLoginItemShowsWhenTheWindowOpens) {
    const std::string refusal = "The login item cannot be changed: /home/u/.config/autostart/app.desktop belongs to "
                                "another program. Remove it to let Zelmar Vek open at login.";
    // Set before the first call of view, because the window reads the obstacle as it is built.
    system.refusal = refusal;
    GeneralSettingsTab& general = view().general();
    EXPECT_FALSE(general.loginError()->isHidden());
    EXPECT_EQ(general.loginError()->text().toStdString(), refusal);
    EXPECT_EQ(ui::disabledControlReason(*general.loginSwitch()), QString::fromStdString(refusal));
    EXPECT_TRUE(system.calls.empty()) << "no change was tried";

    system.refusal.reset();
    // Becoming active is what makes the window ask the login items again and find the obstacle
    // gone.
    view().applicationDidBecomeActive();
    settle();
    EXPECT_TRUE(general.loginError()->isHidden());
    EXPECT_TRUE(ui::isControlEnabled(*general.loginSwitch()));
    general.loginSwitch()->click();
    settle();
    EXPECT_TRUE(general.loginSwitch()->isChecked());
}

TEST_F(SettingsViewTest, ADevelopmentBuildCannotOpenAtLoginAndSaysUpdatesAreOff) {
    updatesEnabled = false;
    SettingsServices development = services();
    // The flag is part of the services, so this test changes its own copy and builds its own
    // window in place of view.
    development.isDevelopmentBuild = true;
    SettingsView settings(std::move(development));
    settings.show();
    settle();
    EXPECT_EQ(ui::disabledControlReason(*settings.general().loginSwitch()),
              QStringLiteral("Development builds cannot open at login"));
    EXPECT_FALSE(settings.general().updatesText()->isHidden());
    EXPECT_EQ(settings.general().updatesText()->text(), "Updates are disabled in development builds.");
    // The update rows are not built at all here, so the accessors give null and not a hidden
    // switch.
    EXPECT_EQ(settings.general().automaticUpdatesSwitch(), nullptr);
    EXPECT_EQ(settings.general().channelPicker(), nullptr);
}

TEST_F(SettingsViewTest, AReleaseBuildShowsTheUpdateRowsBoundToTheUpdater) {
    // Both steps come before the window: the flag picks the identifier when the updater is made,
    // and start attaches the observer that receives the framework's value below.
    updatesEnabled = true;
    updater()->start();
    GeneralSettingsTab& general = view().general();
    EXPECT_EQ(general.updatesText(), nullptr);
    ASSERT_NE(general.automaticUpdatesSwitch(), nullptr);
    ASSERT_NE(general.channelPicker(), nullptr);

    framework.automatic(true);
    settle();
    EXPECT_TRUE(general.automaticUpdatesSwitch()->isChecked()) << "the framework's value shows";
    // The switch is on because of the framework's report, so this click turns it off, and that has
    // to reach the framework.
    general.automaticUpdatesSwitch()->click();
    EXPECT_EQ(framework.calls.back(), "automatic off");

    // Changed on the updater and not in the picker, which has to follow it.
    updater()->setUpdateChannel(ZelmarVekUpdateChannel::beta);
    settle();
    EXPECT_EQ(general.channelPicker()->picker()->currentText(), "Beta") << "redrawn from the updater";
}

TEST_F(SettingsViewTest, AReservingPaletteLocksTheDockSwitchesAndAFailureOffersRetry) {
    GeneralSettingsTab& general = view().general();
    // While a palette reserves space, the switch shows on and is locked, although the stored
    // setting is still false.
    reserving.set(true);
    settle();
    EXPECT_TRUE(general.hideDockSwitch()->isChecked());
    EXPECT_TRUE(ui::disabledControlReason(*general.hideDockSwitch()).has_value());
    // Emitted by hand, so that the handler runs although the switch is locked.
    general.hideDockSwitch()->toggled(false);
    EXPECT_FALSE(global.get().hideMacOSDock) << "the stored value is left as it was";
    EXPECT_NE(general.hideDockDescription()->text().indexOf(QStringLiteral("reserve space")), -1);

    reserving.set(false);
    settle();
    // With the lock gone the switch falls back to the stored false, so the forced state was for
    // display alone.
    EXPECT_FALSE(general.hideDockSwitch()->isChecked());
    // The delay field opens in two steps: hiding the Dock, then turning the delay on. The reason
    // checked below belongs to the state between them.
    general.hideDockSwitch()->click();
    EXPECT_TRUE(global.get().hideMacOSDock);
    settle();
    EXPECT_EQ(ui::disabledControlReason(*general.delayField()),
              QStringLiteral("Turn on the Dock unhide delay to change its duration"));
    general.delaySwitch()->click();
    settle();
    EXPECT_TRUE(global.get().overrideMacOSDockAutoHideDelay);
    // 150000 is above the maximum of 99999 and is stored as the maximum.
    general.delayField()->setValue(150000);
    EXPECT_EQ(global.get().macOSDockAutoHideDelay, kMaximumDockUnhideDelay);

    EXPECT_FALSE(general.dockError()->isVisible());
    dockError = "The Dock refused the change.";
    // The signal carries no text; the window asks dockSettingsError again, so the error is set
    // before the signal is sent.
    dockChanged.emit();
    settle();
    EXPECT_TRUE(general.dockError()->isVisible());
    EXPECT_EQ(general.dockError()->text(), "The Dock refused the change.");
    general.retryButton()->click();
    EXPECT_EQ(retries, 1);
}

// Typed as the user types it, key by key and ended with Return: a value outside the range reaches
// the normalisation whole, instead of losing the keystroke that left the range.
TEST_F(SettingsViewTest, TheDockDelayFieldTakesTypedValuesThatTheNormalisationClamps) {
    GeneralSettingsTab& general = view().general();
    // The Dock has to be hidden and the delay turned on, or the field stays disabled and takes no
    // keys.
    general.hideDockSwitch()->click();
    settle();
    general.delaySwitch()->click();
    settle();
    QDoubleSpinBox& field = *general.delayField();
    ASSERT_TRUE(field.isEnabled());
    // The first two leave the range 0 to 99999 at either end and land on its bounds; the other two
    // are stored as typed, fraction included.
    const struct {
        QString typed;
        double stored;
    } cases[] = {{QStringLiteral("150000"), kMaximumDockUnhideDelay},
                 {QStringLiteral("-3"), 0},
                 {QStringLiteral("2.5"), 2.5},
                 {QStringLiteral("1500"), 1500}};
    for (const auto& c : cases) {
        // Selected first, so the typed text replaces the old value and is not added to it.
        field.selectAll();
        test_support::typeText(field, c.typed);
        test_support::pressKey(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(global.get().macOSDockAutoHideDelay, c.stored) << c.typed.toStdString();
        EXPECT_EQ(field.value(), c.stored) << "the field shows what was stored";
    }
    EXPECT_EQ(field.text(), QStringLiteral("1500.00")) << "no grouping separator";
    const std::vector<std::string> lines = log.messages("storage");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "macOS Dock auto-hide delay 150000.000000 is outside 0...99999, clamping"),
              lines.end());

    // The stepper stops at the ends of the range.
    field.selectAll();
    test_support::typeText(field, QStringLiteral("0"));
    test_support::pressKey(field, Qt::Key_Return);
    field.stepDown();
    settle();
    EXPECT_EQ(global.get().macOSDockAutoHideDelay, 0);
    // Negative zero compares equal to 0, so the check above would let it pass; the text would show
    // its minus sign.
    EXPECT_FALSE(field.text().startsWith(QLatin1Char('-'))) << field.text().toStdString();
}

TEST_F(SettingsViewTest, AdvancedPollingFieldsTakeTypedValuesThatTheBindingsClamp) {
    // Hides the fixture's member of the same name inside this test.
    AdvancedSettingsTab& tab = view().advanced();
    // Setting the text from code clears the line edit's modified flag, so the flag is set again
    // and the end of editing is signalled by hand, as if a user had typed.
    const auto type = [](editor::AppearanceValueField& field, const QString& text) {
        field.field()->setText(text);
        field.field()->setModified(true);
        Q_EMIT field.field()->editingFinished();
        settle();
    };
    // The ranges differ at the low end, 1 to 60 for the Dock and 0 to 60 for minimized windows, so
    // typing 0 stores 1 and 0.
    const struct {
        QString typed;
        std::int64_t dock;
        std::int64_t minimized;
    } cases[] = {{QStringLiteral("0"), 1, 0},
                 {QStringLiteral("-4"), 1, 0},
                 {QStringLiteral("500"), 60, 60},
                 {QStringLiteral("90"), 60, 60},
                 {QStringLiteral("30"), 30, 30}};
    for (const auto& c : cases) {
        GlobalSettings start = global.get();
        // Seven is the result of no case, so each case has to store something new to pass.
        start.dockPollingIntervalSeconds = 7;
        start.minimizedWindowPollingIntervalSeconds = 7;
        global.set(start);
        settle();
        type(*tab.dockPollingField(), c.typed);
        type(*tab.minimizedPollingField(), c.typed);
        EXPECT_EQ(global.get().dockPollingIntervalSeconds, c.dock) << c.typed.toStdString();
        EXPECT_EQ(global.get().minimizedWindowPollingIntervalSeconds, c.minimized) << c.typed.toStdString();
        EXPECT_EQ(tab.minimizedPollingField()->field()->text(), QString::number(c.minimized))
            << "the field shows what was stored";
    }
    const std::vector<std::string> lines = log.messages("storage");
    // Both lines are about the minimized field; its range includes 0, so the case that types 0
    // needs no clamping there.
    for (const char* line : {"Minimized window polling interval 500 is outside 0...60, clamping",
                             "Minimized window polling interval -4 is outside 0...60, clamping"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }

    // The steppers stop at the ends of the ranges.
    type(*tab.dockPollingField(), QStringLiteral("1"));
    // Already at the lowest value, 1, where another step down must change nothing.
    tab.dockPollingField()->stepper()->downButton()->click();
    type(*tab.minimizedPollingField(), QStringLiteral("60"));
    // The same at the upper end, from 60.
    tab.minimizedPollingField()->stepper()->upButton()->click();
    settle();
    EXPECT_EQ(global.get().dockPollingIntervalSeconds, 1);
    EXPECT_EQ(global.get().minimizedWindowPollingIntervalSeconds, 60);
}

// A typed value that the binding clamps to the value already stored changes no setting, so no
// update reaches the window: the fields still show what is stored, not what was typed.
TEST_F(SettingsViewTest, ValueFieldsShowTheStoredValueWhenAClampLeavesItAsItWas) {
    AdvancedSettingsTab& advanced = view().advanced();
    GeneralSettingsTab& general = view().general();
    GlobalSettings start = global.get();
    // The values start at their upper bounds, which is also what the typed numbers clamp to: 500
    // becomes 60 and 150000 becomes 99999.
    start.dockPollingIntervalSeconds = 60;
    start.minimizedWindowPollingIntervalSeconds = 60;
    // This and the delay override are both needed for the delay field to be enabled and take the
    // typed keys.
    start.hideMacOSDock = true;
    start.overrideMacOSDockAutoHideDelay = true;
    start.macOSDockAutoHideDelay = kMaximumDockUnhideDelay;
    global.set(start);
    settle();
    // Takes a line edit or a double spin box; for another kind of widget the second cast would
    // give null. Return ends the edit as a user would.
    const auto commit = [](QWidget& field, const QString& text) {
        field.setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(&field)) {
            line->selectAll();
        } else {
            qobject_cast<QDoubleSpinBox*>(&field)->selectAll();
        }
        test_support::typeText(field, text);
        test_support::pressKey(field, Qt::Key_Return);
        settle();
    };
    const struct {
        const char* name;
        QWidget* field;
        QString typed;
        // A function, so the text is read after the edit and not while the table is built.
        std::function<QString()> shown;
        QString stored;
    } cases[] = {
        {"Dock polling", advanced.dockPollingField()->field(), QStringLiteral("500"),
         [&] { return advanced.dockPollingField()->field()->text(); }, QStringLiteral("60")},
        {"Dock polling", advanced.dockPollingField()->field(), QStringLiteral("99999"),
         [&] { return advanced.dockPollingField()->field()->text(); }, QStringLiteral("60")},
        {"minimized polling", advanced.minimizedPollingField()->field(), QStringLiteral("500"),
         [&] { return advanced.minimizedPollingField()->field()->text(); }, QStringLiteral("60")},
        {"Dock delay", general.delayField(), QStringLiteral("150000"), [&] { return general.delayField()->text(); },
         QStringLiteral("99999.00")},
    };
    for (const auto& c : cases) {
        commit(*c.field, c.typed);
        EXPECT_EQ(c.shown().toStdString(), c.stored.toStdString()) << c.name << " typed " << c.typed.toStdString();
    }
    // Compares the whole settings value, so a change to some other field would show as well.
    EXPECT_EQ(global.get(), start) << "nothing changed";
}

TEST_F(SettingsViewTest, AdvancedSwitchesAndThePassthroughSheetEditTheStoredSettings) {
    AdvancedSettingsTab& advanced = view().advanced();
    GlobalSettings usingPrivate = global.get();
    usingPrivate.usePrivateLaunchServicesApplicationMonitoring = true;
    global.set(usingPrivate);
    settle();
    // The switch offers the public interfaces while the setting records use of the private one, so
    // each is the opposite of the other.
    EXPECT_FALSE(advanced.publicAPIsSwitch()->isChecked());
    advanced.publicAPIsSwitch()->click();
    EXPECT_FALSE(global.get().usePrivateLaunchServicesApplicationMonitoring);
    advanced.passthroughEditButton()->click();
    // The sheet is reached through the button, and ASSERT ends the test here if there is none,
    // before the next line dereferences it.
    ASSERT_NE(advanced.passthroughSheet(), nullptr);
    EXPECT_TRUE(advanced.passthroughSheet()->listEditor()->addBundleIdentifiers({"com.example.Terminal"}));
    // Stored as soon as the list changes, without closing the sheet.
    EXPECT_EQ(global.get().commandMPassthroughApps, std::vector<std::string>{"com.example.Terminal"});
}

TEST_F(SettingsViewTest, TheHelpButtonOpensTheSelectedTabsPage) {
    SettingsView& settings = view();
    tab.set(SettingsTab::apps);
    settle();
    QList<QAbstractButton*> buttons = settings.findChildren<QAbstractButton*>();
    // Found by its accessible name, so this test depends on the button keeping that label.
    const auto help = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
        return button->accessibleName() == QStringLiteral("Help");
    });
    ASSERT_NE(help, buttons.end());
    (*help)->click();
    // The anchor follows the selected tab, and the single entry shows that opening the window or
    // changing the tab opens no page by itself.
    EXPECT_EQ(helpOpened, std::vector<std::string>{"settings-apps"});
}

} // namespace
} // namespace zelmar::settings
