#pragma once

// Every override of the Dock's preference domain that the Dock settings controller may put in
// force, in the order of restoration at quit, with the recovery key each one's saved value lives
// under. The reservation keys carry no value here: the reservation gives them theirs; "autohide"
// takes the value of the concealment rule.

#include "dock/preferences/records/dock_recovery_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr std::string_view kDockTimingKey = "autohide-time-modifier";

const std::vector<PreferenceOverride>& managedDockOverrides();
// The entry for `key`, which must be one of the managed keys.
const PreferenceOverride& dockOverrideForKey(const std::string& key);

// "autohide", "no-bouncing".
const std::vector<std::string>& dockHidingKeys();
// "orientation", "tilesize", "magnification".
const std::vector<std::string>& dockReservationKeys();

} // namespace zelmar
