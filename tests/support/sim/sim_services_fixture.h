#pragma once

// A simulated Mac for the item services' tests: an empty scenario in a fresh temporary root, the
// main executor and a separate queue executor (standing in for the background queues) driven by
// hand, a manual clock, the host built from the World, captured log lines and a pinned locale.

#include "platform/host.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"

#include "support/temporary_folder.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "support/sim/empty_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmar::testing {

// Runs `task` and keeps what it answered.
template <typename T> Task<void> captureResult(Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
}

class SimServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = test_support::makeEmptyWorld(root.path() / "mac", main, clock);
        ASSERT_NE(world, nullptr);
        host = platform::sim::makeHost(*world);
    }

    void TearDown() override { drive(); }

    // Runs the main executor and the queue until neither has work.
    void drive() {
        while (main.runUntilIdle() + queue.runUntilIdle() > 0) {
        }
    }

    // Starts `task` on the main executor; the returned slot fills in when it ends.
    template <typename T> std::shared_ptr<std::optional<T>> start(Task<T> task, TaskHandle<void>* handle = nullptr) {
        auto out = std::make_shared<std::optional<T>>();
        TaskHandle<void> started = spawn(main, captureResult(std::move(task), out));
        if (handle != nullptr) {
            *handle = started;
        }
        return out;
    }

    // Runs `task` to its end.
    template <typename T> T run(Task<T> task) {
        auto out = start(std::move(task));
        drive();
        EXPECT_TRUE(out->has_value()) << "the task did not finish";
        return std::move(**out);
    }

    std::vector<std::string> logLines() const { return logs.messages(); }

    ManualExecutor main{"main"};
    ManualExecutor queue{"queue"};
    ManualClock clock;
    test_support::TemporaryFolder root;
    std::unique_ptr<platform::sim::World> world;
    platform::Host host;
    LogCapture logs;
    ScopedLocale locale{"en_US"};
};

} // namespace zelmar::testing
