#pragma once

// Which icons became stale, found by comparing what the central model knew before with what it
// knows now. Neither touches the disk: every path comes from URLs and strings already held.
//
// ItemIconSourceChanges: the normalized icon paths of a palette's items that are new or changed
// between two resolutions (status, kind, icon path, bookmarks, folder alias target or location).
// Volumes are never reported: their own refresh handles them. For a changed item both its previous
// and its current icon path count; an item that left the list adds nothing.
//
// ApplicationIconSources: the bundle identifiers of running applications whose icon may have
// changed since the previous delivery: a new identity, a moved bundle or executable, a new launch
// ordinal or live process, or a launch that finished; and the Handoff item's application when it
// appeared or changed. The first delivery only records. Applications that quit add nothing.
// Main thread only.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"

namespace zelmar {

struct ItemIconSourceChanges {
    static std::set<std::string> itemIconSourceChanges(const std::vector<ResolvedItem>& previous,
                                                       const std::vector<ResolvedItem>& current);
    // The path an item's icon is drawn from: its icon-source path, else its location (as stored);
    // none for the generic folder icon.
    static std::optional<std::string> effectiveIconPath(const ResolvedItem& item);
    // Standardized ("." and ".." removed, links not followed), without a trailing separator.
    static std::string normalizedPath(const std::string& path);
};

class ApplicationIconSources {
public:
    std::set<std::string> applicationIconSourceChanges(const std::vector<RunningApplicationDescriptor>& applications,
                                                       const std::optional<HandoffActivityDescriptor>& handoff);

private:
    using Index = std::unordered_map<RunningApplicationIdentity, RunningApplicationDescriptor>;

    std::optional<Index> previousApplicationIconSources_;
    std::optional<HandoffActivityDescriptor> previousHandoffIconSource_;
};

} // namespace zelmar
