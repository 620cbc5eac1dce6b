#pragma once

// PaletteContentSources: what a palette shows besides its configuration and its resolved pinned
// items, as the content layout takes it. The defaults are a palette with nothing running, nothing
// saved, no exclusions, no process filter, no edit mode, no Handoff item and no injected cells.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/saved_application_descriptor.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

struct PaletteContentSources {
    // The palette's available running applications.
    std::vector<RunningApplicationDescriptor> runningApplications = {};
    // Descriptions of applications that are not running, by bundle identifier.
    std::map<std::string, SavedApplicationDescriptor> savedApplications = {};
    // Bundle identifiers no palette shows as running applications.
    std::set<std::string> excludedBundleIdentifiers = {};
    // When present (and not editing), only the running applications of these processes show.
    std::optional<std::set<std::int32_t>> displayProcessFilter = {};
    // An edit mode is active: every cell shows, and each application shows once.
    bool isEditing = false;
    std::optional<HandoffActivityDescriptor> handoffActivity = {};
    // Cells injected into sections (1-based section number; out-of-range numbers are clamped),
    // such as minimized windows.
    std::map<std::int64_t, std::vector<PalettePresentationItem>> additionalSectionItems = {};
    // Which running application holds which pinned item or claim; computed afresh when absent.
    std::optional<PaletteApplicationOwnershipSnapshot> ownershipSnapshot = {};

    bool operator==(const PaletteContentSources&) const = default;
};

} // namespace zelmar
