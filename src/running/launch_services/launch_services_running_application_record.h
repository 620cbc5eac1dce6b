#pragma once

// LaunchServicesRunningApplicationRecord: one process as the private application registry reports
// it. A plain value, equal when all twelve fields are equal in order. Only `wantsAttention` changes
// after a record is read; it is absent when the registry offers no attention flag (and when a
// record is published again from memory, where its attention is unknown).

#include "foundation/url.h"
#include "model/applications/running_application_type.h"
#include "model/items/running_application_serial_number.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar {

struct LaunchServicesRunningApplicationRecord {
    RunningApplicationSerialNumber applicationSerialNumber;
    // As the registry reports it; only positive values and -1 name a process the monitor lists.
    std::int32_t processIdentifier = -1;
    RunningApplicationType applicationType = RunningApplicationType::unknown();
    std::optional<std::string> bundleIdentifier;
    std::string localizedName;
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;
    bool isHidden = false;
    bool isStopped = false;
    // Exited as an application while processes of its coalition or children still run.
    bool isRunningInBackground = false;
    std::optional<std::uint64_t> coalitionIdentifier;
    std::optional<bool> wantsAttention;

    bool operator==(const LaunchServicesRunningApplicationRecord&) const = default;
};

} // namespace zelmar
