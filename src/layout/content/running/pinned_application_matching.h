#pragma once

// Pinned application matching: which running launch each pinned application item shows, from the
// launch the palette's ownership has given it, and which running applications no pinned item shows.
//
// An item shows the first running application, in the given order, that is the launch it holds,
// carries its bundle identifier (letter case ignored) and is the same application (an unsettled
// identity, no custom identifiers, equal custom identifiers, or the same standardized ".app"
// location), and that no earlier item shows. Background applications that a newer launch has
// superseded are in neither result. The results point into `runningApplications`.

#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/uuid.h"
#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"

namespace zelmar {

struct PinnedApplicationMatch {
    // Pinned item identifier to the running application the item shows.
    std::unordered_map<Uuid, const RunningApplicationDescriptor*> ownerOf;
    // In the order of the running applications.
    std::vector<const RunningApplicationDescriptor*> unclaimed;
};

PinnedApplicationMatch matchPinnedApplications(
    const std::vector<const ResolvedItem*>& resolvedItems,
    const std::vector<RunningApplicationDescriptor>& runningApplications,
    const std::map<Uuid, RunningApplicationLifetime>& applicationItemHolders,
    const std::unordered_map<RunningApplicationLifetime, RunningApplicationLifetime>& supersededBackgroundApplications);

} // namespace zelmar
