/*
 * Chooses the cycles of a run from recorded signals. The wanted flags mirror the latest input and
 * can repeat a cycle, while the pending flags are used up by one cycle, so a brief signal is still
 * played. Both starting and continuing a run go through the same choice, and a fresh generation
 * separates each run from reports of earlier ones.
 */
#include "palette/root_view/launch/palette_launch_animation_state.h"

namespace zelmar {

bool PaletteLaunchAnimationState::beginNextCycle() {
    if (hasPendingAttention()) {
        hasPendingAttention_.set(false);
        cycle_.set(Cycle::attention);
        return true;
    }
    if (wantsAttention()) {
        cycle_.set(Cycle::attention);
        return true;
    }
    if (hasPendingLaunch()) {
        hasPendingLaunch_.set(false);
        cycle_.set(Cycle::launch);
        return true;
    }
    if (wantsAnotherCycle()) {
        cycle_.set(Cycle::launch);
        return true;
    }
    return false;
}

void PaletteLaunchAnimationState::update(bool isLaunching, bool isReady,
                                         const RunningApplicationAttentionState& attention, double startDelay) {
    wantsAnotherCycle_.set(isLaunching);
    wantsAttention_.set(attention.isRequested);
    if (attention.requestID != attentionRequestID()) {
        // A request that disappears also cancels its pending cycle.
        hasPendingAttention_.set(attention.requestID ? hasObservedAttention() || attention.isRequested : false);
        attentionRequestID_.set(attention.requestID);
    }
    hasObservedAttention_.set(true);
    // During a launch cycle nothing is queued, as wantsAnotherCycle already continues it. During
    // an attention cycle the launch is queued and plays later even if launching has ended by then.
    if (isLaunching && !hasPendingLaunch() && (!isAnimating() || cycle() != Cycle::launch)) {
        hasPendingLaunch_.set(true);
        startDelay_.set(startDelay);
    }
    // beginNextCycle must stay last in this condition: it consumes pending flags, which would be
    // lost if the icon were not ready.
    if (isReady && !isAnimating() && beginNextCycle()) {
        generation_.set(Uuid::random());
        isAnimating_.set(true);
    }
}

void PaletteLaunchAnimationState::reset(const std::optional<RunningApplicationAttentionState>& attention) {
    if (attention) {
        attentionRequestID_.set(attention->requestID);
        hasObservedAttention_.set(true);
    }
    wantsAnotherCycle_.set(false);
    hasPendingLaunch_.set(false);
    wantsAttention_.set(false);
    hasPendingAttention_.set(false);
    isAnimating_.set(false);
    startDelay_.set(0);
    generation_.set(Uuid::random());
}

bool PaletteLaunchAnimationState::cycleDidFinish(const Uuid& generation) {
    if (generation != this->generation() || !isAnimating()) {
        return false;
    }
    // Only a bounce leads to a pause; when the pause itself finishes, this is skipped and
    // beginNextCycle chooses again.
    if (cycle() == Cycle::attention && (wantsAttention() || hasPendingAttention())) {
        cycle_.set(Cycle::attentionPause);
        return true;
    }
    const bool another = beginNextCycle();
    isAnimating_.set(another);
    return another;
}

} // namespace zelmar
