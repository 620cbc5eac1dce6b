/*
 * Runs one child process and folds its output, its exit, the time-out and cancellation into a
 * single resumption of the waiting coroutine. A shared session object holds all the state of a
 * run: `start` launches the child and installs its handlers, which then feed bytes and the exit
 * status into the session from outside. A normal run ends once both the exit status and the end of
 * the output have arrived, in either order. A failure goes through `stop`, which asks the child to
 * terminate, and half a second later through `forceStop`, which kills it. The coroutine at the end
 * sorts the outcome into a result, a thrown cancellation or an error.
 */
#include "items/customization/icons/composer/icon_composer_process_runner.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/bytes.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/lossy_utf8.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace zelmar {

namespace {

constexpr std::size_t kReadSize = 8192;

// Holds either a result or an error, never both and never neither; the caller dereferences `error`
// whenever `result` is empty.
struct Outcome {
    std::optional<IconComposerProcessResult> result;
    std::optional<Error> error;
};

// One run's state, behind one lock that every entry point takes for its whole step; the inner
// steps run with it held.
class IconComposerProcessSession : public std::enable_shared_from_this<IconComposerProcessSession> {
public:
    explicit IconComposerProcessSession(IconComposerProcessEnvironment environment) : environment_(environment) {}

    // Holds the lock from the first line to the last, so a handler that fires on another thread
    // during the launch waits until `process_`, the group and the timer are all in place. The
    // continuation is stored first because the early exits below resume it through
    // `finishIfReady`.
    void start(Continuation<Outcome> continuation, const Url& executable, const std::vector<std::string>& arguments,
               Duration timeout, std::function<Task<void>(Duration)> waitForTimeout) {
        std::lock_guard lock(mutex_);
        continuation_ = std::move(continuation);
        if (timeout <= Duration::zero()) {
            failure_ = IconComposerProcessError::timedOutError();
        }
        // Also catches a `cancel` that took the lock before `start` did: it could only record its
        // failure, and that failure now ends the run with nothing launched.
        if (failure_) {
            finishIfReady();
            return;
        }
        Expected<std::shared_ptr<platform::ChildProcess>, Error> launched =
            environment_.processes->launch({executable.path(), arguments, true});
        if (!launched) {
            failure_ = launched.error();
            finishIfReady();
            return;
        }
        process_ = *launched;
        didLaunch_ = true;
        // The group is kept only when its number equals the child's own process number, that is,
        // when the child leads it. Signalling any other group could reach processes that this run
        // did not start.
        if (const std::optional<platform::Pid> group = process_->processGroup();
            group && *group == process_->processIdentifier()) {
            processGroupID_ = *group;
        }
        // The session owns the child and the child holds these handlers, so a strong capture here
        // would make the two keep each other alive.
        const std::weak_ptr<IconComposerProcessSession> weak = weak_from_this();
        process_->setReadabilityHandler([weak] {
            if (const std::shared_ptr<IconComposerProcessSession> self = weak.lock()) {
                self->readAvailable();
            }
        });
        process_->setTerminationHandler([weak](std::int32_t status) {
            if (const std::shared_ptr<IconComposerProcessSession> self = weak.lock()) {
                self->recordTermination(status);
            }
        });
        // The time-out is counted from here, after the launch, so a slow launch does not use it
        // up.
        timeoutTask_ = spawn(*environment_.timers, waitOutTimeout(weak, std::move(waitForTimeout), timeout));
    }

    void cancel() {
        std::lock_guard lock(mutex_);
        stop(Error::cancelled());
    }

    std::string capturedOutput() {
        std::lock_guard lock(mutex_);
        return decodingUtf8Lossily(buffer_);
    }

private:
    void readAvailable() {
        std::lock_guard lock(mutex_);
        // A handler call that was already under way can get the lock only after the pipe was
        // closed; it must not read from it then.
        if (didCloseReader_ || !process_) {
            return;
        }
        std::array<std::uint8_t, kReadSize> chunk{};
        const Expected<std::size_t, int> count = process_->readOutput(chunk);
        if (!count) {
            // These three codes mean that there is nothing to read just now or that a signal
            // interrupted the read, so the run goes on and waits for the next call. Any other code
            // ends it as a failure.
            if (count.error() != EAGAIN && count.error() != EWOULDBLOCK && count.error() != EINTR) {
                stop(Error::posix(count.error()));
            }
            return;
        }
        // A count of zero becomes an empty chunk, which `receiveOutput` takes as the end of the
        // output.
        receiveOutput(std::span(chunk.data(), *count));
    }

    void receiveOutput(std::span<const std::uint8_t> chunk) {
        // After a failure the buffer stays as it was, so the log shows what the command had
        // written up to that moment.
        if (didFinish_ || failure_) {
            return;
        }
        if (chunk.empty()) {
            didReachEOF_ = true;
            closeOutput();
            finishIfReady();
            return;
        }
        buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
        // Drops the oldest bytes: with 65,000 held and 8,192 arriving, the buffer reaches 73,192
        // and loses its first 7,656. The cut can fall inside a UTF-8 character, which the lossy
        // decoding tolerates.
        if (buffer_.size() > kIconComposerOutputLimit) {
            buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(kIconComposerOutputLimit));
        }
    }

