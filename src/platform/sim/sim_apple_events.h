#pragma once

// SimAppleEvents: Apple events on the simulated Mac. Events to the Finder go to WorldFinder, run
// events to Shortcuts Events go to WorldShortcuts; any other target is not running (-600). A fault
// rule on "AppleEvents.send" (argument: the target's bundle identifier) makes sending fail with
// its error. Every event is logged as "class/id" with the target, send mode and timeout.

#include "platform/apple_events.h"

namespace zelmar::platform::sim {

class World;

class SimAppleEvents final : public AppleEvents {
public:
    explicit SimAppleEvents(World& world) : world_(world) {}

    Expected<void, Error> send(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks) override;
    void sendWithReply(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks,
                       ReplyHandler completion) override;

private:
    std::optional<Error> sendFailure(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks);

    World& world_;
};

} // namespace zelmar::platform::sim
