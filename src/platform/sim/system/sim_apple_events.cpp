/*
 * Routes Apple events to the simulated Finder or Shortcuts. Both ways of sending first go through
 * sendFailure(), which decides on errors and logs the attempt, and only then hand the event to its
 * receiver. send() reports just whether the event was accepted; a queued Finder answer comes later
 * through deliver(). sendWithReply() gives its completion the reply or the error. Replies and
 * answers built here run as guarded jobs on the main executor.
 */
#include "platform/sim/system/sim_apple_events.h"

#include "platform/sim/files/world_finder.h"
#include "platform/sim/system/world_shortcuts.h"
#include "platform/sim/world.h"
#include "platform/system/shortcuts.h"

namespace zelmar::platform::sim {

namespace {

bool isKnownTarget(std::string_view bundleIdentifier) {
    return bundleIdentifier == kFinderBundleIdentifier || bundleIdentifier == kShortcutsEventsBundleIdentifier;
}

} // namespace

std::optional<Error> SimAppleEvents::sendFailure(const AppleEvent& event, std::int32_t sendMode,
                                                 std::int64_t timeoutTicks) {
    std::optional<Error> failure;
    // A fault takes precedence over the check of the target, so a rule can give its own error for
    // any target, even one that would answer procNotFound.
    if (std::optional<FaultAction> fault = world_.faults().take("AppleEvents.send", event.targetBundleIdentifier)) {
        failure = std::move(fault->error);
    } else if (!isKnownTarget(event.targetBundleIdentifier)) {
        failure = Error::osStatus(procNotFound, "The application is not running.");
    }
    // Logged before the event is handed over, so refused events appear too. The result is the
    // error code as text, or empty when sending may go on; a later refusal by the Finder is not
    // part of it.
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
        Expected<void, Error> received = world_.finder().receive(event);
        // An event the Finder refused gets no queued answer; its caller learns of the error from
        // the return value alone.
        if (received && (sendMode & kAEQueueReply) != 0) {
            queueFinderAnswer(event);
        }
        return received;
    }
    // Only Shortcuts Events gets this far, as sendFailure() turned other targets away. Its events
    // other than run are accepted without any effect. The completion is empty because send() has
    // no way to hand back a reply.
    if (event.eventClass == ShortcutsCodes::shortcut && event.eventID == ShortcutsCodes::run) {
        world_.shortcuts().receiveRun(event, [](Expected<AppleEvent, Error>) {});
    }
    return {};
}

void SimAppleEvents::sendWithReply(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks,
                                   ReplyHandler completion) {
    std::optional<Error> failure = sendFailure(event, sendMode, timeoutTicks);
    if (!failure && event.eventClass == ShortcutsCodes::shortcut && event.eventID == ShortcutsCodes::run) {
        // The completion now belongs to the Shortcuts side, which is why the method returns here
        // and does not post a reply of its own.
        world_.shortcuts().receiveRun(event, std::move(completion));
        return;
    }
    // The Finder must receive the event before its reply is fetched below. A refusal becomes the
    // failure, so it takes the same path as a send error.
    if (!failure && event.targetBundleIdentifier == kFinderBundleIdentifier) {
        if (auto received = world_.finder().receive(event); !received) {
            failure = std::move(received).error();
        }
    }
    Expected<AppleEvent, Error> reply =
        failure ? Expected<AppleEvent, Error>(unexpected(std::move(*failure)))
        : event.targetBundleIdentifier == kFinderBundleIdentifier
            ? Expected<AppleEvent, Error>(world_.finder().reply(event))
            : Expected<AppleEvent, Error>(AppleEvent{fourCharCode("aevt"), fourCharCode("ansr"), {}, -1, 0, {}});
    // Errors are posted as well, so the caller handles success and failure in the same place.
    world_.mainExecutor().post(world_.guarded(
        [completion = std::move(completion), reply = std::move(reply)]() mutable { completion(std::move(reply)); }));
}

void SimAppleEvents::setEventHandler(FourCharCode eventClass, FourCharCode eventID, EventHandler handler) {
    // A second handler for the same class and ID replaces the first.
    handlers_[{eventClass, eventID}] = std::move(handler);
}

void SimAppleEvents::queueFinderAnswer(const AppleEvent& event) {
    std::optional<WorldFinder::QueuedAnswer> queued = world_.finder().queuedAnswer(event);
    // No queued answer means that the Finder stays silent for this event.
    if (!queued) {
        return;
    }
    // The sender matches the answer to its event by this ID.
    queued->answer.returnID = event.returnID;
    // A pending answer does not keep this object alive; if the object is gone when the job runs,
    // the answer is dropped. This needs an object owned by a shared_ptr, otherwise the weak
    // pointer is empty from the start and no answer arrives.
    const std::weak_ptr<const SimAppleEvents> weak = weak_from_this();
    Job job = world_.guarded([weak, answer = std::move(queued->answer)] {
        if (const auto self = weak.lock()) {
            self->deliver(answer);
        }
    });
    if (queued->delay <= Duration::zero()) {
        world_.mainExecutor().post(std::move(job));
        return;
    }
    // Clears out timers that have fired, so that the list holds only pending ones and does not
    // grow with each answer.
    std::erase_if(delayedAnswers_, [](const Timer& timer) { return !timer.isPending(); });
    delayedAnswers_.push_back(
        world_.clock().schedule(world_.clock().now() + queued->delay, world_.mainExecutor(), std::move(job)));
}

// Logs the answer even when nobody handles it. The handler is looked up at delivery, so one set
// after the event was sent still receives the answer.
void SimAppleEvents::deliver(const AppleEvent& answer) const {
    world_.calls().record("AppleEvents", "answer",
                          {fourCharCodeText(answer.eventClass) + "/" + fourCharCodeText(answer.eventID)});
    if (const auto found = handlers_.find({answer.eventClass, answer.eventID}); found != handlers_.end()) {
        found->second(answer);
    }
}

} // namespace zelmar::platform::sim
