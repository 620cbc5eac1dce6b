#pragma once

// MinimizedWindowsState: what the minimized-windows engine and its parts share: the monitoring
// period, the window server's last word on each window (its snapshot), the engine's record of each
// window minimized into palettes, the minimizes and restores under way and the descriptors last
// published to palettes. The engine owns it and hands it to the parts that read or change it.
//
// - A window has a record only while it is minimized into palettes or an operation takes it there
//   or back; a record's sequence is drawn from `sequence` and never reused.
// - An operation's token is shared by the windows of one batch; `tasks` holds the batch's task
//   (and other engine work) under that token until it ends.
// - `descriptors` is what palettes were last told, in palette order.
// Plain data; main thread only.

#include "minimize/engine/zelmar_vek_minimization_monitoring_epoch.h"
#include "minimize/engine/zelmar_vek_minimized_window_record.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/async/spawn.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace zelmar {

// The engine's record of one minimize or restore under way.
struct ZelmarVekMinimizationOperation {
    enum class Phase { minimizing, restoring, restoringNative };
    Uuid token;
    Phase phase = Phase::minimizing;
    bool nativeCommandInFlight = false;
    bool hasStartedRestoreAnimation = false;
    bool operator==(const ZelmarVekMinimizationOperation&) const = default;
};

struct MinimizedWindowsState {
    ZelmarVekMinimizationMonitoringEpoch monitoring;
    std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors;
    std::uint64_t sequence = 0;
    ZelmarVekMinimizedWindowRecords records;
    std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationWindowSnapshot> snapshots;
    std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation> operations;
    std::map<Uuid, TaskHandle<void>> tasks;

    const ZelmarVekMinimizedWindowRecord* record(const ZelmarVekMinimizedWindowID& window) const {
        const auto found = records.find(window);
        return found == records.end() ? nullptr : &found->second;
    }
    const ZelmarVekMinimizationWindowSnapshot* snapshot(const ZelmarVekMinimizedWindowID& window) const {
        const auto found = snapshots.find(window);
        return found == snapshots.end() ? nullptr : &found->second;
    }
    const ZelmarVekMinimizationOperation* operation(const ZelmarVekMinimizedWindowID& window) const {
        const auto found = operations.find(window);
        return found == operations.end() ? nullptr : &found->second;
    }
    // The window's operation is the one `token` names.
    bool owns(const ZelmarVekMinimizedWindowID& window, const Uuid& token) const {
        const ZelmarVekMinimizationOperation* current = operation(window);
        return current && current->token == token;
    }
    // No operation is in flight for the window, which tracking has seen minimized and which has a
    // record.
    bool canRestore(const ZelmarVekMinimizedWindowID& window) const {
        const ZelmarVekMinimizationWindowSnapshot* seen = snapshot(window);
        return !operations.contains(window) && seen && seen->isMinimized && records.contains(window);
    }
};

} // namespace zelmar
