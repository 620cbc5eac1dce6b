#include "settings/window/general_settings_tab.h"

#include "settings/window/settings_rows.h"

#include "settings/permissions/permissions_view.h"
#include "settings/updates/update_channel_picker_view.h"

#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/initial_focus_catcher.h"
#include "editor/widgets/switch_toggle.h"
#include "editor/widgets/typed_value_spin_box.h"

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

GeneralSettingsTab::GeneralSettingsTab(const SettingsServices& services, LoginItemController& loginItem,
                                       QWidget* parent)
    : QWidget(parent), services_(services), loginItem_(loginItem) {
    editor::GroupedForm* form = makeForm(this);
    editor::FormSection* section = form->addSection();

    loginSwitch_ = new editor::SwitchToggle(productText("Open %@ at login"));
    section->addRow(titledRow(productText("Open %@ at login"),
                              productText("Automatically open %@ when you log in to your Mac."), loginSwitch_));
    if (services_.isDevelopmentBuild) {
        ui::setDisabledReason(*loginSwitch_, text("Development builds cannot open at login"));
    }
    offerHelp(*loginSwitch_, services_, "open-at-login");
    QObject::connect(loginSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        loginItem_.setEnabled(on);
        GlobalSettings global = services_.global();
        global.openAtLogin = loginItem_.isEnabled();
        services_.setGlobal(std::move(global));
    });
    loginError_ = new QLabel;
    loginError_->setWordWrap(true);
    loginError_->setStyleSheet(QStringLiteral("color: red"));
    loginError_->setContentsMargins(10, 0, 10, 6);
    section->addRow(loginError_);

    dockIconSwitch_ = new editor::SwitchToggle(text("Show Dock icon"));
    section->addRow(titledRow(text("Show Dock icon"),
                              QString::fromStdString(localizedString(
                                  "Show an icon for %@ in the macOS Dock and in palettes that include running apps. "
                                  "%@ always has a menu bar icon.",
                                  {"Zelmar Vek", "Zelmar Vek"})),
                              dockIconSwitch_));
    offerHelp(*dockIconSwitch_, services_, "show-dock-icon");
    QObject::connect(dockIconSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (services_.setShowDockIcon) {
            services_.setShowDockIcon(on);
        }
    });

    hideDockSwitch_ = new editor::SwitchToggle(text("Hide the macOS Dock"));
    section->addRow(titledRow(text("Hide the macOS Dock"), {}, hideDockSwitch_, &hideDockDescription_));
    offerHelp(*hideDockSwitch_, services_, "hide-macos-dock");
    QObject::connect(hideDockSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingHideSwitch(on));
    });

    delayControls_ = new QWidget;
    auto* controls = new QHBoxLayout(delayControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    // The field takes any number, so that the delay's normalisation clamps it (and logs it).
    auto* delayField = new editor::TypedValueSpinBox({0, kMaximumDockUnhideDelay}, delayControls_);
    delayField_ = delayField;
    delayField_->setAccessibleName(text("Delay before unhiding the macOS Dock in seconds"));
    delayField_->setDecimals(2);
    delayField_->setSingleStep(1);
    delayField_->setGroupSeparatorShown(false);
    delayField_->setAlignment(Qt::AlignRight);
    delayField_->setFixedWidth(90);
    controls->addWidget(delayField_);
    offerHelp(*delayField_, services_, "dock-unhide-delay");
    delayField->onValueChanged = [this](double seconds) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingDelay(seconds));
    };
    delayField->storedValue = [this] { return services_.global().macOSDockAutoHideDelay; };
    delaySwitch_ = new editor::SwitchToggle(text("Delay before unhiding the macOS Dock"));
    auto* delayContent = new QWidget;
    auto* delayLayout = new QHBoxLayout(delayContent);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayLayout->setSpacing(8);
    delayLayout->addWidget(delayControls_);
    delayLayout->addWidget(delaySwitch_);
    offerHelp(*delaySwitch_, services_, "dock-unhide-delay");
    QObject::connect(delaySwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingDelaySwitch(on));
    });
    delayRow_ = titledRow(text("Delay before unhiding the macOS Dock"),
                          text("Override the delay in seconds before the macOS Dock unhides itself."), delayContent);
    new editor::InitialFocusCatcher(delayRow_);
    section->addRow(delayRow_);

    dockErrorRow_ = new QWidget;
    auto* errorLayout = new QHBoxLayout(dockErrorRow_);
    errorLayout->setContentsMargins(10, 6, 10, 6);
    errorLayout->setSpacing(6);
    dockError_ = new QLabel(dockErrorRow_);
    dockError_->setWordWrap(true);
    dockError_->setStyleSheet(QStringLiteral("color: red"));
    errorLayout->addWidget(dockError_, 1, Qt::AlignTop);
    retry_ = new QPushButton(text("Retry"), dockErrorRow_);
    retry_->setAccessibleName(text("Retry macOS Dock settings changes"));
    ui::setControlHelp(*retry_, text("Retry applying or restoring the macOS Dock settings"));
    errorLayout->addWidget(retry_, 0, Qt::AlignTop);
    QObject::connect(retry_, &QPushButton::clicked, this, [this] {
        if (services_.retryDockSettings) {
            services_.retryDockSettings();
        }
    });
    section->addRow(dockErrorRow_);

    if (ZelmarVekMinimizedWindowsEnableCoordinator* coordinator =
            services_.minimizedWindows ? services_.minimizedWindows() : nullptr;
        coordinator && services_.mainExecutor) {
        PermissionsViewServices permissions{coordinator->sharedPermissionsModel(),
                                            services_.mainExecutor,
                                            services_.clock,
                                            services_.system,
                                            services_.openHelp,
                                            sheetRoomBelow};
        permissionsRow_ =
            new PermissionsRowView(std::move(permissions),
                                   {[coordinator] { return coordinator->showsPermissionDetails(); },
                                    [coordinator](bool shown) { coordinator->setShowsPermissionDetails(shown); }},
                                   [coordinator] { coordinator->resumeAfterPermissionDetails(); });
        form->addSection()->addRow(permissionsRow_);
    }

    ZelmarVekUpdater* updater = services_.updater ? services_.updater() : nullptr;
    if (updater && updater->isEnabled()) {
        automaticUpdatesSwitch_ = new editor::SwitchToggle(text("Check for updates automatically"));
        section->addRow(titledRow(text("Check for updates automatically"), {}, automaticUpdatesSwitch_));
        offerHelp(*automaticUpdatesSwitch_, services_, "check-for-updates");
        QObject::connect(automaticUpdatesSwitch_, &QAbstractButton::toggled, this,
                         [updater](bool on) { updater->setAutomaticallyChecksForUpdates(on); });
        channelPicker_ = new UpdateChannelPicker(*updater);
        section->addRow(titledRow(text("Update channel"), {}, channelPicker_));
        offerHelp(*channelPicker_, services_, "update-channel");
    } else {
        updatesText_ = secondaryLabel(text("Updates are disabled in development builds."), this);
        updatesText_->setContentsMargins(10, 6, 10, 6);
        section->addRow(updatesText_);
    }
}

