#pragma once

// The simulated Mac of the default scenario for a benchmark, under a folder of its own, on the
// benchmark's manual executor and clock; null when it cannot be made. Benchmarks that use it define
// zelmar::test_paths::simFixtures().

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/sim/scenario.h"
#include "platform/sim/world.h"
#include "support/test_paths.h"

#include <filesystem>
#include <memory>

namespace zelmar::bench {

inline std::unique_ptr<platform::sim::World> defaultSimulatedWorld(const std::filesystem::path& root,
                                                                   ManualExecutor& main, ManualClock& clock) {
    platform::sim::WorldOptions options;
    options.root = root / "mac";
    options.fixturesFolder = zelmar::test_paths::simFixtures();
    options.mainExecutor = &main;
    options.clock = &clock;
    // As in the program: no benchmark reads the input's delivery log.
    options.inputLogKept = 0;
    auto created = platform::sim::World::create(platform::sim::defaultScenario(), std::move(options));
    return created ? std::move(*created) : nullptr;
}

} // namespace zelmar::bench
