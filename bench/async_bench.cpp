// Throughput of the coroutine runtime: spawning tasks and joining them on a manual executor and
// on a background queue, and child tasks awaited inline.

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <benchmark/benchmark.h>

#include <future>
#include <memory>

namespace zelmar {
namespace {

Task<int> work(int value) {
    co_return value + 1;
}

// The children run one after another, not nested: each `work(i)` is awaited to its end before the
// next is created. A depth of 3 gives 1 + 2 + 3 = 6.
Task<int> chain(int depth) {
    int sum = 0;
    for (int i = 0; i < depth; ++i) {
        sum += co_await work(i);
    }
    co_return sum;
}

// Joins every handle; signals `done` when given (for runs on a background queue).
Task<void> joinAll(std::vector<TaskHandle<int>> handles, std::shared_ptr<long> total,
                   std::shared_ptr<std::promise<void>> done) {
    // Handles are awaited in the order they were spawned, whatever order the tasks finish in. Only
    // this coroutine writes `total`, so the sum needs no lock.
    for (const auto& handle : handles) {
        *total += co_await handle;
    }
    // Signalled after the last addition, so a waiter that wakes finds the full sum. A promise can
    // be set only once, so each join needs a new one.
    if (done) {
        done->set_value();
    }
}

void spawnAndJoinOnManualExecutor(benchmark::State& state) {
    ManualExecutor executor;
    const auto batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<TaskHandle<int>> handles;
        handles.reserve(static_cast<std::size_t>(batch));
        for (int i = 0; i < batch; ++i) {
            handles.push_back(spawn(executor, work(i)));
        }
        auto total = std::make_shared<long>(0);
        // The joiner takes over the handles, and `total` is shared so that the sum can still be
        // read here once the coroutine is gone.
        spawn(executor, joinAll(std::move(handles), total, nullptr));
        executor.runUntilIdle();
        benchmark::DoNotOptimize(*total);
    }
    // Counts the `work` tasks only: a batch of 100 spawns 101 tasks, the joiner included, but
    // reports 100 items.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(spawnAndJoinOnManualExecutor)->Arg(1)->Arg(100);

void awaitChildTasksInline(benchmark::State& state) {
    ManualExecutor executor;
    const auto depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto handle = spawn(executor, chain(depth));
        executor.runUntilIdle();
        benchmark::DoNotOptimize(handle.isFinished());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(awaitChildTasksInline)->Arg(100);

void spawnAndJoinOnSerialQueue(benchmark::State& state) {
    // Made outside the loop, so setting up the queue is not timed.
    SerialQueue queue("bench");
    const auto batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        std::vector<TaskHandle<int>> handles;
        handles.reserve(static_cast<std::size_t>(batch));
        for (int i = 0; i < batch; ++i) {
            handles.push_back(spawn(queue, work(i)));
        }
        auto total = std::make_shared<long>(0);
        spawn(queue, joinAll(std::move(handles), total, done));
        // The tasks run on the queue, so this thread has to block until the joiner signals.
        // Setting the promise also makes the sum written there visible to the read below.
        finished.wait();
        benchmark::DoNotOptimize(*total);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(spawnAndJoinOnSerialQueue)->Arg(1)->Arg(100);

} // namespace
} // namespace zelmar

BENCHMARK_MAIN();
