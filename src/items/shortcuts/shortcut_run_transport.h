#pragma once

// ShortcutRunTransport: runs shortcuts by sending Shortcuts Events its run event and waiting for
// the reply, with at most `maxConcurrentRuns` (4) runs out at once; further runs wait in order.
// A run takes its slot until the shortcut has finished (there is no time limit); the operations
// start on the transport's queue ("co.orvento.Zelmar.shortcuts.run").
//
// Cancellation: a caller already cancelled fails at once; a run cancelled while it waits fails
// with the cancellation error as soon as its turn comes and never sends its event; a run under
// way is not interrupted, but its caller gets the cancellation error once it ends.
// Failures to send and errors in the reply pass through mapShortcutsEventError; a reply error
// the mapping does not know is an OSStatus-domain error with the reply's 'errs' text.
// Share the transport through a shared_ptr: queued work keeps it alive. The queue must outlive it.

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "platform/system/apple_events.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zelmar {

inline constexpr std::string_view kShortcutRunQueueLabel = "co.orvento.Zelmar.shortcuts.run";
inline constexpr std::size_t kMaxConcurrentShortcutRuns = 4;

class ShortcutRunTransport : public std::enable_shared_from_this<ShortcutRunTransport> {
public:
    // Sends an event and hands its reply (or the failure) to the handler, once, on any thread.
    using Send = std::function<void(const platform::AppleEvent&, platform::AppleEvents::ReplyHandler)>;

    static std::shared_ptr<ShortcutRunTransport> make(Executor& queue,
                                                      std::size_t maxConcurrentRuns = kMaxConcurrentShortcutRuns);

    Task<Expected<void, Error>> run(std::string identifier, Send send);

    static Expected<platform::AppleEvent, Error> makeRunEvent(const std::string& identifier);
    static Expected<void, Error> checkReply(const platform::AppleEvent& reply);

    std::size_t activeRunCount() const;
    std::size_t waitingRunCount() const;

private:
    struct Operation;
    ShortcutRunTransport(Executor& queue, std::size_t maxConcurrentRuns)
        : queue_(queue), maxConcurrentRuns_(maxConcurrentRuns) {}

    static Task<Expected<void, Error>> enqueue(std::shared_ptr<ShortcutRunTransport> self, std::string identifier,
                                               Send send, std::shared_ptr<CancellationFlag> flag);
    void startWaitingRuns();
    void perform(const std::shared_ptr<Operation>& operation);
    void finish(const std::shared_ptr<Operation>& operation, Expected<void, Error> result);

    Executor& queue_;
    const std::size_t maxConcurrentRuns_;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<Operation>> waiting_;
    std::size_t active_ = 0;
};

// The live send: the platform's default send mode (wait for the reply, the target may interact)
// and no timeout.
ShortcutRunTransport::Send sendShortcutEvent(std::shared_ptr<platform::AppleEvents> appleEvents);

} // namespace zelmar
