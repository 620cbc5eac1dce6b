#pragma once

// SimAppleEvents: Apple events on the simulated Mac. Events to the Finder go to WorldFinder, run
// events to Shortcuts Events go to WorldShortcuts; any other target is not running (-600). A fault
// rule on "AppleEvents.send" (argument: the target's bundle identifier) makes sending fail with
// its error. Every event is logged as "class/id" with the target, send mode and timeout.
// An event sent to the Finder with kAEQueueReply is answered by an 'aevt'/'ansr' event with the
// same return ID, posted to this object's handler when the Finder answers (at once,
// after a scripted delay on the World's clock, or never); without a handler the answer is lost.

#include "foundation/async/clocks/clock.h"
#include "platform/system/apple_events.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimAppleEvents final : public AppleEvents, public std::enable_shared_from_this<SimAppleEvents> {
public:
    explicit SimAppleEvents(World& world) : world_(world) {}

    Expected<void, Error> send(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks) override;
    void sendWithReply(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks,
                       ReplyHandler completion) override;
    void setEventHandler(FourCharCode eventClass, FourCharCode eventID, EventHandler handler) override;

private:
    std::optional<Error> sendFailure(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks);
    void queueFinderAnswer(const AppleEvent& event);
    void deliver(const AppleEvent& answer) const;

    World& world_;
    std::map<std::pair<FourCharCode, FourCharCode>, EventHandler> handlers_;
    std::vector<Timer> delayedAnswers_;
};

} // namespace zelmar::platform::sim
