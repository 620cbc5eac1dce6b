#pragma once

// Whether pinned items, resolved items and running applications stand for the same application.
//
// The answers that involve a running application are optional flags: false means the same
// application, true a different one, and nothing that it cannot be decided yet because a
// customization identity is not settled.

#include <optional>
#include <string>

#include "model/applications/application_grouping_identifier.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"

namespace zelmar {

// Whether two versions of a pinned item stand for different applications: by kind, then by the
// strongest identity both carry (bundle identifier, signing identity, file identity), then by
// their standardized paths.
bool applicationIdentityDiffers(const PaletteItem& a, const PaletteItem& b);

// The identity a claim compares a running application with, its settledness aside: its custom
// identifier when it has one, else its lower-cased bundle identifier, else nothing.
std::optional<ApplicationGroupingIdentifier> claimIdentityOf(const RunningApplicationDescriptor& application);
// `settleByBundleIdentifier` decides an unsettled application by its bundle identifier.
std::optional<bool> differsFromRunningApplication(const ApplicationGroupingIdentifier& identifier,
                                                  const RunningApplicationDescriptor& application,
                                                  bool settleByBundleIdentifier);
std::optional<bool> differsFromRunningApplication(const ResolvedItem& item,
                                                  const RunningApplicationDescriptor& application);

// The same bundle identifier and the same standardized bundle path.
bool isSameApplicationBundle(const ResolvedItem& item, const RunningApplicationDescriptor& application);
// The standardized path of an application item: its icon source's path, else its location.
std::optional<std::string> standardizedApplicationPath(const ResolvedItem& item);

} // namespace zelmar
