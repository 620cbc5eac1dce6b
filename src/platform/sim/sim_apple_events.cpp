/*
 * Both ways of sending first pass through one check, which decides whether the event can be
 * delivered and logs the attempt either way. What gets through is then routed by target and event
 * code to the simulated Finder or the Shortcuts side of the world. One path returns the outcome
 * directly, while the other delivers a reply event or an error to a completion handler.
 */
#include "platform/sim/sim_apple_events.h"

#include "platform/shortcuts.h"
#include "platform/sim/world.h"
#include "platform/sim/world_finder.h"
#include "platform/sim/world_shortcuts.h"

namespace zelmar::platform::sim {

namespace {

bool isKnownTarget(std::string_view bundleIdentifier) {
    return bundleIdentifier == kFinderBundleIdentifier || bundleIdentifier == kShortcutsEventsBundleIdentifier;
}

} // namespace

std::optional<Error> SimAppleEvents::sendFailure(const AppleEvent& event, std::int32_t sendMode,
                                                 std::int64_t timeoutTicks) {
    std::optional<Error> failure;
    // An injected fault is looked up before the target, so it wins even for an unknown target,
    // whose error would otherwise be procNotFound.
    if (std::optional<FaultAction> fault = world_.faults().take("AppleEvents.send", event.targetBundleIdentifier)) {
        failure = std::move(fault->error);
    } else if (!isKnownTarget(event.targetBundleIdentifier)) {
        failure = Error::osStatus(procNotFound, "The application is not running.");
    }
    // The last field holds the error code as text, or stays empty when the event may go on; a
    // later Finder error is not in this entry.
    world_.calls().record("AppleEvents", "send",
                          {fourCharCodeText(event.eventClass) + "/" + fourCharCodeText(event.eventID),
                           event.targetBundleIdentifier, std::to_string(sendMode), std::to_string(timeoutTicks)},
                          failure ? std::to_string(failure->code) : "");
    return failure;
}

Expected<void, Error> SimAppleEvents::send(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks) {
    if (std::optional<Error> failure = sendFailure(event, sendMode, timeoutTicks)) {
        return unexpected(std::move(*failure));
    }
    if (event.targetBundleIdentifier == kFinderBundleIdentifier) {
        return world_.finder().receive(event);
    }
    if (event.eventClass == ShortcutsCodes::shortcut && event.eventID == ShortcutsCodes::run) {
        // Nobody waits for an answer here, so the result of the run goes to an empty handler.
        world_.shortcuts().receiveRun(event, [](Expected<AppleEvent, Error>) {});
    }
    // Any other event to Shortcuts Events is accepted without effect.
    return {};
}

void SimAppleEvents::sendWithReply(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks,
                                   ReplyHandler completion) {
    std::optional<Error> failure = sendFailure(event, sendMode, timeoutTicks);
    if (!failure && event.eventClass == ShortcutsCodes::shortcut && event.eventID == ShortcutsCodes::run) {
        // The completion is handed over with the event, so this path must return before the
        // general reply below is built.
        world_.shortcuts().receiveRun(event, std::move(completion));
        return;
    }
    if (!failure && event.targetBundleIdentifier == kFinderBundleIdentifier) {
        if (auto received = world_.finder().receive(event); !received) {
            failure = std::move(received).error();
        }
    }
    // The Finder is asked for a reply only after it has received the event without error; the
    // remaining case answers with an empty "aevt/ansr" event.
    Expected<AppleEvent, Error> reply =
        failure ? Expected<AppleEvent, Error>(unexpected(std::move(*failure)))
        : event.targetBundleIdentifier == kFinderBundleIdentifier
            ? Expected<AppleEvent, Error>(world_.finder().reply(event))
            : Expected<AppleEvent, Error>(AppleEvent{fourCharCode("aevt"), fourCharCode("ansr"), {}, -1, 0, {}});
    world_.mainExecutor().post(world_.guarded(
        [completion = std::move(completion), reply = std::move(reply)]() mutable { completion(std::move(reply)); }));
}

} // namespace zelmar::platform::sim
