/*
 * Passes requests through two gates: an atomic flag that merges calls from any thread into one
 * posted job, and a main-executor flag that allows one pending timer.
 */
#include "docktile/renderer/dock_tile_render_scheduler.h"

namespace zelmar {

std::shared_ptr<DockTileRenderScheduler> DockTileRenderScheduler::create(Clock& clock, Executor& main,
                                                                         std::function<void()> render) {
    return std::make_shared<DockTileRenderScheduler>(clock, main, std::move(render));
}

void DockTileRenderScheduler::requestDisplay() {
    if (isRequestQueued_.exchange(true)) {
        return;
    }
    main_.post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // Cleared before scheduling, so a request arriving from here on posts a new job and is
            // not lost.
            self->isRequestQueued_ = false;
            self->scheduleRender();
        }
    });
}

void DockTileRenderScheduler::start() {
    nextRender_ = clock_.continuousNow() + kMinimumInterval;
}

void DockTileRenderScheduler::stop() {
    isStopped_ = true;
    renderTimer_.cancel();
}

void DockTileRenderScheduler::scheduleRender() {
    if (isStopped_ || isRenderScheduled_) {
        return;
    }
    isRenderScheduled_ = true;
    const ContinuousInstant now = clock_.continuousNow();
    // With `nextRender_` at 1250 ms, a request at 1100 fires at 1250, and one at 1400 fires at
    // once.
    renderTimer_ = clock_.schedule(std::max(now, nextRender_), main_, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->renderTimerFired();
        }
    });
}

void DockTileRenderScheduler::renderTimerFired() {
    isRenderScheduled_ = false;
    if (isStopped_) {
        return;
    }
    // Counted from the render's start: a 100 ms render leaves 150 ms to wait.
    nextRender_ = clock_.continuousNow() + kMinimumInterval;
    render_();
}

} // namespace zelmar
