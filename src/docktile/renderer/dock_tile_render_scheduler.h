#pragma once

// DockTileRenderScheduler: turns the plug-in's display requests into renders on the main executor,
// at most one every kMinimumInterval. Requests from any thread that arrive before the main executor
// runs are merged into one; a request while a render is pending needs nothing more; one after it
// fired schedules the next render at the next permitted instant, or at once when that has passed.
//
// `start` is called after the first render, so the next one comes kMinimumInterval after it; every
// later render sets the next permitted instant before it runs. `stop` cancels a pending render and
// makes later requests do nothing. Everything but `requestDisplay` runs on the main executor.

#include "docktile/shared/dock_tile_frame.h"

#include "foundation/async/clocks/clock.h"

#include <atomic>
#include <functional>
#include <memory>

namespace zelmar {

class DockTileRenderScheduler : public std::enable_shared_from_this<DockTileRenderScheduler> {
public:
    static constexpr Duration kMinimumInterval = std::chrono::milliseconds(250);
    // The client's decoder refuses frames beyond its rate: the renders never come faster.
    static_assert(kMinimumInterval >= std::chrono::duration_cast<Duration>(
                                          std::chrono::duration<double>(1.0 / DockTileFrameDecoder::creditsPerSecond)));

    static std::shared_ptr<DockTileRenderScheduler> create(Clock& clock, Executor& main, std::function<void()> render);

    DockTileRenderScheduler(Clock& clock, Executor& main, std::function<void()> render)
        : clock_(clock), main_(main), render_(std::move(render)), nextRender_(clock.continuousNow()) {}

    // Any thread.
    void requestDisplay();
    void start();
    void stop();

    bool isRenderPending() const { return isRenderScheduled_; }

private:
    void scheduleRender();
    void renderTimerFired();

    Clock& clock_;
    Executor& main_;
    std::function<void()> render_;
    ContinuousInstant nextRender_;
    Timer renderTimer_;
    // From scheduling until the render ran: a fired timer's job may still wait in the executor.
    bool isRenderScheduled_ = false;
    bool isStopped_ = false;
    std::atomic<bool> isRequestQueued_ = false;
};

} // namespace zelmar
