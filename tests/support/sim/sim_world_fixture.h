#pragma once

// A simulated Mac for one test: the default scenario (or one given) in a fresh temporary root, on a
// manual executor and clock, with a host built from it.

#include "platform/host.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"

#include "support/temporary_folder.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmar::platform::sim {

class SimWorldTest : public ::testing::Test {
protected:
    void SetUp() override { createWorld(defaultScenario()); }

    void createWorld(const Scenario& scenario) {
        host = {};
        world.reset();
        WorldOptions options;
        options.root = root.path() / "mac";
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &executor;
        options.clock = &clock;
        options.mainBundle = mainBundle;
        options.dockRunFile = dockRunFile;
        options.rebuildsAllButTheHome = rebuildsAllButTheHome;
        if (inputLogKept) {
            options.inputLogKept = *inputLogKept;
        }
        options.preferencesWriter = preferencesWriter;
        auto created = World::create(scenario, std::move(options));
        ASSERT_TRUE(created.has_value()) << created.error().description;
        world = std::move(*created);
        host = makeHost(*world);
    }

    // Counts emissions of a signal while the connection lives.
    struct Counter {
        int count = 0;
        Connection connection;
    };
    std::unique_ptr<Counter> count(Signal<>& signal) {
        auto counter = std::make_unique<Counter>();
        counter->connection = signal.connect([raw = counter.get()] { ++raw->count; });
        return counter;
    }

    ManualExecutor executor;
    ManualClock clock;
    test_support::TemporaryFolder root;
    // The program's own bundle as the World reports it; none: the World's development bundle.
    std::optional<BundleInfo> mainBundle;
    // Where the Dock keeps its run so that it outlives the World; none: it ends with it.
    std::optional<std::filesystem::path> dockRunFile;
    // Whether `createWorld` starts the World again over the disk the last one left.
    bool rebuildsAllButTheHome = false;
    // The World's `inputLogKept`, when a test sets it before `createWorld`.
    std::optional<std::size_t> inputLogKept;
    // Where the program's preference files are stored; by default they are stored at once.
    Executor* preferencesWriter = nullptr;
    std::unique_ptr<World> world;
    Host host;
};

} // namespace zelmar::platform::sim
