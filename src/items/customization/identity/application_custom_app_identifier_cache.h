#pragma once

// ApplicationCustomAppIdentifierCache: the custom application identifiers that users set on
// application bundles in the extended attribute "co.orvento.ZelmarVek.customAppId", read at most
// once per key (a pinned application item, or the bundle of a running application) and kept for
// the rest of the run. One cache serves the process; the composition root builds it and hands the
// same instance to every holder.
//
// - Reads never run on the caller's thread: `startRead` hands the job to `scheduleRead` and
//   returns at once. Each read has a time-out (5 s) on the injected clock, armed on the completion
//   executor and never cancelled: when it passes first the entry is `timedOut`, usable-answer
//   waiters get a result without identifier, one line is logged, and the read goes on; its result
//   still reaches the final-answer waiters. A read that finishes first leaves the time-out nothing
//   to do.
// - The attribute yields an identifier only when present, non-empty, valid UTF-8 and not made of
//   white space alone; the identifier is then the text exactly as stored. Read failures and
//   invalid text are logged on the "items" logger and count as no identifier.
// - The cache's lock guards the entry map only and each entry's lock its state only; neither is
//   held while reading, waiting, logging or resuming a waiter. Waiters resume on their own
//   executors. Safe from any thread. An item key and a running-application key for the same
//   bundle are different entries. A removed key reads again on its next lookup.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/application_customization_override.h"
#include "platform/files/security_scoped_resource_access.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zelmar {

namespace platform {
class ExtendedAttributes;
}

class ApplicationCustomAppIdentifierCache {
public:
    static constexpr std::string_view kAttributeName = "co.orvento.ZelmarVek.customAppId";
    static constexpr Duration kTimeout = std::chrono::seconds(5);

    using Job = std::function<void()>;
    // Runs the job away from the calling thread.
    using ScheduleRead = std::function<void(Job)>;
    // The attribute's bytes, nothing when the file has no such attribute, or the failure.
    using ReadAttribute = std::function<Expected<std::optional<Bytes>, Error>(std::string_view name, const Url& url)>;

    struct ItemKey {
        Uuid itemID;
        bool operator==(const ItemKey&) const = default;
    };
    struct RunningApplicationKey {
        // The path of the standardized bundle URL.
        std::string bundlePath;
        bool operator==(const RunningApplicationKey&) const = default;
    };
    using Key = std::variant<ItemKey, RunningApplicationKey>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    struct ReadResult {
        std::optional<std::string> identifier;
        bool operator==(const ReadResult&) const = default;
    };

    class Entry;

    // `completion` runs the time-outs and hands answers to waiters; it and `clock` must outlive
    // the cache and every read it started.
    ApplicationCustomAppIdentifierCache(ScheduleRead scheduleRead, ReadAttribute readAttribute, Clock& clock,
                                        Executor& completion, Duration timeout = kTimeout);

    // Reads through the platform's extended attributes on `readQueue`.
    static std::shared_ptr<ApplicationCustomAppIdentifierCache>
    live(std::shared_ptr<const platform::ExtendedAttributes> attributes, Executor& readQueue, Clock& clock,
         Executor& completion);

    std::shared_ptr<Entry> findOrCreateEntry(const Key& key);
    // Keyed by the path of the standardized bundle URL.
    std::shared_ptr<Entry> entryForRunningApplication(const Url& bundleURL);
    void removeEntry(const Key& key);

    // Starts the read of the running application's bundle (without security-scoped access) and
    // answers the identifier known within the time-out; nothing when there is no ".app" bundle.
    Task<std::optional<std::string>> identifierForRunningApplication(std::optional<Url> bundleURL,
                                                                     std::optional<Url> executableURL);
    // The same read, answering the entry's usable result (nothing when there is no ".app" bundle).
    Task<std::optional<ReadResult>> resultForRunningApplication(std::optional<Url> bundleURL,
                                                                std::optional<Url> executableURL);

    // Reads and checks the attribute of one URL; blocks.
    std::optional<std::string> readIdentifier(const Url& url) const;

    Duration timeout() const { return timeout_; }

private:
    friend class Entry;
    static std::optional<std::string> readIdentifier(const ReadAttribute& readAttribute, const Url& url);

    std::mutex mutex_;
    std::unordered_map<Key, std::shared_ptr<Entry>, KeyHash> entries_;
    Duration timeout_;
    ScheduleRead scheduleRead_;
    ReadAttribute readAttribute_;
    Clock& clock_;
    Executor& completion_;
};

class ApplicationCustomAppIdentifierCache::Entry : public std::enable_shared_from_this<Entry> {
public:
    enum class State { completed, unread, reading, timedOut };
    struct Snapshot {
        State state = State::unread;
        // Present exactly when completed.
        std::optional<ReadResult> result;
    };

    Snapshot snapshot() const;

    // Starts the read when the entry is unread; returns at once. The access, when given, brackets
    // the read (its `stop` only when its `start` answered true).
    void startRead(const Url& bundleURL, std::optional<SecurityScopedResourceAccess> access,
                   ApplicationCustomAppIdentifierCache& cache);

    // The first usable answer: nothing when no read was started; else the result, or a result
    // without identifier once the time-out passed first.
    Task<std::optional<ReadResult>> resultIfStarted();
    // The final answer: nothing when no read was started; else the result, however long it takes.
    Task<std::optional<ReadResult>> finalResultIfStarted();
    // Blocks the calling thread until a usable answer exists (never longer than the time-out
    // once the read started); returns at once when no read was started.
    void waitUntilReady() const;

    // Whether the caller starts the read of an unread entry now (a running application, an item
    // found on disk) or cannot (an item that is unmounted, unauthorized or missing).
    enum class UnreadEntry { readStartsNow, noReadPossible };
    // The override a caller shows for this entry.
    ApplicationCustomizationOverride customizationOverride(UnreadEntry unread) const;

    // Ends the read with its result and answers every waiter; later calls change nothing.
    void finishRead(ReadResult result);

private:
    friend class ApplicationCustomAppIdentifierCache;
    using Answer = std::optional<ReadResult>;
    using Waiter = std::function<void(Answer)>;
    enum class Wait { readiness, completion };

    static Task<Answer> awaitAnswer(std::shared_ptr<Entry> entry, Wait wait);
    // Calls the waiter at once when the answer is known, else when it becomes known.
    void whenAnswered(Wait wait, Waiter waiter);
    void readDidTimeOut(const Url& bundleURL);
    void deliver(std::vector<Waiter> waiters, Wait wait);
    // The answer the state gives a waiter now; the entry's lock is held.
    Answer answerLocked(Wait wait) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable ready_;
    State state_ = State::unread;
    std::optional<ReadResult> result_;
    std::vector<Waiter> readinessWaiters_;
    std::vector<Waiter> completionWaiters_;
    Executor* completion_ = nullptr;
    Duration timeout_{};
    Timer timeoutTimer_;
};

} // namespace zelmar
