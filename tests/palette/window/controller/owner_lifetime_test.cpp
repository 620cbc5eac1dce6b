/*
 * Pins down the two promises of a guarded closure: it does nothing once its owner is gone, and it
 * keeps the owner alive while it runs.
 */
#include "palette/window/controller/owner_lifetime.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::testing {
namespace {

TEST(OwnerLifetimeTest, AGuardedClosureAnswersWhileTheOwnerLivesAndADefaultOnceItIsGone) {
    auto owner = std::make_shared<int>(7);
    const OwnerLifetime lifetime(owner);
    int calls = 0;
    const auto twice = lifetime.guard([&](int value) {
        ++calls;
        return value * 2;
    });
    EXPECT_EQ(twice(21), 42);
    owner.reset();
    // The closure is skipped, and the caller gets a value-initialized int, which is 0.
    EXPECT_EQ(twice(21), 0);
    EXPECT_EQ(calls, 1);
}

TEST(OwnerLifetimeTest, TheOwnerStaysAliveWhileAGuardedClosureRuns) {
    auto owner = std::make_shared<int>(7);
    const std::weak_ptr<int> weakOwner = owner;
    const OwnerLifetime lifetime(owner);
    bool aliveAfterDrop = false;
    // The closure's body drops the last outside reference, as a callback to a coordinator may.
    const auto dropOwner = lifetime.guard([&] {
        owner.reset();
        // The guard's own reference still holds the owner here, and expires once the call returns.
        aliveAfterDrop = !weakOwner.expired();
    });
    dropOwner();
    EXPECT_TRUE(aliveAfterDrop);
    EXPECT_TRUE(weakOwner.expired());
}

} // namespace
} // namespace zelmar::testing
