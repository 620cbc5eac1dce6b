#pragma once

// LaunchServicesApplicationRecordCache: the memory between registry snapshots that turns raw,
// partly failing reads into a stable list of published records. Pure logic; it has no lock of its
// own (the registry worker updates it under its lock) and is replaced by an empty cache when
// observation stops.
//
// `update` takes the running serial numbers, the exited-application list (absent when that query
// failed, empty when it is switched off) and the read of every serial number read this snapshot:
// - running applications are published from their record; exited ones only while they still run in
//   the background, and one whose record showed it is not running is remembered as excluded;
// - a failed read publishes the last published record again, attention unknown, and yields a
//   diagnostic; the next good read of it is reported as recovered;
// - an exited entry not read this snapshot (the exited query failed) keeps its last record, silently;
// - a serial number that leaves both lists is forgotten everywhere.
// Output lists follow the candidate order: running in registry order, then exited, each serial
// number once, at its first position.

#include "running/launch_services/launch_services_application_metadata_failure.h"
#include "running/launch_services/launch_services_running_application_record.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace zelmar {

using LaunchServicesApplicationMetadataResult =
    std::variant<LaunchServicesRunningApplicationRecord, LaunchServicesApplicationMetadataFailure>;

class LaunchServicesApplicationRecordCache {
public:
    struct FailureDiagnostic {
        LaunchServicesApplicationMetadataFailure failure;
        // The previously published record, published again in place of the failed read.
        std::optional<LaunchServicesRunningApplicationRecord> retainedRecord;
        // An exited entry already excluded on verified metadata, which the exited list confirms.
        bool isUnrepresentedExit = false;

        std::string message() const;
        bool operator==(const FailureDiagnostic&) const = default;
    };

    struct Update {
        std::vector<LaunchServicesRunningApplicationRecord> records;
        std::vector<FailureDiagnostic> diagnostics;
        std::vector<LaunchServicesRunningApplicationRecord> recovered;
    };

    using SerialNumbers = std::vector<RunningApplicationSerialNumber>;
    using SerialNumberSet = std::unordered_set<RunningApplicationSerialNumber>;
    using MetadataResults = std::unordered_map<RunningApplicationSerialNumber, LaunchServicesApplicationMetadataResult>;

    Update update(const SerialNumbers& running, const std::optional<SerialNumbers>& exited,
                  const MetadataResults& metadata);
    void reset() { *this = LaunchServicesApplicationRecordCache(); }

    const std::unordered_map<RunningApplicationSerialNumber, LaunchServicesRunningApplicationRecord>&
    recordsBySerialNumber() const {
        return recordsBySerialNumber_;
    }
    const SerialNumbers& exitedApplicationSerialNumbers() const { return exitedApplicationSerialNumbers_; }
    const SerialNumberSet& excludedExitedSerialNumbers() const { return excludedExitedSerialNumbers_; }
    const SerialNumberSet& unreadableSerialNumbers() const { return unreadableSerialNumbers_; }

private:
    SerialNumbers candidates(const SerialNumbers& running, const SerialNumberSet& runningSet,
                             const std::optional<SerialNumbers>& exited);

    std::unordered_map<RunningApplicationSerialNumber, LaunchServicesRunningApplicationRecord> recordsBySerialNumber_;
    SerialNumbers exitedApplicationSerialNumbers_;
    SerialNumberSet excludedExitedSerialNumbers_;
    SerialNumberSet unreadableSerialNumbers_;
};

} // namespace zelmar
