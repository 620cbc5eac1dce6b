/*
 * Checks that the program's own bundle identifier is taken from the main bundle, with a fixed
 * development identifier when the bundle has none. Each case builds a simulated world in its own
 * temporary directory and removes it afterwards.
 */
#include "running/monitor/identity/own_bundle_identifier.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/sim/system/sim_system_info.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

std::string identifierOfBundle(std::optional<std::string> identifier) {
    ManualExecutor executor;
    ManualClock clock;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("running-own-bundle-" + Uuid::random().uuidString());
    platform::sim::WorldOptions options;
    options.root = root;
    options.mainExecutor = &executor;
    options.clock = &clock;
    platform::BundleInfo bundle;
    bundle.identifier = std::move(identifier);
    options.mainBundle = bundle;
    std::string result;
    {
        auto world = platform::sim::World::create(platform::sim::Scenario{}, options);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the branch below guards the access.
        EXPECT_TRUE(world.has_value());
        if (world) {
            result = ownBundleIdentifier(platform::sim::SimSystemInfo(**world));
        }
    }
    std::filesystem::remove_all(root);
    return result;
}

TEST(OwnBundleIdentifier, IsTheMainBundlesOrTheDevelopmentOne) {
    EXPECT_EQ(identifierOfBundle("co.orvento.ZelmarVek"), "co.orvento.ZelmarVek");
    EXPECT_EQ(identifierOfBundle(std::nullopt), "co.orvento.ZelmarVek.dev");
}

} // namespace
} // namespace zelmar
