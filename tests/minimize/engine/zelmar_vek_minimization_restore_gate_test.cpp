/*
 * Tests a gate that gives a lease to one caller at a time and queues the others. Each caller is a
 * spawned task that awaits the gate and writes the outcome into a shared Answer. The manual
 * executor runs tasks only when told to, so a test can cancel or release between a hand-over and
 * the turn in which the next caller learns of it.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_restore_gate.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {
namespace {

using Gate = ZelmarVekMinimizationRestoreGate;

// What one caller of the gate got: nothing yet, a lease, or turned away.
struct Answer {
    // An empty lease alone is ambiguous: it means waiting while this is false and turned away once
    // it is true.
    bool answered = false;
    std::optional<Uuid> lease;
};

// Holds the gate only through the acquiring task, as a batch does.
Task<void> acquireInto(Task<std::optional<Uuid>> acquiring, std::shared_ptr<Answer> answer) {
    // The coroutine shares ownership of the answer, so it can still write here after the Caller is
    // gone.
    answer->lease = co_await std::move(acquiring);
    answer->answered = true;
}

class RestoreGateTest : public ::testing::Test {
protected:
    struct Caller {
        std::shared_ptr<Answer> answer = std::make_shared<Answer>();
        TaskHandle<void> task;
        bool holds() const { return answer->answered && answer->lease; }
        bool turnedAway() const { return answer->answered && !answer->lease; }
        bool waits() const { return !answer->answered; }
    };

    // Runs the executor until idle before returning, so the caller already holds the gate or
    // stands in line. Successive calls therefore fix the arrival order.
    Caller acquire() {
        Caller caller;
        caller.task = spawn(executor, acquireInto(gate->acquire(), caller.answer));
        executor.runUntilIdle();
        return caller;
    }

    void release(const Caller& caller) {
        // Guards the dereference below. A failure leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(caller.holds());
        gate->release(*caller.answer->lease);
        executor.runUntilIdle();
    }

    ManualExecutor executor;
    std::shared_ptr<Gate> gate = Gate::create(executor);
};

TEST_F(RestoreGateTest, CallersHoldTheGateOneAfterTheOtherInArrivalOrder) {
    const Caller a = acquire();
    const Caller b = acquire();
    const Caller c = acquire();
    EXPECT_TRUE(a.holds());
    EXPECT_TRUE(b.waits());
    EXPECT_TRUE(c.waits());
    EXPECT_EQ(gate->activeLease(), a.answer->lease);

    release(a);
    EXPECT_TRUE(b.holds());
    EXPECT_TRUE(c.waits());
    release(b);
    EXPECT_TRUE(c.holds());
    release(c);
    EXPECT_FALSE(gate->activeLease());
    EXPECT_EQ(gate->waiterCount(), 0U);
}

TEST_F(RestoreGateTest, ACallerCancelledInLineLeavesItAndTheNextOneFollowsTheHolder) {
    const Caller a = acquire();
    const Caller b = acquire();
    const Caller c = acquire();
    b.task.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(b.turnedAway());
    // The holder is not counted as a waiter, so only c remains.
    EXPECT_EQ(gate->waiterCount(), 1U);

    release(a);
    EXPECT_TRUE(c.holds());
}

TEST_F(RestoreGateTest, ACallerCancelledJustAfterTheHandOverPassesTheGateOnAtOnce) {
    const Caller a = acquire();
    const Caller b = acquire();
    const Caller c = acquire();
    // The hand-over resumes b's task in a later turn; it is cancelled before that turn runs.
    gate->release(*a.answer->lease);
    b.task.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(b.turnedAway());
    // If b's cancelled task kept the lease it was handed, c would wait forever.
    EXPECT_TRUE(c.holds());
    EXPECT_EQ(gate->activeLease(), c.answer->lease);
}

TEST_F(RestoreGateTest, AReleaseWithALeaseThatDoesNotHoldTheGateChangesNothing) {
    const Caller a = acquire();
    const Caller b = acquire();
    // If any lease were accepted, b would enter while a still holds the gate.
    gate->release(Uuid::random());
    executor.runUntilIdle();
    EXPECT_EQ(gate->activeLease(), a.answer->lease);
    EXPECT_TRUE(b.waits());
    EXPECT_EQ(gate->waiterCount(), 1U);
}

TEST_F(RestoreGateTest, AResetTurnsEveryWaitAwayAndTheOldHoldersReleaseDoesNothing) {
    const Caller a = acquire();
    const Caller b = acquire();
    const Caller c = acquire();
    gate->reset();
    executor.runUntilIdle();
    EXPECT_TRUE(b.turnedAway());
    EXPECT_TRUE(c.turnedAway());
    EXPECT_FALSE(gate->activeLease());

    const Caller d = acquire();
    EXPECT_TRUE(d.holds());
    // The answer of a still carries its old lease after the reset. Returning it late must not free
    // the gate that d now holds.
    gate->release(*a.answer->lease);
    executor.runUntilIdle();
    EXPECT_EQ(gate->activeLease(), d.answer->lease);
}

TEST_F(RestoreGateTest, AnAcquireInACancelledTaskAnswersNothingAndLeavesTheGateAlone) {
    Caller cancelled;
    // Spawned by hand because acquire() would run the executor before the task could be cancelled.
    cancelled.task = spawn(executor, acquireInto(gate->acquire(), cancelled.answer));
    cancelled.task.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(cancelled.turnedAway());
    EXPECT_FALSE(gate->activeLease());
    EXPECT_EQ(gate->waiterCount(), 0U);
}

TEST_F(RestoreGateTest, AGateThatGoesAwayTurnsItsWaitsAway) {
    const Caller a = acquire();
    const Caller b = acquire();
    // For b to be turned away here, its pending wait must not keep the gate alive.
    gate.reset();
    executor.runUntilIdle();
    EXPECT_TRUE(b.turnedAway());
}

} // namespace
} // namespace zelmar
