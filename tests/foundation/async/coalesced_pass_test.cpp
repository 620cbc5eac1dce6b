#include "foundation/async/coalesced_pass.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

TEST(CoalescedPassTest, RequestsBeforeARunShareItAndNoneRunsInline) {
    ManualExecutor main;
    ManualClock clock;
    int runs = 0;
    CoalescedPass pass(main, &clock, [&] { ++runs; });

    for (int request = 0; request < 100; ++request) {
        pass.request();
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(pass.isRequested());
    main.runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pass.isRequested());

    // A quick pass keeps the next one waiting for nothing: it comes on the next turn.
    pass.request();
    EXPECT_EQ(main.pendingCount(), 1u);
    main.runUntilIdle();
    EXPECT_EQ(runs, 2);
}

TEST(CoalescedPassTest, ALongRunRestsInProportionSoChangesOneByOneShareTheNextRuns) {
    ManualExecutor main;
    ManualClock clock;
    int runs = 0;
    // Each run takes 10 ms of the clock, as a pass over thousands of palettes would.
    CoalescedPass pass(main, &clock, [&] {
        ++runs;
        clock.advance(10ms);
    });
    pass.request();
    main.runUntilIdle();
    ASSERT_EQ(runs, 1);

    // A change every millisecond for 100 ms: the runs rest four times their length between them,
    // so they take a fifth of the time and are far fewer than the changes.
    for (int change = 0; change < 100; ++change) {
        pass.request();
        clock.advance(1ms, main);
    }
    clock.advance(100ms, main);
    EXPECT_FALSE(pass.isRequested());
    EXPECT_GE(runs, 1 + 2);
    EXPECT_LE(runs, 1 + 100 / 50 + 1);
}

TEST(CoalescedPassTest, ARequestTheRunMakesComesAfterItsRest) {
    ManualExecutor main;
    ManualClock clock;
    int runs = 0;
    CoalescedPass* self = nullptr;
    CoalescedPass pass(main, &clock, [&] {
        ++runs;
        clock.advance(2ms);
        if (runs == 1) {
            self->request();
        }
    });
    self = &pass;
    pass.request();
    main.runUntilIdle();
    EXPECT_EQ(runs, 1) << "the second run rests 8 ms first";
    EXPECT_TRUE(pass.isRequested());
    clock.advance(7ms, main);
    EXPECT_EQ(runs, 1);
    clock.advance(1ms, main);
    EXPECT_EQ(runs, 2);
}

TEST(CoalescedPassTest, RunNowCancelAndDestructionEndAScheduledRun) {
    ManualExecutor main;
    ManualClock clock;
    int runs = 0;
    auto pass = std::make_unique<CoalescedPass>(main, &clock, [&] { ++runs; });

    EXPECT_FALSE(pass->runNowIfRequested());
    pass->request();
    EXPECT_TRUE(pass->runNowIfRequested());
    main.runUntilIdle();
    EXPECT_EQ(runs, 1) << "the scheduled run was the one run now";

    pass->request();
    pass->cancel();
    main.runUntilIdle();
    EXPECT_EQ(runs, 1);

    pass->request();
    pass.reset();
    main.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST(CoalescedPassTest, APassMayDestroyItsOwnPass) {
    ManualExecutor main;
    std::unique_ptr<CoalescedPass> pass;
    int runs = 0;
    pass = std::make_unique<CoalescedPass>(main, nullptr, [&] {
        ++runs;
        pass.reset();
    });
    pass->request();
    main.runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pass, nullptr);
}

} // namespace
} // namespace zelmar
