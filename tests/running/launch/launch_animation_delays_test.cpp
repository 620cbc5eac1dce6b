/*
 * Checks which start delay a launching application's animation gets. A list of applications is
 * passed to an update, after which the delay is looked up by identity: the first launching
 * application starts at 0 and later ones get a random delay. The random source can be replaced to
 * make the result exact, and the built-in one is checked by its range.
 */
#include "running/launch/launch_animation_delays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zelmar {
namespace {

RunningApplicationDescriptor launching(std::int32_t pid) {
    RunningApplicationDescriptor descriptor;
    descriptor.id.bundleIdentifier = "co.example.app";
    descriptor.id.processIdentifier = pid;
    descriptor.localizedName = "App";
    descriptor.isLaunching = true;
    descriptor.hasLiveProcess = true;
    return descriptor;
}

// The smallest and largest of the delays every launching application but the first gets.
std::pair<double, double> staggeredRange(const LaunchAnimationDelays& delays,
                                         const std::vector<RunningApplicationDescriptor>& list) {
    // Starts beyond the expected delays so that the first value read replaces both. A list of
    // fewer than two applications would return 1 and 0 unchanged.
    double smallest = 1;
    double largest = 0;
    // Skips the first application, whose delay of 0 would hide the lower bound.
    for (std::size_t index = 1; index < list.size(); ++index) {
        const double delay = delays.delay(list[index].id);
        smallest = std::min(smallest, delay);
        largest = std::max(largest, delay);
    }
    return {smallest, largest};
}

std::vector<RunningApplicationDescriptor> manyLaunching() {
    std::vector<RunningApplicationDescriptor> list;
    for (std::int32_t pid = 1; pid <= 200; ++pid) {
        list.push_back(launching(pid));
    }
    return list;
}

TEST(LaunchAnimationDelaysTest, DelaysKeyOnTheWholeIdentity) {
    const double randomDelay = 0.1;
    LaunchAnimationDelays delays([&] { return randomDelay; });
    const auto first = launching(7);
    auto registered = first;
    // Adding a serial number or changing only the letter case of the bundle identifier gives a
    // separate entry, even though the process identifier is 7 in all three.
    registered.id.applicationSerialNumber = RunningApplicationSerialNumber{0, 9};
    auto caseVariant = first;
    caseVariant.id.bundleIdentifier = "CO.EXAMPLE.APP";

    delays.update({first, registered, caseVariant});

    EXPECT_EQ(delays.delays().size(), 3u);
    EXPECT_EQ(delays.delay(first.id), 0.0);
    EXPECT_EQ(delays.delay(registered.id), randomDelay);
    EXPECT_EQ(delays.delay(caseVariant.id), randomDelay);
}

TEST(LaunchAnimationDelaysTest, TheSystemDelayIsDrawnFromFiftyToOneHundredFiftyMilliseconds) {
    LaunchAnimationDelays delays;
    const auto list = manyLaunching();

    delays.update(list);

    const auto [smallest, largest] = staggeredRange(delays, list);
    EXPECT_GE(smallest, 0.05);
    EXPECT_LE(largest, 0.15);
    // With 200 applications there are 199 draws, so equal extremes would mean one shared delay
    // instead of one drawn per application.
    EXPECT_LT(smallest, largest);
}

TEST(LaunchAnimationDelaysTest, AnEmptyReplacementRestoresTheSystemDelay) {
    LaunchAnimationDelays delays([] { return 0.5; });
    // A null function brings back the built-in source. The replaced value of 0.5 lies above the
    // upper bound of 0.15, so the test would fail if it were still in use.
    delays.setRandomDelay(nullptr);
    const auto list = manyLaunching();

    delays.update(list);

    const auto [smallest, largest] = staggeredRange(delays, list);
    EXPECT_GE(smallest, 0.05);
    EXPECT_LE(largest, 0.15);
}

} // namespace
} // namespace zelmar
