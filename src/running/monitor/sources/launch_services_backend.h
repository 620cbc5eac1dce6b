#pragma once

// LaunchServicesBackend: the monitor's private-registry backend: its record source and what the
// registry passes keep between one another (the last records, the pairings with workspace objects,
// attention, the serial numbers once seen in the foreground, the diagnostics already logged).
// Main thread only.
//
// - `start` makes the source once (kept across stops, so a source that did not start is tried
//   again) and starts observing it; it answers nothing, with an error line naming the fallback to
//   the workspace, when the source is missing, does not start or gives no first snapshot (then it
//   is stopped again).
// - A pass takes the records it is given, else the last ones; it remembers what it used and keeps
//   the eligible records.
// - Attention: an event for a serial number whose object has terminated is ignored; a fresh
//   snapshot's flags count only when the pass asks for it.
// - `clear` forgets what the passes kept; the source stays.

#include "running/launch_services/launch_services_running_application_sourcing.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/running_application_attention_book.h"
#include "running/monitor/running_application_change_report.h"
#include "running/monitor/sources/registry_reconciliation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class LaunchServicesBackend {
public:
    using Source = LaunchServicesRunningApplicationSourcing;
    using Records = Source::Records;
    using SourceFactory = std::function<std::shared_ptr<Source>()>;

    // The records of one registry pass.
    struct Pass {
        Records allRecords;
        Records eligibleRecords;
        // The records came from a snapshot taken for this pass.
        bool isFresh = false;
    };

    LaunchServicesBackend(SourceFactory makeSource, std::string ownBundleIdentifier)
        : makeSource_(std::move(makeSource)), ownBundleIdentifier_(std::move(ownBundleIdentifier)) {}

    std::optional<Records> start(Source::ChangeHandler handler);
    void stop();
    const std::shared_ptr<Source>& source() const { return source_; }

    // The state after an attention event; nothing when the serial number's object has terminated.
    std::optional<RunningApplicationAttentionState> recordAttentionEvent(RunningApplicationSerialNumber serialNumber,
                                                                         bool wantsAttention);
    Pass beginPass(std::optional<Records> records);
    // Pairs the pass's eligible records with workspace objects and updates attention: the terminated
    // serial numbers lose theirs, and a fresh snapshot gives its flags when `attentionBaseline` names
    // the attention revision it was taken at.
    std::vector<ReconciledApplication> reconcile(const Pass& pass, RegistryReconciliationContext& context,
                                                 std::optional<std::uint64_t> attentionBaseline);
    void logChanges(const std::vector<ReconciledApplication>& reconciled) {
        logRegistryReconciliationChanges(reconciled, diagnostics_);
    }
    void clear();

    const Records& lastRecords() const { return lastRecords_; }
    const RegistryPairingBook& pairings() const { return pairings_; }
    const RunningApplicationAttentionBook& attention() const { return attention_; }

private:
    SourceFactory makeSource_;
    std::string ownBundleIdentifier_;
    std::shared_ptr<Source> source_;
    Records lastRecords_;
    RegistryPairingBook pairings_;
    RunningApplicationAttentionBook attention_;
    RegistryDiagnosticsBook diagnostics_;
    std::unordered_set<RunningApplicationSerialNumber> foregroundApplicationSerialNumbers_;
};

} // namespace zelmar
