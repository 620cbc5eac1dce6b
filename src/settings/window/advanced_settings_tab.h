#pragma once

// AdvancedSettingsTab: the Advanced page of the settings window: public-API monitoring, the two
// polling intervals (clamped by their bindings), the Command-M passthrough applications and the
// full folder and Trash icons. "Edit…" opens the passthrough sheet over the window, its list bound
// to the stored list, with the built-in passthrough applications first; "Done" closes it, and
// nothing runs then. It `update`s its rows from the values the window read. Main thread only.

#include "settings/window/settings_services.h"

#include "editor/sheets/command_m_passthrough_sheet.h"
#include "editor/widgets/appearance/appearance_value_field.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QPushButton;

namespace zelmar::editor {
class SwitchToggle;
} // namespace zelmar::editor

namespace zelmar::settings {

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
    editor::CommandMPassthroughSheet* passthroughSheet() const { return passthroughSheet_; }
    editor::SwitchToggle* fullFolderSwitch() const { return fullFolder_; }
    editor::SwitchToggle* fullTrashSwitch() const { return fullTrash_; }

private:
    void openPassthroughSheet();

    const SettingsServices& services_;
    editor::SwitchToggle* publicAPIs_ = nullptr;
    editor::AppearanceValueField* dockPolling_ = nullptr;
    editor::AppearanceValueField* minimizedPolling_ = nullptr;
    QPushButton* passthroughEdit_ = nullptr;
    QPointer<editor::CommandMPassthroughSheet> passthroughSheet_;
    editor::SwitchToggle* fullFolder_ = nullptr;
    editor::SwitchToggle* fullTrash_ = nullptr;
};

// Advanced's bindings: Dock polling clamped to 1…60 silently; minimized-window polling through the
// global settings' normalisation (0…60, logged).
GlobalSettings writingDockPollingInterval(GlobalSettings global, std::int64_t seconds);
GlobalSettings writingMinimizedWindowPollingInterval(GlobalSettings global, std::int64_t seconds);

} // namespace zelmar::settings
