#include "items/customization/identity/application_custom_app_identifier_cache.h"

#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "foundation/text/utf.h"
#include "model/applications/running_application_descriptor.h"
#include "platform/files/extended_attributes.h"

#include <utility>

namespace zelmar {

namespace {

using Cache = ApplicationCustomAppIdentifierCache;

double seconds(Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

} // namespace

std::size_t Cache::KeyHash::operator()(const Key& key) const noexcept {
    if (const auto* item = std::get_if<ItemKey>(&key)) {
        return std::hash<Uuid>{}(item->itemID);
    }
    return ~std::hash<std::string>{}(std::get<RunningApplicationKey>(key).bundlePath);
}

Cache::ApplicationCustomAppIdentifierCache(ScheduleRead scheduleRead, ReadAttribute readAttribute, Clock& clock,
                                           Executor& completion, Duration timeout)
    : timeout_(timeout), scheduleRead_(std::move(scheduleRead)), readAttribute_(std::move(readAttribute)),
      clock_(clock), completion_(completion) {}

std::shared_ptr<Cache> Cache::live(std::shared_ptr<const platform::ExtendedAttributes> attributes, Executor& readQueue,
                                   Clock& clock, Executor& completion) {
    ScheduleRead schedule = [&readQueue](Job job) { readQueue.post(std::move(job)); };
    ReadAttribute read = [attributes = std::move(attributes)](std::string_view name,
                                                              const Url& url) -> Expected<std::optional<Bytes>, Error> {
        if (!url.isFileURL() || url.path().empty()) {
            return unexpected(Error::cocoa(CocoaError::fileReadInvalidFileName, {}, url.path()));
        }
        return attributes->read(url.path(), name, platform::LinkHandling::follow);
    };
    return std::make_shared<Cache>(std::move(schedule), std::move(read), clock, completion);
}

std::shared_ptr<Cache::Entry> Cache::findOrCreateEntry(const Key& key) {
    const std::lock_guard lock(mutex_);
    std::shared_ptr<Entry>& entry = entries_[key];
    if (!entry) {
        entry = std::make_shared<Entry>();
    }
    return entry;
}

std::shared_ptr<Cache::Entry> Cache::entryForRunningApplication(const Url& bundleURL) {
    return findOrCreateEntry(RunningApplicationKey{bundleURL.standardized().path()});
}

void Cache::removeEntry(const Key& key) {
    const std::lock_guard lock(mutex_);
    entries_.erase(key);
}

Task<std::optional<std::string>> Cache::identifierForRunningApplication(std::optional<Url> bundleURL,
                                                                        std::optional<Url> executableURL) {
    const std::optional<ReadResult> result =
        co_await resultForRunningApplication(std::move(bundleURL), std::move(executableURL));
    co_return result ? result->identifier : std::nullopt;
}

Task<std::optional<Cache::ReadResult>> Cache::resultForRunningApplication(std::optional<Url> bundleURL,
                                                                          std::optional<Url> executableURL) {
    const std::optional<Url> bundle = standardizedApplicationBundleURL(bundleURL, executableURL);
    if (!bundle) {
        co_return std::nullopt;
    }
    const std::shared_ptr<Entry> entry = entryForRunningApplication(*bundle);
    entry->startRead(*bundle, std::nullopt, *this);
    co_return co_await entry->resultIfStarted();
}

std::optional<std::string> Cache::readIdentifier(const Url& url) const {
    return readIdentifier(readAttribute_, url);
}

std::optional<std::string> Cache::readIdentifier(const ReadAttribute& readAttribute, const Url& url) {
    const Expected<std::optional<Bytes>, Error> bytes = readAttribute(kAttributeName, url);
    if (!bytes) {
        Loggers::items.error("Could not read extended attribute %{public}s at %{public}s: %{public}@", kAttributeName,
                             url.path(), bytes.error());
        return std::nullopt;
    }
    if (!*bytes || (*bytes)->empty()) {
        return std::nullopt;
    }
    std::string text((*bytes)->begin(), (*bytes)->end());
    if (!isValidUtf8(text)) {
        Loggers::items.error("Invalid UTF-8 in extended attribute %{public}s at %{public}s", kAttributeName,
                             url.path());
        return std::nullopt;
    }
    if (trimmingWhitespaceAndNewlines(text).empty()) {
        return std::nullopt;
    }
    return text;
}

namespace {

// A queued read that is dropped unrun (its queue stopped at quit) still finishes its entry, without
// identifier, so that nobody waits on it forever.
class PendingRead {
public:
    explicit PendingRead(std::shared_ptr<Cache::Entry> entry) : entry_(std::move(entry)) {}
    ~PendingRead() { finish(Cache::ReadResult{}); }
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;

    void finish(Cache::ReadResult result) {
        if (const std::shared_ptr<Cache::Entry> entry = std::exchange(entry_, nullptr)) {
            entry->finishRead(std::move(result));
        }
    }

private:
    std::shared_ptr<Cache::Entry> entry_;
};

} // namespace

Cache::Entry::Snapshot Cache::Entry::snapshot() const {
    const std::lock_guard lock(mutex_);
    return {state_, result_};
}

void Cache::Entry::startRead(const Url& bundleURL, std::optional<SecurityScopedResourceAccess> access, Cache& cache) {
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::unread) {
            return;
        }
        state_ = State::reading;
        completion_ = &cache.completion_;
        timeout_ = cache.timeout_;
    }
    const std::weak_ptr<Entry> weakEntry = weak_from_this();
    Timer timer = cache.clock_.schedule(cache.clock_.now() + cache.timeout_, cache.completion_, [weakEntry, bundleURL] {
        if (const std::shared_ptr<Entry> entry = weakEntry.lock()) {
            entry->readDidTimeOut(bundleURL);
        }
    });
    {
        const std::lock_guard lock(mutex_);
        timeoutTimer_ = std::move(timer);
    }
    cache.scheduleRead_([read = std::make_shared<PendingRead>(shared_from_this()), readAttribute = cache.readAttribute_,
                         bundleURL, access = std::move(access)] {
        const bool started = access && access->start(bundleURL);
        std::optional<std::string> identifier = readIdentifier(readAttribute, bundleURL);
        if (started) {
            access->stop(bundleURL);
        }
        read->finish(ReadResult{std::move(identifier)});
    });
}

