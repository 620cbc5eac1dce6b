#pragma once

// DockIconRequirement: a reason that keeps the Dock icon shown whatever the setting says.

#include <set>

namespace zelmar::app {

enum class DockIconRequirement { accessibilityPermission, accessibilityWarning, keptSettingsNotice, updateSession };

using DockIconRequirements = std::set<DockIconRequirement>;

} // namespace zelmar::app
