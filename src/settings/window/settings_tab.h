#pragma once

// The settings window's tabs, in their order, with their titles, symbols and the help anchors of
// the window's help button. Pure.

#include <array>
#include <string_view>

namespace zelmar::settings {

enum class SettingsTab { general, apps, advanced };

// The window's width; its height is the selected tab's.
inline constexpr int kSettingsWindowWidth = 450;

struct SettingsTabInfo {
    SettingsTab tab;
    std::string_view title;
    std::string_view symbol;
    std::string_view helpAnchor;
};

inline constexpr std::array kSettingsTabs{
    SettingsTabInfo{SettingsTab::general, "General", "gearshape", "settings-general"},
    SettingsTabInfo{SettingsTab::apps, "Apps", "app.badge", "settings-apps"},
    SettingsTabInfo{SettingsTab::advanced, "Advanced", "gearshape.2", "settings-advanced"},
};

} // namespace zelmar::settings
