#pragma once

// The pages of the settings window. Each builds its rows once and `update`s them from the values
// the view read, showing stored values without announcing them as the user's changes.
// - General: open at login (with the system's error under it), the Dock icon, the macOS Dock
//   settings (with the Dock preference controller's error and "Retry"), and the update rows, or in
//   a development build the text that updates are off.
// - Apps: the applications no palette shows while they run, in the application list editor bound to
//   the stored list; it takes additions only while the Apps tab is the selected one.
// - Advanced: public-API monitoring, the two polling intervals (clamped by their bindings), the
//   Command-M passthrough applications and the full folder and Trash icons. "Edit…" opens the
//   passthrough sheet over the window, its list bound to the stored list, with the built-in
//   passthrough applications first; "Done" closes it, and nothing runs then.
// Main thread only.

#include "settings/dock/dock_settings_bindings.h"
#include "settings/login/login_item_controller.h"
#include "settings/window/settings_services.h"

#include "editor/sheets/application_list_sheet.h"
#include "editor/widgets/appearance/appearance_value_field.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QDoubleSpinBox;

namespace zelmar::editor {
class SwitchToggle;
} // namespace zelmar::editor

namespace zelmar::settings {

class UpdateChannelPicker;
class PermissionsRowView;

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

class AppsSettingsTab final : public QWidget {
public:
    AppsSettingsTab(const SettingsServices& services, QWidget* parent = nullptr);
    void update(const GlobalSettings& global, bool isActive);
    editor::ApplicationBundleIdentifierListEditor& excludedApps() const { return *excluded_; }

private:
    editor::ApplicationBundleIdentifierListEditor* excluded_ = nullptr;
};

class AdvancedSettingsTab final : public QWidget {
public:
    AdvancedSettingsTab(const SettingsServices& services, QWidget* parent = nullptr);
    ~AdvancedSettingsTab() override;
    void update(const GlobalSettings& global);

    editor::SwitchToggle* publicAPIsSwitch() const { return publicAPIs_; }
    editor::AppearanceValueField* dockPollingField() const { return dockPolling_; }
    editor::AppearanceValueField* minimizedPollingField() const { return minimizedPolling_; }
    QPushButton* passthroughEditButton() const { return passthroughEdit_; }
    // The open passthrough sheet; none while it is closed.
    editor::ApplicationListSheet* passthroughSheet() const { return passthroughSheet_; }
    editor::SwitchToggle* fullFolderSwitch() const { return fullFolder_; }
    editor::SwitchToggle* fullTrashSwitch() const { return fullTrash_; }

private:
    void openPassthroughSheet();

    const SettingsServices& services_;
    editor::SwitchToggle* publicAPIs_ = nullptr;
    editor::AppearanceValueField* dockPolling_ = nullptr;
    editor::AppearanceValueField* minimizedPolling_ = nullptr;
    QPushButton* passthroughEdit_ = nullptr;
    QPointer<editor::ApplicationListSheet> passthroughSheet_;
    editor::SwitchToggle* fullFolder_ = nullptr;
    editor::SwitchToggle* fullTrash_ = nullptr;
};

// Advanced's bindings: Dock polling clamped to 1…60 silently; minimized-window polling through the
// global settings' normalisation (0…60, logged).
GlobalSettings writingDockPollingInterval(GlobalSettings global, std::int64_t seconds);
GlobalSettings writingMinimizedWindowPollingInterval(GlobalSettings global, std::int64_t seconds);

} // namespace zelmar::settings
