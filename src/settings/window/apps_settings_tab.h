#pragma once

// AppsSettingsTab: the Apps page of the settings window: the applications no palette shows while
// they run, in the application list editor bound to the stored list; it takes additions only while
// the Apps page is the selected one. Main thread only.

#include "settings/window/settings_services.h"

#include "editor/lists/application_bundle_identifier_list_editor.h"

#include <QWidget>

namespace zelmar::settings {

class AppsSettingsTab final : public QWidget {
public:
    AppsSettingsTab(const SettingsServices& services, QWidget* parent = nullptr);
    void update(const GlobalSettings& global, bool isActive);
    editor::ApplicationBundleIdentifierListEditor& excludedApps() const { return *excluded_; }

private:
    editor::ApplicationBundleIdentifierListEditor* excluded_ = nullptr;
};

} // namespace zelmar::settings
