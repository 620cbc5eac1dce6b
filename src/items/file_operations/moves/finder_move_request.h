#pragma once

// FinderMoveRequest: one request to the Finder whose outcome matters (a move into a folder, a move
// to the Trash) as one awaitable operation. The event is sent with a queued reply and the result
// is taken from the Finder's answer event, matched by return ID.
//
// - `perform` finishes exactly once, on the main executor: with success when the answer reports no
//   error; with a FinderMoveFailure when preparing or sending fails, the answer reports an error, no
//   answer came within `replyTimeout` (measured on the clock's continuous timeline, so a machine
//   sleep does not stretch it), or the Finder quit first; or with the cancellation error when the
//   waiting task is cancelled. Whichever ending comes first takes the request out of `pending`;
//   later ones for it do nothing, and a late answer is only logged.
// - The event must carry its return ID (`AppleEvent::make`); two pending requests never share one.
// - Made with `make`. With handlers, the request installs itself as the application's handler of
//   'aevt'/'ansr' answers and watches for the Finder's termination, holding itself weakly; nothing
//   is unregistered. The composition root makes one for the process and shares it.
// Main-thread state; `perform` may be awaited from any executor and hops to the main one.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/signal.h"
#include "items/file_operations/moves/finder_move_failure.h"
#include "platform/apps/running_applications.h"
#include "platform/system/apple_events.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmar {

class FinderMoveRequest : public std::enable_shared_from_this<FinderMoveRequest> {
public:
    using Outcome = Expected<void, FinderTransferFailure>;
    using SendEvent = std::function<Expected<void, Error>(const platform::AppleEvent& event, std::int32_t options)>;
    // Calls the function with every application that quits, main thread, until the connection ends.
    using TerminationObserver =
        std::function<Connection(std::function<void(const platform::RunningApplication& application)>)>;

    struct Handlers {
        platform::AppleEvents* appleEvents = nullptr;
        TerminationObserver observeTerminations;
    };

    static constexpr Duration kDefaultReplyTimeout = std::chrono::seconds(600);

    static std::shared_ptr<FinderMoveRequest> make(Executor& main, Clock& clock, std::optional<Handlers> handlers,
                                                   Duration replyTimeout, SendEvent sendEvent);
    // The process's request: handlers installed, the default time-out, events sent through the facility.
    static std::shared_ptr<FinderMoveRequest> makeDefault(Executor& main, Clock& clock,
                                                          std::shared_ptr<platform::AppleEvents> appleEvents,
                                                          platform::RunningApplications& runningApplications);
    // Sends with the given options and the Apple Event Manager's default time-out.
    static SendEvent sendingThrough(std::shared_ptr<platform::AppleEvents> appleEvents);

    ~FinderMoveRequest();
    FinderMoveRequest(const FinderMoveRequest&) = delete;
    FinderMoveRequest& operator=(const FinderMoveRequest&) = delete;

    Task<Outcome> perform(platform::AppleEvent event, std::int32_t options);
    // The handler of the Finder's answer events.
    void receiveReply(const platform::AppleEvent& answer);

    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Pending {
        Continuation<Outcome> continuation;
        TaskHandle<void> deadline;
        std::uint64_t serial = 0;
    };

    FinderMoveRequest(Executor& main, Clock& clock, Duration replyTimeout, SendEvent sendEvent)
        : main_(main), clock_(clock), replyTimeout_(replyTimeout), sendEvent_(std::move(sendEvent)) {}

    void registerHandlers(Handlers handlers);
    static Task<Outcome> performOnMain(std::shared_ptr<FinderMoveRequest> self, platform::AppleEvent event,
                                       std::int32_t options);
    static Task<Outcome> awaitReply(std::shared_ptr<FinderMoveRequest> self, platform::AppleEvent event,
                                    std::int32_t options, std::uint64_t serial);
    static Task<void> expireAt(std::weak_ptr<FinderMoveRequest> weak, Clock* clock, ContinuousInstant deadline,
                               std::int32_t returnID, std::uint64_t serial);
    void start(Continuation<Outcome> continuation, const platform::AppleEvent& event, std::int32_t options,
               std::uint64_t serial);
    // Ends the pending request (of that serial, when given) with `outcome`; false when none was pending.
    bool finish(std::int32_t returnID, std::optional<std::uint64_t> serial, Outcome outcome);
    void finderDidQuit();

    Executor& main_;
    Clock& clock_;
    const Duration replyTimeout_;
    const SendEvent sendEvent_;
    std::map<std::int32_t, Pending> pending_;
    std::optional<Connection> terminationObserver_;
    std::uint64_t nextSerial_ = 1;
};

// The live termination observer: every application whose record turns terminated when the
// running-application list changes.
FinderMoveRequest::TerminationObserver observeTerminations(platform::RunningApplications& applications);

} // namespace zelmar
