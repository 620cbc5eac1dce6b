/*
 * Sends registry snapshots through filtering, pairing and attention, and carries the state of
 * these steps from one pass to the next. A caller obtains a pass from beginPass, which filters the
 * records, and hands it to reconcile, which pairs them and then updates attention. The terminated
 * serial numbers that pairing leaves in the book decide whose attention is dropped and which later
 * attention events are ignored.
 */
#include "running/monitor/sources/launch_services_backend.h"

#include "foundation/logging/loggers.h"
#include "running/launch_services/launch_services_record_filter.h"

#include <utility>

namespace zelmar {

std::optional<LaunchServicesBackend::Records> LaunchServicesBackend::start(Source::ChangeHandler handler) {
    if (!source_ && makeSource_) {
        source_ = makeSource_();
    }
    // Observing starts before the first snapshot is read; the other way round, a change between
    // the two steps could go unnoticed.
    if (!source_ || !source_->startObserving(std::move(handler))) {
        Loggers::app.error(
            "Private LaunchServices application observation could not start. Falling back to NSWorkspace");
        return std::nullopt;
    }
    std::optional<Records> records = source_->currentRecords();
    if (!records) {
        source_->stopObserving();
        Loggers::app.error(
            "Private LaunchServices returned no initial application snapshot. Falling back to NSWorkspace");
    }
    return records;
}

void LaunchServicesBackend::stop() {
    if (source_) {
        source_->stopObserving();
    }
}

std::optional<RunningApplicationAttentionState>
LaunchServicesBackend::recordAttentionEvent(RunningApplicationSerialNumber serialNumber, bool wantsAttention) {
    if (pairings_.terminatedApplicationSerialNumbers.contains(serialNumber)) {
        return std::nullopt;
    }
    return attention_.recordEvent(serialNumber, wantsAttention);
}

LaunchServicesBackend::Pass LaunchServicesBackend::beginPass(std::optional<Records> records) {
    Pass pass;
    pass.isFresh = records.has_value();
    // An empty snapshot still counts as fresh and replaces the remembered records; only a missing
    // one falls back to them.
    pass.allRecords = pass.isFresh ? std::move(*records) : lastRecords_;
    lastRecords_ = pass.allRecords;
    pass.eligibleRecords =
        eligibleLaunchServicesRecords(pass.allRecords, foregroundApplicationSerialNumbers_, ownBundleIdentifier_);
    return pass;
}

std::vector<ReconciledApplication> LaunchServicesBackend::reconcile(const Pass& pass,
                                                                    RegistryReconciliationContext& context,
                                                                    std::optional<std::uint64_t> attentionBaseline) {
    std::vector<ReconciledApplication> reconciled = reconcileRegistryRecords(pass.eligibleRecords, pairings_, context);
    // Pairing has to come first, since it updates the terminated set that both attention calls
    // read.
    attention_.forget(pairings_.terminatedApplicationSerialNumbers);
    if (attentionBaseline && pass.isFresh) {
        attention_.applySnapshot(pass.allRecords, pass.eligibleRecords, reconciled, *attentionBaseline,
                                 pairings_.terminatedApplicationSerialNumbers);
    }
    return reconciled;
}

void LaunchServicesBackend::clear() {
    pairings_.clear();
    lastRecords_.clear();
    attention_.clear();
    diagnostics_.clear();
}

} // namespace zelmar
