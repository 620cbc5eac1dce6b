#pragma once

// PaletteItemTransitionScheduler: starts the item transitions that palettes ask for together, as
// one animated arrival batch on a later main turn, so that windows that ask in the same turn move
// as one. It also requests the pending transitions of windows without item views (which have no
// artwork to wait for) as they appear, and starts the transitions that restore a minimized window.
//
// - One batch task at a time; requests made while it waits join its batch.
// - Nothing starts while the scheduler is paused (the displays are unsettled); a later `flush`
//   starts what waited.
// - The batch starts its transitions and relayouts inside one animation; when the animation ends
//   it completes them and reports `onBatchCompleted`.
// - Tasks and relays hold it weakly; destroying it cancels them.
// Main thread only.

#include "palette/coordination/transitions/palette_item_transition_batch.h"

#include "central/zelmar_model.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observation_handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteItemTransitionScheduler : public std::enable_shared_from_this<PaletteItemTransitionScheduler> {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        ZelmarModel* model = nullptr;
        // While true (the displays are unsettled), nothing starts.
        std::function<bool()> isPaused;
        // Lays the windows out again, inside the batch's animation.
        std::function<void()> relayout;
        std::function<void()> onBatchCompleted;
    };

    static std::shared_ptr<PaletteItemTransitionScheduler> create(Services services);
    ~PaletteItemTransitionScheduler();
    PaletteItemTransitionScheduler(const PaletteItemTransitionScheduler&) = delete;
    PaletteItemTransitionScheduler& operator=(const PaletteItemTransitionScheduler&) = delete;

    void request(const PaletteInstanceID& instance, std::uint64_t generation);
    // Starts the batch now, unless paused.
    void flush();
    // The instance's window has no item views: its pending transitions are requested as they appear.
    void relayRequests(const PaletteInstanceID& instance, const std::shared_ptr<PaletteModel>& model);
    void forget(const PaletteInstanceID& instance) { relays_.erase(instance); }

    // Whether a pending transition (or unsettled displays) still holds the minimized window's cell.
    bool restoreIsPending(const ZelmarVekMinimizedWindowID& window) const;
    // Starts the pending transitions that take the minimized window's cell away.
    void startRestore(const ZelmarVekMinimizedWindowID& window);

private:
    explicit PaletteItemTransitionScheduler(Services services) : services_(std::move(services)) {}
    // The batch task: lets go of its own handle, then flushes.
    static Task<void> flushLater(std::weak_ptr<PaletteItemTransitionScheduler> weak);

    Services services_;
    PaletteItemTransitionBatch batch_;
    std::optional<TaskHandle<void>> task_;
    std::map<PaletteInstanceID, ObservationHandle> relays_;
};

} // namespace zelmar