void Cache::Entry::readDidTimeOut(const Url& bundleURL) {
    std::vector<Waiter> waiters;
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::reading) {
            return;
        }
        state_ = State::timedOut;
        waiters = std::exchange(readinessWaiters_, {});
    }
    ready_.notify_all();
    deliver(std::move(waiters), Wait::readiness);
    Loggers::items.error("Timed out after %{public}f seconds reading extended attribute %{public}s at %{public}s. "
                         "Using ordinary customization until the read finishes",
                         seconds(timeout_), kAttributeName, bundleURL.path());
}

void Cache::Entry::finishRead(ReadResult result) {
    std::vector<Waiter> readiness;
    std::vector<Waiter> completion;
    // Cancelled once the entry's lock is released: a read in time leaves its time-out nothing to do,
    // and it would wake the completion queue for nothing.
    Timer timeout;
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::reading && state_ != State::timedOut) {
            return;
        }
        timeout = std::move(timeoutTimer_);
        // After a time-out the readiness waiters have had their answer already.
        readiness = std::exchange(readinessWaiters_, {});
        completion = std::exchange(completionWaiters_, {});
        state_ = State::completed;
        result_ = std::move(result);
    }
    ready_.notify_all();
    deliver(std::move(readiness), Wait::readiness);
    deliver(std::move(completion), Wait::completion);
}

Cache::Entry::Answer Cache::Entry::answerLocked(Wait wait) const {
    switch (state_) {
    case State::completed:
        return result_;
    case State::timedOut:
        return wait == Wait::readiness ? Answer(ReadResult{}) : std::nullopt;
    case State::unread:
    case State::reading:
        break;
    }
    return std::nullopt;
}

// Waiters learn the state as it is when their turn comes on the completion executor.
void Cache::Entry::deliver(std::vector<Waiter> waiters, Wait wait) {
    if (waiters.empty()) {
        return;
    }
    completion_->post([entry = shared_from_this(), waiters = std::move(waiters), wait] {
        Answer answer;
        {
            const std::lock_guard lock(entry->mutex_);
            answer = entry->answerLocked(wait);
        }
        for (const Waiter& waiter : waiters) {
            waiter(answer);
        }
    });
}

void Cache::Entry::whenAnswered(Wait wait, Waiter waiter) {
    std::unique_lock lock(mutex_);
    const bool pending = state_ == State::reading || (state_ == State::timedOut && wait == Wait::completion);
    if (pending) {
        (wait == Wait::readiness ? readinessWaiters_ : completionWaiters_).push_back(std::move(waiter));
        return;
    }
    Answer answer = answerLocked(wait);
    lock.unlock();
    waiter(std::move(answer));
}

namespace {

// Answers a waiting task exactly once: with the entry's answer, or with nothing when the waiter is
// dropped unanswered because the cache or its completion queue went away first (at quit).
class AnswerOnce {
public:
    explicit AnswerOnce(Continuation<std::optional<Cache::ReadResult>> continuation)
        : continuation_(std::move(continuation)) {}
    ~AnswerOnce() { answer(std::nullopt); }
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;

    void answer(std::optional<Cache::ReadResult> value) {
        if (auto continuation = std::exchange(continuation_, std::nullopt)) {
            continuation->resume(std::move(value));
        }
    }

private:
    std::optional<Continuation<std::optional<Cache::ReadResult>>> continuation_;
};

} // namespace

Task<Cache::Entry::Answer> Cache::Entry::awaitAnswer(std::shared_ptr<Entry> entry, Wait wait) {
    const auto registration = [&entry, wait](Continuation<Answer> continuation) {
        entry->whenAnswered(wait, [once = std::make_shared<AnswerOnce>(std::move(continuation))](Answer answer) {
            once->answer(std::move(answer));
        });
        // The waiting task must not keep the entry alive: an entry that goes away unanswered
        // answers its waiters with nothing instead of holding them forever.
        entry.reset();
    };
    co_return co_await withCheckedContinuation<Answer>(registration);
}

Task<std::optional<Cache::ReadResult>> Cache::Entry::resultIfStarted() {
    return awaitAnswer(shared_from_this(), Wait::readiness);
}

Task<std::optional<Cache::ReadResult>> Cache::Entry::finalResultIfStarted() {
    return awaitAnswer(shared_from_this(), Wait::completion);
}

void Cache::Entry::waitUntilReady() const {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return state_ != State::reading; });
}

ApplicationCustomizationOverride Cache::Entry::customizationOverride(UnreadEntry unread) const {
    const Snapshot current = snapshot();
    switch (current.state) {
    case State::completed:
        return ApplicationCustomizationOverride::resolved(current.result ? current.result->identifier : std::nullopt);
    case State::reading:
        return ApplicationCustomizationOverride::pending();
    case State::timedOut:
        return ApplicationCustomizationOverride::fallback();
    case State::unread:
        break;
    }
    return unread == UnreadEntry::readStartsNow ? ApplicationCustomizationOverride::pending()
                                                : ApplicationCustomizationOverride::fallback();
}

} // namespace zelmar
