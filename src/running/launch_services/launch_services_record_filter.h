#pragma once

// The record filter of the LaunchServices pass: which registry records the monitor may list.
//
// `eligibleLaunchServicesRecords` keeps, in registry order, the records with a usable process
// identifier (positive, or -1 for a process not yet started), not excluded by bundle identifier, and
// of foreground type, or background-only when the serial number was once seen as foreground. It
// rewrites `foregroundApplicationSerialNumbers` first: serial numbers the registry no longer lists
// are forgotten, and every foreground record's serial number is added. An application that turns
// background-only therefore stays listed while the registry keeps listing it; one that was
// background-only from the start never is.
//
// `isExcludedApplicationBundleIdentifier` is the exclusion by bundle identifier the listing rules
// share: the program's own editions and known agent processes, unless the identifier is the
// program's own (exactly, or ignoring case).

#include "model/items/running_application_serial_number.h"
#include "running/launch_services/launch_services_running_application_record.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelmar {

using SerialNumberSet = std::unordered_set<RunningApplicationSerialNumber>;

// Lowercase; built once, on first use.
const std::unordered_set<std::string>& excludedApplicationBundleIdentifiers();

bool isExcludedApplicationBundleIdentifier(const std::optional<std::string>& bundleIdentifier,
                                           std::string_view ownBundleIdentifier);

std::vector<LaunchServicesRunningApplicationRecord>
eligibleLaunchServicesRecords(const std::vector<LaunchServicesRunningApplicationRecord>& records,
                              SerialNumberSet& foregroundApplicationSerialNumbers,
                              std::string_view ownBundleIdentifier);

} // namespace zelmar
