#pragma once

// A simulated Mac with nothing installed beyond what every Mac has, rooted at `root`, on the
// given executor and clock. Null (with a test failure) when it cannot be built.

#include "platform/sim/scenario.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zelmar::test_support {

inline std::unique_ptr<platform::sim::World> makeEmptyWorld(const std::filesystem::path& root, MainExecutor& executor,
                                                            Clock& clock) {
    platform::sim::WorldOptions options;
    options.root = root;
    options.mainExecutor = &executor;
    options.clock = &clock;
    auto created = platform::sim::World::create(platform::sim::Scenario{}, std::move(options));
    EXPECT_TRUE(created.has_value()) << created.error().description;
    return created ? std::move(*created) : nullptr;
}

} // namespace zelmar::test_support
