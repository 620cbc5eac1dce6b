#include "settings/window/advanced_settings_tab.h"

#include "settings/window/settings_rows.h"

#include "settings/permissions/permissions_view.h"
#include "settings/updates/update_channel_picker_view.h"

#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/initial_focus_catcher.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/localized_strings.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::settings {

namespace {

constexpr int kPollingFieldWidth = 40;

} // namespace

GlobalSettings writingDockPollingInterval(GlobalSettings global, std::int64_t seconds) {
    global.dockPollingIntervalSeconds = std::clamp<std::int64_t>(seconds, 1, 60);
    return global;
}

GlobalSettings writingMinimizedWindowPollingInterval(GlobalSettings global, std::int64_t seconds) {
    global.minimizedWindowPollingIntervalSeconds = GlobalSettings::normalizedMinimizedWindowPollingInterval(seconds);
    return global;
}

AdvancedSettingsTab::AdvancedSettingsTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    editor::GroupedForm* form = makeForm(this);
    editor::FormSection* section = form->addSection();
    const auto store = [&services](auto change) {
        GlobalSettings global = services.global();
        change(global);
        services.setGlobal(std::move(global));
    };

    publicAPIs_ = new editor::SwitchToggle(text("Use only public APIs to monitor running applications"));
    section->addRow(
        titledRow(text("Use only public APIs to monitor running applications"),
                  text("Public APIs are less capable and may not be able to correctly track all running applications."),
                  publicAPIs_));
    offerHelp(*publicAPIs_, services, "public-apis-for-app-monitoring");
    QObject::connect(publicAPIs_, &QAbstractButton::toggled, this, [store](bool on) {
        store([on](GlobalSettings& global) { global.usePrivateLaunchServicesApplicationMonitoring = !on; });
    });

    // The field takes any whole number, so that the setting's binding clamps it (and says so); only
    // the stepper stops at the ends of the range.
    const auto intervalField = [this](const QString& name, const QString& stepperName, double minimum) {
        constexpr double kTypedLimit = 1e9;
        auto* field = new editor::AppearanceValueField(name, {-kTypedLimit, kTypedLimit}, {}, this);
        field->stepper()->setAccessibleName(stepperName);
        field->setStepping(1, {minimum, 60});
        field->field()->setFixedWidth(kPollingFieldWidth);
        field->unitLabel()->hide();
        return field;
    };
    dockPolling_ = intervalField(text("Dock polling interval"), text("Dock polling interval in seconds"), 1);
    QWidget* dockRow = titledRow(text("Dock polling interval") + text(" (in seconds)"),
                                 text("Dock polling is active only if notification badges or Handoff support is "
                                      "enabled."),
                                 dockPolling_);
    new editor::InitialFocusCatcher(dockRow);
    offerHelp(*dockRow, services, "dock-polling-interval");
    section->addRow(dockRow);
    dockPolling_->onValueChanged = [&services](double seconds) {
        services.setGlobal(writingDockPollingInterval(services.global(), static_cast<std::int64_t>(seconds)));
    };
    dockPolling_->storedValue = [&services] {
        return static_cast<double>(services.global().dockPollingIntervalSeconds);
    };
    offerHelp(*dockPolling_->stepper(), services, "dock-polling-interval");

    minimizedPolling_ = intervalField(text("Minimized window polling interval"),
                                      text("Minimized window polling interval in seconds"), 0);
    QWidget* minimizedRow = titledRow(text("Minimized window polling interval") + text(" (in seconds)"),
                                      text("The time between minimized window thumbnail refreshes, active only while "
                                           "palettes contain minimized windows."),
                                      minimizedPolling_);
    offerHelp(*minimizedRow, services, "minimized-window-polling-interval");
    section->addRow(minimizedRow);
    minimizedPolling_->onValueChanged = [&services](double seconds) {
        services.setGlobal(
            writingMinimizedWindowPollingInterval(services.global(), static_cast<std::int64_t>(seconds)));
    };
    minimizedPolling_->storedValue = [&services] {
        return static_cast<double>(services.global().minimizedWindowPollingIntervalSeconds);
    };
    offerHelp(*minimizedPolling_->stepper(), services, "minimized-window-polling-interval");

    passthroughEdit_ = new QPushButton(text("Edit…"));
    passthroughEdit_->setAccessibleName(text("Edit Command-M passthrough applications"));
    QWidget* passthroughRow = titledRow(text("Command-M passthrough"),
                                        text("Allow Command-M (and Command-Option-M) to pass through to these apps "
                                             "instead of minimizing windows."),
                                        passthroughEdit_);
    offerHelp(*passthroughRow, services, "command-m-passthrough");
    section->addRow(passthroughRow);
    QObject::connect(passthroughEdit_, &QPushButton::clicked, this, [this] { openPassthroughSheet(); });

    fullFolder_ = new editor::SwitchToggle(text("Never show a full folder icon"));
    section->addRow(titledRow(text("Never show a full folder icon"),
                              productText("The Finder shows a slightly different icon for empty and non-empty "
                                          "folders. Enable this setting to always show the empty folder icon variant "
                                          "in %@."),
                              fullFolder_));
    offerHelp(*fullFolder_, services, "never-show-full-folder");
    QObject::connect(fullFolder_, &QAbstractButton::toggled, this,
                     [store](bool on) { store([on](GlobalSettings& global) { global.neverShowFullFolder = on; }); });

    fullTrash_ = new editor::SwitchToggle(text("Never show a full Trash icon"));
    section->addRow(titledRow(text("Never show a full Trash icon"), {}, fullTrash_));
    offerHelp(*fullTrash_, services, "never-show-full-trash");
    QObject::connect(fullTrash_, &QAbstractButton::toggled, this,
                     [store](bool on) { store([on](GlobalSettings& global) { global.neverShowFullTrash = on; }); });
}