    // The exit alone does not end a run. A descendant that still holds the pipe open delays the
    // end of the output, and then the time-out is what ends the wait.
    void recordTermination(std::int32_t status) {
        std::lock_guard lock(mutex_);
        terminationStatus_ = status;
        finishIfReady();
    }

    // Expects the lock to be held. The first failure wins: a time-out that follows a cancellation
    // changes nothing, and neither does a failure that comes after the run has finished.
    void stop(Error error) {
        if (didFinish_ || failure_) {
            return;
        }
        failure_ = std::move(error);
        if (!didLaunch_) {
            return;
        }
        // The pipe is closed here, so no read will report the end of the output any more; without
        // this flag `finishIfReady` would wait for it for ever.
        didReachEOF_ = true;
        closeOutput();
        // When the child itself has exited, descendants in its group may still run, so the group
        // is signalled instead. ESRCH only says that the group is already empty.
        if (process_->isRunning()) {
            process_->terminate();
        } else if (processGroupID_) {
            if (const int error = process_->signalGroup(*processGroupID_, SIGTERM); error != 0 && error != ESRCH) {
                Loggers::items.error("Could not terminate Icon Composer process group %{public}d: errno %{public}d",
                                     *processGroupID_, error);
            }
        }
        // Started even when the child has already exited, because only the kill step sets
        // `didFinishStopping_`, which a failed run needs in order to finish.
        killTask_ = spawn(*environment_.timers, killAfterGrace(weak_from_this(), environment_.clock));
        finishIfReady();
    }

    // Kills the whole group if the child leads one, otherwise the child alone. The run may still
    // not finish here: `finishIfReady` also wants the exit status, which `recordTermination`
    // brings once the killed child is reaped.
    void forceStop() {
        if (didFinish_) {
            return;
        }
        if (!processGroupID_) {
            if (process_->isRunning()) {
                if (const int error = process_->signalProcess(SIGKILL); error != 0 && error != ESRCH) {
                    Loggers::items.error("Could not kill Icon Composer process %{public}d: errno %{public}d",
                                         process_->processIdentifier(), error);
                }
            }
        } else if (const int error = process_->signalGroup(*processGroupID_, SIGKILL); error != 0 && error != ESRCH) {
            Loggers::items.error("Could not kill Icon Composer process group %{public}d: errno %{public}d",
                                 *processGroupID_, error);
        }
        didFinishStopping_ = true;
        finishIfReady();
    }

    void finishIfReady() {
        if (didFinish_ || !continuation_) {
            return;
        }
        // There are three ways to be complete: a failure before any launch; an exit status and the
        // end of the output with no failure; or both of these with a failure whose kill step has
        // run.
        const bool complete =
            (!didLaunch_ && failure_) || (terminationStatus_ && didReachEOF_ && (!failure_ || didFinishStopping_));
        if (!complete) {
            return;
        }
        // The flag is set and the continuation moved out before it is resumed, because a
        // continuation may be resumed only once while several events can still arrive.
        didFinish_ = true;
        Continuation<Outcome> continuation = std::move(*continuation_);
        continuation_.reset();
        timeoutTask_.cancel();
        killTask_.cancel();
        if (process_) {
            process_->setTerminationHandler(nullptr);
        }
        closeOutput();
        if (failure_) {
            continuation.resume(Outcome{std::nullopt, failure_});
        } else {
            continuation.resume(
                Outcome{IconComposerProcessResult{*terminationStatus_, decodingUtf8Lossily(buffer_)}, std::nullopt});
        }
    }

    void closeOutput() {
        // With no child there is no pipe to close, and the flag alone is set. It also makes a
        // second call harmless, so the descriptor is closed once.
        if (didCloseReader_ || !process_) {
            didCloseReader_ = true;
            return;
        }
        didCloseReader_ = true;
        // The handler is removed before the descriptor is closed, so that it is not left watching
        // a closed one.
        process_->setReadabilityHandler(nullptr);
        if (const int error = process_->closeOutput(); error != 0) {
            Loggers::items.error("Could not close Icon Composer output pipe: %{public}@",
                                 Error::posix(error).debugDescription());
        }
    }

    // Holds only a weak reference while it waits, so a sleeping timer does not prolong the
    // session's life. A cancelled wait ends quietly, since `finishIfReady` cancels it when the run
    // is over; any other exception stops the run as a failure with code 1, next to the time-out's
    // code 0.
    static Task<void> waitOutTimeout(std::weak_ptr<IconComposerProcessSession> weak,
                                     std::function<Task<void>(Duration)> waitForTimeout, Duration timeout) {
        std::optional<Error> failure;
        try {
            co_await waitForTimeout(timeout);
            checkCancellation();
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            Error waitFailure;
            waitFailure.domain = std::string(IconComposerProcessError::domain);
            waitFailure.code = 1;
            waitFailure.description = error.what();
            failure = waitFailure;
        }
        if (const std::shared_ptr<IconComposerProcessSession> self = weak.lock()) {
            // Taken here because `stop` does not lock. The lock is released before `self`, so the
            // mutex cannot be destroyed while it is held.
            std::lock_guard lock(self->mutex_);
            self->stop(failure ? *failure : IconComposerProcessError::timedOutError());
        }
    }

