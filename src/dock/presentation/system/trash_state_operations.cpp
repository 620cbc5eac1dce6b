/*
 * Builds the four functions through which the Trash monitor reaches preferences, the file system
 * and the clock. Each captures its facilities by shared pointer or reference and turns an absent
 * one into none or null, which the monitor accepts. The two local classes give a file-event stream
 * and a delayed task the same cancel interface, so the monitor can hold either without knowing
 * what lies behind it.
 */
#include "dock/presentation/system/trash_state_operations.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <cerrno>
#include <chrono>

namespace zelmar {
namespace {

constexpr Duration kVerificationDelay = std::chrono::seconds(2);

class DirectoryTrashStateObservation final : public TrashStateObservation {
public:
    explicit DirectoryTrashStateObservation(std::unique_ptr<platform::FileEventStream> stream)
        : stream_(std::move(stream)) {}
    // Cancelling releases the stream itself; a second cancel finds the pointer empty and does
    // nothing.
    void cancel() override { stream_.reset(); }

private:
    std::unique_ptr<platform::FileEventStream> stream_;
};

// The action lives in the waiting task, so a verification may end itself from its own action.
Task<void> verifyLater(Clock* clock, std::function<void()> action) {
    // The action is reached only when the sleep returns normally; an exception from it would leave
    // the coroutine before the call.
    co_await sleepFor(*clock, kVerificationDelay);
    action();
}

// Waiting begins on construction, since the task is spawned in the initializer. The coroutine
// holds the clock by plain pointer, so the clock must outlive the wait.
class DelayedTrashStateVerification final : public TrashStateObservation {
public:
    DelayedTrashStateVerification(Executor& main, Clock& clock, std::function<void()> action)
        : task_(spawn(main, verifyLater(&clock, std::move(action)))) {}
    // Dropping the object cancels the task, so the monitor need only reset its pointer to abandon
    // a verification.
    ~DelayedTrashStateVerification() override { cancel(); }
    void cancel() override { task_.cancel(); }

private:
    TaskHandle<void> task_;
};

} // namespace

TrashStateMonitor::Operations makeTrashStateOperations(std::shared_ptr<platform::PreferenceDomain> finder,
                                                       std::optional<std::filesystem::path> homeDirectory,
                                                       std::shared_ptr<platform::FileEvents> fileEvents,
                                                       Executor& mainExecutor, Clock& clock) {
    TrashStateMonitor::Operations operations;
    operations.stateProvider = [finder]() -> std::optional<TrashState> {
        if (!finder) {
            return std::nullopt;
        }
        (void)finder->synchronize();
        const platform::AppBoolean record = finder->getAppBoolean(kLastTrashStateKey);
        // A missing or invalid value must stay distinct from false: false means the Trash is
        // empty, while none sends the monitor to its retry or last reading.
        if (!record.keyExistsAndValid) {
            return std::nullopt;
        }
        return record.value ? TrashState::full : TrashState::empty;
    };
    operations.observationURLProvider = [homeDirectory]() -> std::optional<std::filesystem::path> {
        if (!homeDirectory) {
            return std::nullopt;
        }
        // A home directory of /Users/sample gives /Users/sample/Library/Preferences. The whole
        // folder is watched, so changes to other preference files prompt a reading too.
        return *homeDirectory / "Library" / "Preferences";
    };
    operations.makeObservation =
        [fileEvents, &mainExecutor](const std::filesystem::path& folder,
                                    std::function<void()> handler) -> std::unique_ptr<TrashStateObservation> {
        if (!fileEvents) {
            return nullptr;
        }
        // The events' contents are ignored; each batch merely calls the handler once, and the
        // monitor then reads the record afresh.
        Expected<std::unique_ptr<platform::FileEventStream>, Error> stream = fileEvents->createStream(
            {folder.string()}, mainExecutor,
            [handler = std::move(handler)](std::size_t, std::vector<platform::FileEvent>) { handler(); });
        if (!stream) {
            // An error without a code is logged as ENOENT, so the line never reports errno 0.
            Loggers::items.debug("Could not observe the Finder preferences directory, errno %{public}d",
                                 stream.error().code == 0 ? ENOENT : static_cast<int>(stream.error().code));
            // With null the monitor runs without directory changes; its forced reading at start
            // and its verifications still work.
            return nullptr;
        }
        return std::make_unique<DirectoryTrashStateObservation>(std::move(*stream));
    };
    operations.makeVerification = [&mainExecutor, &clock](std::function<void()> action) {
        return std::make_unique<DelayedTrashStateVerification>(mainExecutor, clock, std::move(action));
    };
    return operations;
}

} // namespace zelmar
