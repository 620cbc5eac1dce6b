#pragma once

// PaletteLaunchAnimationState: the bounce state of one launching icon. It decides whether a bounce
// run is in progress, which cycle comes next (a launch bounce, an attention bounce or the pause
// between two attention bounces) and to which run a finishing cycle belongs. The launching icon
// feeds it the item's launch and attention signals; the animation anchor reports every finished
// cycle and asks whether to go on. It holds no timers and draws nothing.
//
// - Priority of the next cycle: a pending attention request, attention still wanted, a pending
//   launch, the item still launching; otherwise the run ends (only at a cycle boundary, or at once
//   through `reset`).
// - An attention request identity seen for the first time while not requested plays nothing; a
//   new identity after the first observation plays one attention cycle even when it is already
//   over. A request seen while the icon is hidden or motion is reduced is remembered as seen.
// - A cycle end reported for another generation, or while no run is in progress, changes nothing.
// Every property is observed and notifies only real changes. Main thread only.

#include <optional>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_attention_state.h"

namespace zelmar {

class PaletteLaunchAnimationState {
public:
    enum class Cycle { launch, attention, attentionPause };

    bool isAnimating() const { return isAnimating_.get(); }
    const Uuid& generation() const { return generation_.get(); }
    Cycle cycle() const { return cycle_.get(); }
    double startDelay() const { return startDelay_.get(); }
    bool wantsAnotherCycle() const { return wantsAnotherCycle_.get(); }
    bool hasPendingLaunch() const { return hasPendingLaunch_.get(); }
    bool wantsAttention() const { return wantsAttention_.get(); }
    bool hasPendingAttention() const { return hasPendingAttention_.get(); }
    const std::optional<Uuid>& attentionRequestID() const { return attentionRequestID_.get(); }
    bool hasObservedAttention() const { return hasObservedAttention_.get(); }

    // Records the item's signals and starts a run when one is due and the icon is ready.
    void update(bool isLaunching, bool isReady, const RunningApplicationAttentionState& attention, double startDelay);
    // Stops everything, remembering `attention`'s request (when given) as seen.
    void reset(const std::optional<RunningApplicationAttentionState>& attention);
    // True when another cycle was chosen (read `cycle`); false when the run is over.
    bool cycleDidFinish(const Uuid& generation);

private:
    bool beginNextCycle();

    Observed<bool> isAnimating_{false};
    Observed<Uuid> generation_{Uuid::random()};
    Observed<Cycle> cycle_{Cycle::launch};
    Observed<double> startDelay_{0};
    Observed<bool> wantsAnotherCycle_{false};
    Observed<bool> hasPendingLaunch_{false};
    Observed<bool> wantsAttention_{false};
    Observed<bool> hasPendingAttention_{false};
    Observed<std::optional<Uuid>> attentionRequestID_;
    Observed<bool> hasObservedAttention_{false};
};

} // namespace zelmar
