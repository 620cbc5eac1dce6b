#pragma once

// The running-application section of a palette: besides its pinned cells it shows the running
// applications no pinned item shows, and the applications that hold a fixed position (a claim) in
// the palette, each as its running process when one holds the claim, else as a saved application.
//
// - Claims are taken in plain string order of their keys, one per application, with the positions
//   as stored (clamped only where they are compared); a claim whose application is pinned in the
//   palette makes no cell.
// - The other running applications are ordered by name or launch order, as the palette says; in
//   edit mode each application shows once, as its earliest launch, and not at all when pinned or
//   claimed.
// - Outside edit mode saved applications keep their fixed positions but are placed after the rest
//   of the section is laid out; in edit mode they are ordinary cells.
// - Cell identifiers are unique: a claim cell is named by its application, a running application
//   by its process outside edit mode and by its application in edit mode; an application whose
//   identity is not settled yet is always named by its process.

#include <compare>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layout/content/palette_content_sources.h"
#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_lifetime.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

// Whether the palette shows the running application with this bundle identifier, by its filter
// mode and lists (letter case ignored) and the application-wide exclusions. An application without
// bundle identifier shows only in exclude mode.
bool allowsRunningApplication(const PaletteConfiguration& configuration,
                              const std::optional<std::string>& bundleIdentifier,
                              const std::set<std::string>& excludedBundleIdentifiers);
// The palette's order of running applications that hold no claim.
bool runningApplicationPrecedes(const PaletteConfiguration& configuration, const RunningApplicationDescriptor& a,
                                const RunningApplicationDescriptor& b);
// The same when the order of the two names is known already.
bool runningApplicationPrecedes(const PaletteConfiguration& configuration, const RunningApplicationDescriptor& a,
                                const RunningApplicationDescriptor& b, std::weak_ordering nameOrder);
// The candidate is the recorded launch and not a different application than the claim key names.
bool isClaimHolder(const RunningApplicationDescriptor& candidate, const RunningApplicationLifetime& lifetime,
                   std::string_view claimKey);

// The section's final cells. `unclaimed`: the running applications no pinned item shows, pointing
// into `sources.runningApplications`; `pinnedApplications`: every resolved application item the
// layout received, whatever its section.
std::vector<PalettePresentationItem> buildRunningApplicationSection(
    const PaletteConfiguration& configuration, std::vector<PalettePresentationItem> sectionCells,
    const std::vector<const RunningApplicationDescriptor*>& unclaimed, const PaletteContentSources& sources,
    const std::vector<const ResolvedItem*>& pinnedApplications, const ClaimHolders& claimHolders);

} // namespace zelmar
