#pragma once

// RunningApplicationAttentionBook: which registry processes ask for the user's attention, from the
// registry's attention events and its snapshots. Main thread only.
//
// - Every event counts one revision up and is remembered with it per serial number. A snapshot
//   asked for at revision `baseline` knows less than an event counted after it: such an event's
//   state wins over the snapshot's flag, and its serial number is kept even when the snapshot no
//   longer lists it.
// - A request turning on gets a fresh request identifier; the identifier stays when the request
//   ends, so the end can be matched with its start.
// - `clear` forgets every state; the revision keeps counting.

#include "model/applications/running_application_attention_state.h"
#include "model/applications/running_application_identity.h"
#include "running/launch_services/launch_services_running_application_record.h"
#include "running/monitor/monitor_records.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

class RunningApplicationAttentionBook {
public:
    using SerialNumberSet = std::unordered_set<RunningApplicationSerialNumber>;
    using Records = std::vector<LaunchServicesRunningApplicationRecord>;

    // An attention event; answers the serial number's state after it.
    const RunningApplicationAttentionState& recordEvent(RunningApplicationSerialNumber serialNumber,
                                                        bool wantsAttention);
    // A fresh snapshot asked for at `baseline`: drops the states of serial numbers that neither the
    // snapshot nor the pass lists, unless an event came after the snapshot was asked for, and takes
    // the flag of each eligible record that is not terminated and has no such event.
    void applySnapshot(const Records& allRecords, const Records& eligibleRecords,
                       const std::vector<ReconciledApplication>& reconciled, std::uint64_t baseline,
                       const SerialNumberSet& terminated);
    void forget(const SerialNumberSet& serialNumbers);
    void clear();

    std::optional<RunningApplicationAttentionState> state(RunningApplicationSerialNumber serialNumber) const;
    std::uint64_t revision() const { return revision_; }

private:
    void update(RunningApplicationSerialNumber serialNumber, bool wantsAttention);
    bool hasEventAfter(RunningApplicationSerialNumber serialNumber, std::uint64_t baseline) const;

    std::unordered_map<RunningApplicationSerialNumber, RunningApplicationAttentionState> states_;
    std::uint64_t revision_ = 0;
    std::unordered_map<RunningApplicationSerialNumber, std::uint64_t> eventRevisions_;
};

} // namespace zelmar
