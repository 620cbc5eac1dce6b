#pragma once

// LaunchServicesSnapshotReader: one raw read of the private registry through its binding: the
// running list, the exited foreground list and one metadata dictionary per serial number, turned
// into records or metadata failures.
//
// - `read` gives nothing when the running list cannot be copied or one of its serial numbers
//   cannot be extracted, so that the caller keeps its previous records.
// - The exited list is empty while that query is switched off and absent when it failed (logged).
// - Each serial number is read once, at its first place: running in registry order, then exited.
// - A process is named by a positive identifier or -1 in the metadata, else by the audit token; a
//   record without either is an invalid-process-identity failure. Malformed attention metadata is
//   logged and leaves attention unknown.
// Stateless between reads; not thread-safe (the registry worker serializes every call).

#include "running/launch_services/launch_services_application_record_cache.h"
#include "running/launch_services/launch_services_binding.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class LaunchServicesSnapshotReader {
public:
    using SerialNumbers = LaunchServicesApplicationRecordCache::SerialNumbers;
    using MetadataResults = LaunchServicesApplicationRecordCache::MetadataResults;

    struct Read {
        SerialNumbers running;
        std::optional<SerialNumbers> exited;
        MetadataResults metadata;
    };

    // The binding is borrowed and outlives the reader.
    explicit LaunchServicesSnapshotReader(const LaunchServicesBinding& binding) : binding_(binding) {}

    std::optional<Read> read() const;

private:
    using SerialNumberPairs = std::vector<std::pair<RunningApplicationSerialNumber, platform::private_ls::Object>>;

    std::optional<SerialNumberPairs> readSerialNumbers(const platform::private_ls::ObjectArray& objects) const;
    std::optional<RunningApplicationSerialNumber> extractSerialNumber(const platform::private_ls::Object& object) const;
    std::optional<platform::private_ls::ObjectArray> copyExitedForegroundApplications() const;
    std::optional<SerialNumberPairs> readExitedPairs() const;
    LaunchServicesApplicationMetadataResult readApplication(const platform::private_ls::Object& object,
                                                            RunningApplicationSerialNumber serialNumber) const;
    // Everything of a record besides its serial number, process and bundle identifier.
    void readRecordMetadata(const PlistValue& information, const std::optional<std::string>& registeredName,
                            LaunchServicesRunningApplicationRecord& record) const;
    std::optional<bool> readAttentionFlag(const PlistValue& information) const;

    const LaunchServicesBinding& binding_;
};

} // namespace zelmar
