/*
 * Checks which application lifetime holds a claim key: an exact key wins, otherwise the smallest
 * equivalent key in byte order, and without one the result is nullopt.
 */
#include "model/applications/palette_application_ownership_snapshot.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The process number serves as a marker that tells which entry was found.
RunningApplicationLifetime lifetime(std::int32_t process) {
    RunningApplicationLifetime made;
    made.identity.bundleIdentifier = "com.example.a";
    made.identity.processIdentifier = process;
    return made;
}

TEST(ClaimHolder, PrefersTheExactKeyThenTheFirstEquivalentKeyInPlainStringOrder) {
    const ClaimHolders holders{{"com.example.A", lifetime(1)},
                               {"com.example.a", lifetime(2)},
                               {"COM.EXAMPLE.A", lifetime(3)},
                               {"customAppId:TWluZQ==", lifetime(4)}};

    EXPECT_EQ(claimHolder("com.example.a", holders), lifetime(2));
    // No entry has this spelling, so the smallest of three equivalents is taken: 'O' sorts before
    // 'o', which puts "COM.EXAMPLE.A" first.
    EXPECT_EQ(claimHolder("Com.Example.a", holders), lifetime(3));
    EXPECT_EQ(claimHolder("customAppId:TWluZQ==", holders), lifetime(4));
    EXPECT_EQ(claimHolder("com.example.b", holders), std::nullopt);
    // Without its padding this is a bundle key, so it does not match the custom one.
    EXPECT_EQ(claimHolder("customAppId:TWluZQ", holders), std::nullopt);
}

} // namespace
} // namespace zelmar
