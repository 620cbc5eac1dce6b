#pragma once

// WorldFinder: the simulated Finder's answers to the Apple events the system sends it.
//
// - 'aevt'/'odoc' with a list of bookmark data ('bmrk'): each bookmark is resolved, mounting its
//   volume when it is not mounted (a known volume of the World, or a scripted network share), and
//   the location is opened (recorded in `opened`).
// - 'fndr'/'ejct' with a file URL: the volume at that location is unmounted.
// Sending can be made to fail through the faults ("AppleEvents.send", argument the target's bundle
// identifier). Main thread only.

#include "platform/apple_events.h"

#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

inline constexpr std::string_view kFinderBundleIdentifier = "com.apple.finder";

class WorldFinder {
public:
    explicit WorldFinder(World& world) : world_(world) {}

    Expected<void, Error> receive(const AppleEvent& event);

    // Paths the Finder opened, in order.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Expected<void, Error> openDocuments(const AppleEventDescriptor& list);
    Expected<void, Error> eject(const AppleEventDescriptor& target);

    World& world_;
    std::vector<std::string> opened_;
};

} // namespace zelmar::platform::sim
