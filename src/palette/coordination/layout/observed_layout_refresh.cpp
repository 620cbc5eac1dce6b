/*
 * Routes refresh requests either straight to the layout or through a tracked run whose first
 * change notice comes back to start the next one, with the armed flag and the generation number
 * deciding which path applies.
 */
#include "palette/coordination/layout/observed_layout_refresh.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar {

std::shared_ptr<ObservedLayoutRefresh> ObservedLayoutRefresh::create(Services services) {
    return std::shared_ptr<ObservedLayoutRefresh>(new ObservedLayoutRefresh(std::move(services)));
}

bool ObservedLayoutRefresh::markStarted() {
    return !std::exchange(hasStarted_, true);
}

void ObservedLayoutRefresh::arm(bool animated) {
    // Set before the tracked run, so a refresh requested from inside it runs untracked instead of
    // arming again.
    isArmed_ = true;
    observation_ = withObservationTracking(
        [this, animated] { services_.refreshLayout(animated); },
        [weak = weak_from_this(), schedule = services_.scheduleChange, generation = generation_] {
            schedule([weak, generation] {
                const auto self = weak.lock();
                // A notice queued under generation 3 finds 4 after an abandon and ends here,
                // leaving the newer tracking's armed flag alone.
                if (!self || self->generation_ != generation) {
                    return;
                }
                self->isArmed_ = false;
                self->armIfIdle(true);
            });
        });
}

void ObservedLayoutRefresh::armIfIdle(bool animated) {
    if (!hasStarted_ || isArmed_ || services_.isPaused()) {
        return;
    }
    arm(animated);
}

void ObservedLayoutRefresh::abandon() {
    ++generation_;
    isArmed_ = false;
    refresh(true);
}

void ObservedLayoutRefresh::refresh(bool animated) {
    if (!hasStarted_ || isArmed_) {
        services_.refreshLayout(animated);
        return;
    }
    if (services_.isPaused()) {
        return;
    }
    arm(animated);
}

} // namespace zelmar