void GeneralSettingsTab::update(const GlobalSettings& global, bool reserving,
                                const std::optional<std::string>& dockError, const ZelmarVekUpdater* updater) {
    reserving_ = reserving;
    loginSwitch_->setCheckedQuietly(loginItem_.isEnabled());
    // What stands in the way of any change disables the switch and is said under it at once, not
    // only after a click that fails.
    const std::optional<std::string>& refusal = loginItem_.changeRefusal();
    if (!services_.isDevelopmentBuild) {
        ui::setDisabledReason(*loginSwitch_, refusal ? std::optional(QString::fromStdString(*refusal)) : std::nullopt);
    }
    const std::optional<std::string>& loginError =
        loginItem_.lastErrorDescription() ? loginItem_.lastErrorDescription() : refusal;
    loginError_->setText(QString::fromStdString(loginError.value_or("")));
    loginError_->setVisible(loginError.has_value());
    dockIconSwitch_->setCheckedQuietly(global.showDockIcon);

    const DockSettingsState dock{global, reserving};
    hideDockSwitch_->setCheckedQuietly(dock.hideSwitchValue());
    setReason(*hideDockSwitch_, dock.hideSwitchDisabledReason());
    hideDockDescription_->setText(QString::fromStdString(dock.hideSwitchDescription()));
    delaySwitch_->setCheckedQuietly(dock.delaySwitchValue());
    {
        const QSignalBlocker blocker(delayField_);
        delayField_->setValue(global.macOSDockAutoHideDelay);
    }
    setReason(*delayControls_, dock.delayControlsDisabledReason());
    setReason(*delayRow_, dock.delayRowDisabledReason());

    dockError_->setText(QString::fromStdString(dockError.value_or("")));
    dockErrorRow_->setVisible(dockError.has_value());
    // Reading the updater's values here redraws the rows when the updater changes them.
    if (updater && automaticUpdatesSwitch_) {
        automaticUpdatesSwitch_->setCheckedQuietly(updater->automaticallyChecksForUpdates());
    }
    if (updater && channelPicker_) {
        (void)updater->updateChannel();
        channelPicker_->refresh();
    }
}

} // namespace zelmar::settings