AdvancedSettingsTab::~AdvancedSettingsTab() {
    // The sheet stands on the window, which may outlive this tab; its list reaches the settings
    // through this tab's services.
    delete passthroughSheet_;
}

void AdvancedSettingsTab::update(const GlobalSettings& global) {
    publicAPIs_->setCheckedQuietly(!global.usePrivateLaunchServicesApplicationMonitoring);
    for (const auto& [field, value] : {std::pair{dockPolling_, global.dockPollingIntervalSeconds},
                                       std::pair{minimizedPolling_, global.minimizedWindowPollingIntervalSeconds}}) {
        field->setShownValue(static_cast<double>(value));
    }
    if (passthroughSheet_) {
        passthroughSheet_->listEditor()->refresh();
    }
    fullFolder_->setCheckedQuietly(global.neverShowFullFolder);
    fullTrash_->setCheckedQuietly(global.neverShowFullTrash);
}

void AdvancedSettingsTab::openPassthroughSheet() {
    if (passthroughSheet_) {
        return;
    }
    // The sheet edits the stored list itself, so a change elsewhere shows in it and nothing is held
    // back when it closes.
    editor::BundleIdentifierListBinding binding{
        [&services = services_] { return services.global().commandMPassthroughApps; },
        [&services = services_](std::vector<std::string> identifiers) {
            GlobalSettings global = services.global();
            global.commandMPassthroughApps = std::move(identifiers);
            services.setGlobal(std::move(global));
        }};
    passthroughSheet_ =
        new editor::CommandMPassthroughSheet(std::move(binding), services_.applications,
                                             editor::helpAction(services_.openHelp, "command-m-passthrough"), window());
    QObject::connect(passthroughSheet_, &QDialog::finished, this, [this] {
        if (passthroughSheet_) {
            passthroughSheet_->deleteLater();
            passthroughSheet_ = nullptr;
        }
    });
    passthroughSheet_->open();
}

} // namespace zelmar::settings
