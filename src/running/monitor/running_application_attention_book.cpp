/*
 * Keeps two maps keyed by serial number: the attention state, and the revision of the latest
 * event. Events write both, while a snapshot writes states alone through the same `update`, so
 * applying one does not count as an event. The caller reads `revision()` before it asks for a
 * snapshot and passes that number back as the baseline.
 */
#include "running/monitor/running_application_attention_book.h"

namespace zelmar {

const RunningApplicationAttentionState&
RunningApplicationAttentionBook::recordEvent(RunningApplicationSerialNumber serialNumber, bool wantsAttention) {
    // The counter goes up before it is stored, so the first event gets 1 and is newer than a
    // baseline of 0.
    eventRevisions_[serialNumber] = ++revision_;
    update(serialNumber, wantsAttention);
    return states_[serialNumber];
}

void RunningApplicationAttentionBook::update(RunningApplicationSerialNumber serialNumber, bool wantsAttention) {
    RunningApplicationAttentionState& state = states_[serialNumber];
    // Only a change from off to on draws an identifier: the events true, true, false, true draw
    // two.
    if (wantsAttention && !state.isRequested) {
        state.requestID = Uuid::random();
    }
    // A request identifier stays when the request ends, so the end can be matched with its start.
    state.isRequested = wantsAttention;
}

bool RunningApplicationAttentionBook::hasEventAfter(RunningApplicationSerialNumber serialNumber,
                                                    std::uint64_t baseline) const {
    const auto revision = eventRevisions_.find(serialNumber);
    // With baseline 4, an event counted as 5 is newer; with baseline 5 it is not, because the
    // snapshot was asked for after it.
    return revision != eventRevisions_.end() && revision->second > baseline;
}

void RunningApplicationAttentionBook::applySnapshot(const Records& allRecords, const Records& eligibleRecords,
                                                    const std::vector<ReconciledApplication>& reconciled,
                                                    std::uint64_t baseline, const SerialNumberSet& terminated) {
    SerialNumberSet live;
    for (const LaunchServicesRunningApplicationRecord& record : allRecords) {
        live.insert(record.applicationSerialNumber);
    }
    for (const ReconciledApplication& application : reconciled) {
        if (application.identity.applicationSerialNumber) {
            live.insert(*application.identity.applicationSerialNumber);
        }
    }
    for (auto entry = states_.begin(); entry != states_.end();) {
        if (live.contains(entry->first) || hasEventAfter(entry->first, baseline)) {
            ++entry;
            continue;
        }
        // The key is read from the entry, so the revision must go before `erase` invalidates the
        // iterator.
        eventRevisions_.erase(entry->first);
        entry = states_.erase(entry);
    }
    for (const LaunchServicesRunningApplicationRecord& record : eligibleRecords) {
        // A record whose flag has no value leaves the known state as it is.
        const RunningApplicationSerialNumber& serialNumber = record.applicationSerialNumber;
        // An attention event that came after the snapshot was asked for knows better than the snapshot.
        if (terminated.contains(serialNumber) || hasEventAfter(serialNumber, baseline) || !record.wantsAttention) {
            continue;
        }
        update(serialNumber, *record.wantsAttention);
    }
}

void RunningApplicationAttentionBook::forget(const SerialNumberSet& serialNumbers) {
    for (const RunningApplicationSerialNumber& serialNumber : serialNumbers) {
        states_.erase(serialNumber);
        eventRevisions_.erase(serialNumber);
    }
}

void RunningApplicationAttentionBook::clear() {
    states_.clear();
    eventRevisions_.clear();
}

std::optional<RunningApplicationAttentionState>
RunningApplicationAttentionBook::state(RunningApplicationSerialNumber serialNumber) const {
    const auto found = states_.find(serialNumber);
    return found == states_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace zelmar
