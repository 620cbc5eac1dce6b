/*
 * Checks that numbered parts are shared out between the calling thread and a limited number of
 * helpers from an executor. The factory passed in makes a worker for a thread that takes part, and
 * the worker's answer to a part says whether to go on. The held executor starts helpers only when
 * told to, which fixes the moment they arrive.
 */
#include "foundation/async/parallel_parts.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/async/executors/concurrent_queue.h"
#include "support/foundation/held_executor.h"

namespace zelmar {
namespace {

using test_support::HeldExecutor;

TEST(ParallelParts, EveryPartRunsOnceOnTheCallerAndTheHelpers) {
    ConcurrentQueue helpers("helpers", 3);
    std::vector<std::atomic<int>> runs(500);
    std::atomic<int> workers{0};
    EXPECT_TRUE(runInParts(runs.size(), {&helpers, 3}, [&] {
        ++workers;
        return PartWorker([&](std::size_t part) {
            ++runs[part];
            return true;
        });
    }));
    for (const std::atomic<int>& count : runs) {
        EXPECT_EQ(count, 1);
    }
    // The caller may finish all the parts before a helper starts, so one worker is enough; the
    // caller and three helpers make four at most.
    EXPECT_GE(workers, 1);
    EXPECT_LE(workers, 4);
}

TEST(ParallelParts, HelpersThatStartLateDoNothingAndTheCallerRunsEverything) {
    HeldExecutor held;
    const std::thread::id caller = std::this_thread::get_id();
    std::size_t ran = 0;
    EXPECT_TRUE(runInParts(10, {&held, 2}, [&] {
        return PartWorker([&](std::size_t) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            ++ran;
            return true;
        });
    }));
    EXPECT_EQ(ran, 10u);
    // Both helper jobs are still queued here, so the call returned without waiting for them.
    EXPECT_EQ(held.runAll(), 2u);
}

TEST(ParallelParts, AWorkerThatAnswersFalseStopsTheRest) {
    ConcurrentQueue helpers("helpers", 3);
    std::atomic<int> ran{0};
    EXPECT_FALSE(runInParts(1000, {&helpers, 3}, [&] {
        return PartWorker([&](std::size_t part) {
            ++ran;
            return part != 3;
        });
    }));
    // Parts already under way elsewhere may still finish, so the exact count is not fixed.
    EXPECT_LT(ran, 1000);
}

TEST(ParallelParts, AHelperThatCannotMakeItsWorkerStopsThePartsAndNobodyWaitsForIt) {
    HeldExecutor held;
    bool first = true;
    std::size_t ran = 0;
    // The caller runs a part, then lets the held helper start while parts are left: the gate is
    // still open, so the helper gets in, fails to make its worker and stops the rest.
    EXPECT_FALSE(runInParts(5, {&held, 1}, [&]() -> PartWorker {
        if (!first) {
            throw std::runtime_error("no worker");
        }
        first = false;
        return [&](std::size_t) {
            ++ran;
            // Runs the helper on this thread in the middle of the first part, so its failure is
            // known before the caller would take the second of five.
            held.runAll();
            return true;
        };
    }));
    EXPECT_EQ(ran, 1u);
}

} // namespace
} // namespace zelmar