    static Task<void> killAfterGrace(std::weak_ptr<IconComposerProcessSession> weak, Clock* clock) {
        try {
            co_await sleepUntil(*clock, clock->continuousNow() + kIconComposerKillGrace);
        } catch (const CancellationError&) {
            co_return;
        }
        if (const std::shared_ptr<IconComposerProcessSession> self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->forceStop();
        }
    }

    const IconComposerProcessEnvironment environment_;
    std::mutex mutex_;
    std::shared_ptr<platform::ChildProcess> process_;
    std::optional<Continuation<Outcome>> continuation_;
    Bytes buffer_;
    bool didLaunch_ = false;
    // Set when a read meets the end of the output, and also by `stop`, which gives up the rest of
    // it.
    bool didReachEOF_ = false;
    bool didCloseReader_ = false;
    bool didFinish_ = false;
    // Matters only after a failure: true once the kill step has run.
    bool didFinishStopping_ = false;
    std::optional<std::int32_t> terminationStatus_;
    std::optional<platform::Pid> processGroupID_;
    std::optional<Error> failure_;
    TaskHandle<void> timeoutTask_;
    TaskHandle<void> killTask_;
};

// Quoted list for the log, such as ["--width", "1024"]. Quotes inside an argument are not escaped,
// so the text is not fit to be parsed or run.
std::string argumentList(const std::vector<std::string>& arguments) {
    std::string text = "[";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        text += (index > 0 ? ", \"" : "\"") + arguments[index] + "\"";
    }
    return text + "]";
}

// This coroutine's frame keeps the session alive during the wait, as the handlers and timers hold
// only weak references. The lambda may refer to the parameters because they live in the same frame
// until the wait is over.
Task<Outcome> awaitSession(std::shared_ptr<IconComposerProcessSession> session, Url executable,
                           std::vector<std::string> arguments, Duration timeout,
                           std::function<Task<void>(Duration)> waitForTimeout) {
    const auto start = [session, &executable, &arguments, timeout, &waitForTimeout](Continuation<Outcome> resume) {
        session->start(std::move(resume), executable, arguments, timeout, waitForTimeout);
    };
    co_return co_await withCheckedContinuation<Outcome>(start);
}

} // namespace

Error IconComposerProcessError::timedOutError() {
    Error error;
    error.domain = std::string(domain);
    error.code = timedOut;
    error.description = localizedString("Icon Composer did not finish within the allowed time.");
    return error;
}

Task<Expected<IconComposerProcessResult, Error>>
runIconComposerProcess(IconComposerProcessEnvironment environment, Url executableURL,
                       std::vector<std::string> arguments, Duration timeout,
                       std::function<Task<void>(Duration)> waitForTimeout) {
    checkCancellation();
    auto session = std::make_shared<IconComposerProcessSession>(environment);
    const auto onCancel = [weak = std::weak_ptr<IconComposerProcessSession>(session)] {
        if (const std::shared_ptr<IconComposerProcessSession> self = weak.lock()) {
            self->cancel();
        }
    };
    const Outcome outcome = co_await withCancellationHandler(
        awaitSession(session, executableURL, arguments, timeout, std::move(waitForTimeout)), onCancel);
    const std::string path = executableURL.path();
    // A command that finished while the task was being cancelled counts as cancelled; its result
    // is dropped and the branch below throws.
    if (outcome.result && !currentTaskIsCancelled()) {
        if (outcome.result->exitStatus != 0) {
            Loggers::items.error(
                "Icon Composer command %{public}s %{public}s exited with status %{public}d: %{public}s", path,
                argumentList(arguments), outcome.result->exitStatus, outcome.result->output);
        }
        co_return *outcome.result;
    }
    if (outcome.result || isCancellation(*outcome.error)) {
        Loggers::items.debug("Cancelled Icon Composer command %{public}s %{public}s", path, argumentList(arguments));
        throw CancellationError();
    }
    Loggers::items.error("Icon Composer command %{public}s %{public}s failed: %{public}@. Output: %{public}s", path,
                         argumentList(arguments), outcome.error->debugDescription(), session->capturedOutput());
    co_return unexpected(*outcome.error);
}

Task<Expected<IconComposerProcessResult, Error>> runWithDefaultTimeout(IconComposerProcessEnvironment environment,
                                                                       Url executableURL,
                                                                       std::vector<std::string> arguments) {
    // The deadline is worked out when the timer calls `wait`, which is after the launch, and not
    // when this function is entered.
    Clock* clock = environment.clock;
    auto wait = [clock](Duration duration) { return sleepUntil(*clock, clock->continuousNow() + duration); };
    co_return co_await runIconComposerProcess(environment, std::move(executableURL), std::move(arguments),
                                              kIconComposerDefaultTimeout, std::move(wait));
}

} // namespace zelmar
