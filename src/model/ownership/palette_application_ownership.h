#pragma once

// PaletteApplicationOwnership: for one palette, which running application each pinned
// application item shows and which one each claim (a fixed application position without a pinned
// item) shows, decided in passes that keep assignments stable from one pass to the next.
//
// - `resolve` runs one pass over the configuration, the resolved items, every running application
//   and the current instant, stores the result in `snapshot` and returns it. It never fails:
//   missing data makes an element drop out.
// - A holder keeps its slot while it still runs and still is the slot's application. An instance
//   already running in the previous pass is not pulled into a slot whose application did not
//   change; new launches, instances whose reservation just ended, and instances that did not fit
//   the slot before are offered to it.
// - A holder that goes to the background holds its slot for a relaunch (PendingReplacement); the
//   old instance is hidden once a new one took over (`supersededBackgroundApplications`).
// - The explicit assignments put a running application into one slot at once, outside a pass.
//
// A plain value, owned by one palette's ownership state on the main thread. After a pass no
// identity holds two slots, and every holder and pending replacement names a slot of the pass.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"
#include "model/ownership/pending_replacement.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct PaletteApplicationOwnership {
    using Placement = ApplicationOwnershipPlacement;

    PaletteApplicationOwnershipSnapshot snapshot;
    // Every running application of the last pass, in launch order.
    std::vector<RunningApplicationDescriptor> previousApplications;
    // The normalized claim keys of the last pass.
    std::set<std::string> knownClaims;
    // Per application item of the last pass: its bundle identifier, group and standardized path.
    std::map<Uuid, std::string> knownItems;
    std::map<Uuid, ApplicationGroupingIdentifier> knownItemGroups;
    std::map<Uuid, std::string> knownItemBundlePaths;
    PendingReplacements pendingReplacements;

    // `releasesExpiredReservations`: reservations whose deadline passed are released in this pass.
    const PaletteApplicationOwnershipSnapshot& resolve(const PaletteConfiguration& configuration,
                                                       const std::vector<ResolvedItem>& resolvedItems,
                                                       const std::vector<RunningApplicationDescriptor>& running,
                                                       MonotonicInstant now, bool releasesExpiredReservations);
    // The same over resolved items held elsewhere.
    const PaletteApplicationOwnershipSnapshot& resolve(const PaletteConfiguration& configuration,
                                                       std::span<const ResolvedItem* const> resolvedItems,
                                                       const std::vector<RunningApplicationDescriptor>& running,
                                                       MonotonicInstant now, bool releasesExpiredReservations);
    // The snapshot a first pass gives, for callers that keep no ownership from pass to pass.
    static PaletteApplicationOwnershipSnapshot firstPass(const PaletteConfiguration& configuration,
                                                         std::span<const ResolvedItem* const> resolvedItems,
                                                         const std::vector<RunningApplicationDescriptor>& running);

    std::optional<MonotonicInstant> earliestReservationDeadline() const {
        return zelmar::earliestReservationDeadline(pendingReplacements);
    }

    void assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID);
    // The holder is stored under `claimKey` as written.
    void assignApplicationToClaim(const RunningApplicationDescriptor& application, const std::string& claimKey);

    static std::vector<Placement> claimPlacements(const std::set<std::string>& claimKeys);

    bool operator==(const PaletteApplicationOwnership&) const = default;

private:
    void forgetHoldersOf(const RunningApplicationDescriptor& application);
};

} // namespace zelmar
