#include "running/launch_services/launch_services_application_record_cache.h"

#include <algorithm>
#include <utility>

namespace zelmar {

using Record = LaunchServicesRunningApplicationRecord;

std::string LaunchServicesApplicationRecordCache::FailureDiagnostic::message() const {
    std::string text = failure.message();
    if (!retainedRecord) {
        text += ". No publishable record is available";
        if (isUnrepresentedExit) {
            text += ". Registry confirms an exited entry previously excluded by verified metadata";
        }
        return text;
    }
    return text + ". Retaining metadata for bundle " + retainedRecord->bundleIdentifier.value_or("unknown") +
           ", name " + retainedRecord->localizedName + ", recorded PID " +
           std::to_string(retainedRecord->processIdentifier) + ", type " +
           retainedRecord->applicationType.description();
}

LaunchServicesApplicationRecordCache::SerialNumbers
LaunchServicesApplicationRecordCache::candidates(const SerialNumbers& running, const SerialNumberSet& runningSet,
                                                 const std::optional<SerialNumbers>& exited) {
    if (exited) {
        exitedApplicationSerialNumbers_ = *exited;
    }
    std::erase_if(exitedApplicationSerialNumbers_,
                  [&runningSet](const RunningApplicationSerialNumber& serial) { return runningSet.contains(serial); });

    SerialNumbers ordered;
    SerialNumberSet seen;
    for (const SerialNumbers* list : {&running, &std::as_const(exitedApplicationSerialNumbers_)}) {
        for (const RunningApplicationSerialNumber& serial : *list) {
            if (seen.insert(serial).second) {
                ordered.push_back(serial);
            }
        }
    }
    auto notCandidate = [&seen](const RunningApplicationSerialNumber& serial) { return !seen.contains(serial); };
    std::erase_if(unreadableSerialNumbers_, notCandidate);
    std::erase_if(excludedExitedSerialNumbers_, [&](const RunningApplicationSerialNumber& serial) {
        return notCandidate(serial) || runningSet.contains(serial);
    });
    return ordered;
}

LaunchServicesApplicationRecordCache::Update
LaunchServicesApplicationRecordCache::update(const SerialNumbers& running, const std::optional<SerialNumbers>& exited,
                                             const MetadataResults& metadata) {
    const SerialNumberSet runningSet(running.begin(), running.end());
    const SerialNumbers ordered = candidates(running, runningSet, exited);

    std::unordered_map<RunningApplicationSerialNumber, Record> published;
    Update result;
    for (const RunningApplicationSerialNumber& serial : ordered) {
        const auto read = metadata.find(serial);
        if (read != metadata.end()) {
            if (const Record* record = std::get_if<Record>(&read->second)) {
                if (unreadableSerialNumbers_.erase(serial) > 0) {
                    result.recovered.push_back(*record);
                }
                if (runningSet.contains(serial) || record->isRunningInBackground) {
                    published.emplace(serial, *record);
                    result.records.push_back(*record);
                    excludedExitedSerialNumbers_.erase(serial);
                } else {
                    excludedExitedSerialNumbers_.insert(serial);
                }
                continue;
            }
        }

        std::optional<Record> previous;
        if (auto found = recordsBySerialNumber_.find(serial); found != recordsBySerialNumber_.end()) {
            previous = found->second;
            previous->wantsAttention.reset();
        }
        if (read != metadata.end()) {
            const auto& failure = std::get<LaunchServicesApplicationMetadataFailure>(read->second);
            unreadableSerialNumbers_.insert(serial);
            const bool isUnrepresentedExit = !previous && excludedExitedSerialNumbers_.contains(serial) && exited &&
                                             !runningSet.contains(serial) &&
                                             std::find(exited->begin(), exited->end(), serial) != exited->end();
            result.diagnostics.push_back({failure, previous, isUnrepresentedExit});
        }
        if (previous) {
            published.emplace(serial, *previous);
            result.records.push_back(std::move(*previous));
        }
    }
    recordsBySerialNumber_ = std::move(published);
    return result;
}

} // namespace zelmar
