/*
 * Drives a render scheduler on a manual clock and executor, so that no real time passes and the
 * instants of renders can be compared exactly. The render callback records the clock's reading,
 * and the fixture turns the readings into offsets from the start. Time moves through a helper that
 * advances the clock and then drains the main executor, since requests take effect only once that
 * executor runs.
 */
#include "docktile/renderer/dock_tile_render_scheduler.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

class DockTileRenderSchedulerTest : public ::testing::Test {
protected:
    DockTileRenderSchedulerTest()
        : scheduler_(
              DockTileRenderScheduler::create(clock_, main_, [this] { renders_.push_back(clock_.continuousNow()); })) {}

    // The instants of the renders, relative to the start.
    std::vector<Duration> renders() const {
        std::vector<Duration> relative;
        for (ContinuousInstant render : renders_) {
            relative.push_back(render - start_);
        }
        return relative;
    }

    void advance(Duration by) {
        clock_.advance(by, main_);
        main_.runUntilIdle();
    }

    // Order matters: start_ reads clock_, and scheduler_ comes last because its creation uses
    // clock_ and main_ and its callback writes to renders_.
    ManualClock clock_;
    ManualExecutor main_;
    ContinuousInstant start_ = clock_.continuousNow();
    std::vector<ContinuousInstant> renders_;
    std::shared_ptr<DockTileRenderScheduler> scheduler_;
};

TEST_F(DockTileRenderSchedulerTest, TenRequestsRightAfterTheFirstRenderCostOneRenderAQuarterSecondLater) {
    scheduler_->start();
    for (int request = 0; request < 10; ++request) {
        scheduler_->requestDisplay();
        advance(10ms);
    }
    // Only 100 ms have passed since start(). The first render is held until 250 ms after it,
    // although nothing was rendered before.
    EXPECT_TRUE(renders().empty());
    advance(1s);
    EXPECT_EQ(renders(), (std::vector<Duration>{250ms}));
}

TEST_F(DockTileRenderSchedulerTest, ARequestAfterARenderWaitsForTheNextPermittedInstantOrRendersAtOnce) {
    scheduler_->start();
    scheduler_->requestDisplay();
    advance(300ms);
    // Rendered at 250 ms; the next may come at 500 ms.
    scheduler_->requestDisplay();
    advance(100ms);
    EXPECT_EQ(renders(), (std::vector<Duration>{250ms}));
    advance(100ms);
    EXPECT_EQ(renders(), (std::vector<Duration>{250ms, 500ms}));
    // Long after the last render a request renders at once.
    advance(2s);
    scheduler_->requestDisplay();
    main_.runUntilIdle();
    // Advancing by zero lets work that is due now run while the clock stays at 2500 ms (300 + 100
    // + 100 + 2000).
    clock_.advance(0ms, main_);
    main_.runUntilIdle();
    EXPECT_EQ(renders(), (std::vector<Duration>{250ms, 500ms, 2500ms}));
}

TEST_F(DockTileRenderSchedulerTest, RequestsFromOtherThreadsBeforeTheMainExecutorRunsAreMerged) {
    scheduler_->start();
    scheduler_->requestDisplay();
    scheduler_->requestDisplay();
    scheduler_->requestDisplay();
    EXPECT_EQ(main_.pendingCount(), 1u);
}

TEST_F(DockTileRenderSchedulerTest, StoppingCancelsAPendingRenderAndIgnoresLaterRequests) {
    scheduler_->start();
    scheduler_->requestDisplay();
    // Running the executor turns the request into a pending render, so that stop() has something
    // to cancel.
    main_.runUntilIdle();
    ASSERT_TRUE(scheduler_->isRenderPending());
    scheduler_->stop();
    scheduler_->requestDisplay();
    advance(2s);
    EXPECT_TRUE(renders().empty());
}

} // namespace
} // namespace zelmar
