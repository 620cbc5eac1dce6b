#pragma once

// Registry records for the LaunchServices tests: a record of a serial number with a type, process
// identifier and bundle identifier, the rest filled with plain values.

#include "running/launch_services/launch_services_running_application_record.h"

#include <vector>

namespace zelmar::testing {

inline LaunchServicesRunningApplicationRecord
registryRecord(std::uint32_t lowPart, RunningApplicationType type = RunningApplicationType::foreground(),
               std::int32_t processIdentifier = 100, std::optional<std::string> bundleIdentifier = "com.example.app") {
    LaunchServicesRunningApplicationRecord record;
    record.applicationSerialNumber = {0, lowPart};
    record.processIdentifier = processIdentifier;
    record.applicationType = std::move(type);
    record.bundleIdentifier = std::move(bundleIdentifier);
    record.localizedName = "App " + std::to_string(lowPart);
    return record;
}

// The low halves of the records' serial numbers, in list order.
inline std::vector<std::uint32_t> lowParts(const std::vector<LaunchServicesRunningApplicationRecord>& records) {
    std::vector<std::uint32_t> parts;
    for (const auto& record : records) {
        parts.push_back(record.applicationSerialNumber.lowPart);
    }
    return parts;
}

} // namespace zelmar::testing
