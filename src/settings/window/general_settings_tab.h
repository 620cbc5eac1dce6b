#pragma once

// GeneralSettingsTab: the General page of the settings window: open at login (with the system's
// error under it), the Dock icon, the macOS Dock settings (with the Dock preference controller's
// error and "Retry"), and the update rows, or in a development build the text that updates are
// off. It builds its rows once and `update`s them from the values the window read, showing stored
// values without announcing them as the user's changes. Main thread only.

#include "settings/dock/dock_settings_bindings.h"
#include "settings/login/login_item_controller.h"
#include "settings/window/settings_services.h"

#include <QWidget>

#include <optional>
#include <string>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace zelmar::editor {
class SwitchToggle;
} // namespace zelmar::editor

namespace zelmar::settings {

class PermissionsRowView;
class UpdateChannelPicker;

class GeneralSettingsTab final : public QWidget {
public:
    GeneralSettingsTab(const SettingsServices& services, LoginItemController& loginItem, QWidget* parent = nullptr);
    void update(const GlobalSettings& global, bool reserving, const std::optional<std::string>& dockError,
                const ZelmarVekUpdater* updater);

    editor::SwitchToggle* loginSwitch() const { return loginSwitch_; }
    QLabel* loginError() const { return loginError_; }
    editor::SwitchToggle* dockIconSwitch() const { return dockIconSwitch_; }
    editor::SwitchToggle* hideDockSwitch() const { return hideDockSwitch_; }
    QLabel* hideDockDescription() const { return hideDockDescription_; }
    editor::SwitchToggle* delaySwitch() const { return delaySwitch_; }
    QDoubleSpinBox* delayField() const { return delayField_; }
    QWidget* delayRow() const { return delayRow_; }
    QLabel* dockError() const { return dockError_; }
    QPushButton* retryButton() const { return retry_; }
    // The development text; none where the update rows show.
    QLabel* updatesText() const { return updatesText_; }
    editor::SwitchToggle* automaticUpdatesSwitch() const { return automaticUpdatesSwitch_; }
    UpdateChannelPicker* channelPicker() const { return channelPicker_; }
    PermissionsRowView* permissionsRow() const { return permissionsRow_; }

private:
    const SettingsServices& services_;
    LoginItemController& loginItem_;
    editor::SwitchToggle* loginSwitch_ = nullptr;
    QLabel* loginError_ = nullptr;
    editor::SwitchToggle* dockIconSwitch_ = nullptr;
    editor::SwitchToggle* hideDockSwitch_ = nullptr;
    QLabel* hideDockDescription_ = nullptr;
    QWidget* delayRow_ = nullptr;
    QWidget* delayControls_ = nullptr;
    QDoubleSpinBox* delayField_ = nullptr;
    editor::SwitchToggle* delaySwitch_ = nullptr;
    QWidget* dockErrorRow_ = nullptr;
    QLabel* dockError_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* updatesText_ = nullptr;
    editor::SwitchToggle* automaticUpdatesSwitch_ = nullptr;
    UpdateChannelPicker* channelPicker_ = nullptr;
    PermissionsRowView* permissionsRow_ = nullptr;
    bool reserving_ = false;
};

} // namespace zelmar::settings
