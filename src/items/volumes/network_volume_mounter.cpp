/*
 * Mounts a share by running one or two tries, each turning a callback-based mount request into an
 * awaited result. A try can be ended by the transport's completion, a deadline or cancellation;
 * all of them meet in PendingMount::finish, where the first one wins and the rest find nothing to
 * do. The retry rules sit above that in mountShare and see only the error a try ended with.
 * PendingMount has no lock, so completions, deadlines and posted cancellations must all reach it
 * on the main thread.
 */
#include "items/volumes/network_volume_mounter.h"

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace zelmar {

namespace {

using Authentication = NetworkVolumeMounter::Authentication;

constexpr std::int64_t kServerUnreachableStatus = -5996;

// The network failures that fresh credentials cannot cure.
constexpr std::array kNetworkFailures = {
    ENETDOWN,  ENETUNREACH, ENETRESET, ECONNABORTED, ECONNRESET,    ECONNREFUSED,    EHOSTDOWN,  EHOSTUNREACH,
    ETIMEDOUT, ENOTCONN,    EPIPE,     ESHUTDOWN,    EADDRNOTAVAIL, EPROTONOSUPPORT, EPROTOTYPE, EAFNOSUPPORT};

// The sign picks the domain: a positive status is an errno value, so ETIMEDOUT becomes a POSIX
// error, while -5996 becomes an OSStatus error. The retry decision depends on this split. Zero
// does not get here, since complete() takes it as success.
Error statusError(std::int32_t status) {
    Error error;
    error.domain = std::string(status > 0 ? ErrorDomain::posix : ErrorDomain::osStatus);
    error.code = status;
    return error;
}

// For log lines only; a URL without a host gives an empty string.
std::string hostOf(const Url& url) {
    return url.encodedHost().value_or(std::string());
}

// The state of one try, touched only on the main thread.
class PendingMount : public std::enable_shared_from_this<PendingMount> {
public:
    PendingMount(Url url, NetworkVolumeMounter::Transport transport, MainExecutor* mainExecutor)
        : url_(std::move(url)), transport_(std::move(transport)), mainExecutor_(mainExecutor) {}

    void begin(Continuation<Expected<void, Error>> waiter, Authentication authentication, Duration silentTimeout,
               MountSleep sleep, const CancellationFlag& cancelled);
    void complete(std::int32_t status);
    void finish(std::optional<Error> error, bool cancelsTransport);

private:
    // Static and given a weak pointer, so a sleeping deadline does not keep a finished try alive.
    static Task<void> deadline(std::weak_ptr<PendingMount> weak, Duration silentTimeout, MountSleep sleep);

    Url url_;
    NetworkVolumeMounter::Transport transport_;
    MainExecutor* mainExecutor_;
    // Set only once the transport has accepted the request, and emptied by finish(), so a request
    // is cancelled at most once.
    std::optional<platform::NetworkMountRequest> requestID_;
    // Holds a value exactly while the try is undecided; every exit tests it first, which keeps the
    // waiter from being resumed twice.
    std::optional<Continuation<Expected<void, Error>>> continuation_;
    std::optional<TaskHandle<void>> timeoutTask_;
};

void PendingMount::begin(Continuation<Expected<void, Error>> waiter, Authentication authentication,
                         Duration silentTimeout, MountSleep sleep, const CancellationFlag& cancelled) {
    // Stored before the transport starts, because a completion that runs inside start() must
    // already find a waiter to resume.
    continuation_ = std::move(waiter);
    const platform::NetworkMountStart started =
        transport_.start(url_, authentication, [weak = weak_from_this()](std::int32_t status) {
            if (auto self = weak.lock()) {
                self->complete(status);
            }
        });
    // The completion already ran during start() and settled the try, so there is no request to
    // keep and no deadline to arm.
    if (!continuation_) {
        return;
    }
    if (started.status != 0) {
        // Goes through complete() rather than straight to an error, so EEXIST from start() also
        // counts as mounted.
        complete(started.status);
        return;
    }
    requestID_ = started.request;
    // A cancellation may have come before there was a waiter or a request handle to act on. The
    // flag remembers it, and checking only after the handle is stored lets finish() cancel the
    // request too.
    if (cancelled.isCancelled()) {
        finish(Error::cancelled(), true);
        return;
    }
    // Only the silent try is timed; the other modes may be waiting for the user to answer a
    // window.
    if (authentication == Authentication::savedCredentials) {
        timeoutTask_ = spawn(*mainExecutor_, deadline(weak_from_this(), silentTimeout, std::move(sleep)));
    }
}

void PendingMount::complete(std::int32_t status) {
    if (status == 0 || status == EEXIST) {
        // The transport has reported its end, so there is nothing left to cancel; the same holds
        // for a failure.
        finish(std::nullopt, false);
    } else {
        finish(statusError(status), false);
    }
}

void PendingMount::finish(std::optional<Error> error, bool cancelsTransport) {
    if (!continuation_) {
        return;
    }
    Continuation<Expected<void, Error>> waiter = std::move(*continuation_);
    // Moving from an optional leaves it engaged, so the reset is what marks the try as settled.
    continuation_.reset();
    if (timeoutTask_) {
        // When the deadline itself called finish(), this cancels the running task, which is
        // harmless because it has already read its cancellation state.
        timeoutTask_->cancel();
        timeoutTask_.reset();
    }
    const std::optional<platform::NetworkMountRequest> request = std::exchange(requestID_, std::nullopt);
    if (request && cancelsTransport) {
        // A failed cancel is only logged; the waiter still gets the error that ended the try.
        if (const std::int32_t status = transport_.cancel(*request); status != 0) {
            Loggers::items.error(
                "Canceling network share mount on %{public}s at %{public}s failed with status %{public}d", hostOf(url_),
                url_.encodedPath(), status);
        }
    }
    // Comes last, so whatever the waiter runs next meets a try that is fully cleared.
    waiter.resume(error ? Expected<void, Error>(unexpected(std::move(*error))) : Expected<void, Error>());
}

Task<void> PendingMount::deadline(std::weak_ptr<PendingMount> weak, Duration silentTimeout, MountSleep sleep) {
    Expected<void, Error> slept = co_await sleep(silentTimeout);
    // Read before finish() can cancel this task. It separates a sleep ended because the try was
    // settled, which is silent, from a sleep that failed by itself, which ends the try with that
    // error.
    const bool deadlineCancelled = currentTaskIsCancelled();
    if (!slept) {
        if (!deadlineCancelled) {
            if (auto self = weak.lock()) {
                Loggers::items.error("Network share mount deadline failed for %{public}s at %{public}s: %{public}@",
                                     hostOf(self->url_), self->url_.encodedPath(), slept.error());
                self->finish(slept.error(), true);
            }
        }
        co_return;
    }
    if (deadlineCancelled) {
        co_return;
    }
    if (auto self = weak.lock()) {
        const double seconds = std::chrono::duration<double>(silentTimeout).count();
        self->finish(Error::posix(ETIMEDOUT, "The network share mount did not finish within " +
                                                 doubleDescription(seconds) + " seconds"),
                     true);
    }
}

// The coroutine owns a shared pointer to the try for as long as it is suspended, while the
// completion and the deadline hold weak ones. The lambda may capture by reference because those
// parameters live in the same coroutine frame.
Task<Expected<void, Error>> awaitPendingMount(std::shared_ptr<PendingMount> pending, Authentication authentication,
                                              Duration silentTimeout, MountSleep sleep,
                                              std::shared_ptr<CancellationFlag> cancelled) {
    const auto begin = [&](Continuation<Expected<void, Error>> waiter) {
        pending->begin(std::move(waiter), authentication, silentTimeout, std::move(sleep), *cancelled);
    };
    co_return co_await withCheckedContinuation<Expected<void, Error>>(begin);
}

// Turns the exception of a cancelled sleep into an error value, as MountSleep requires. Other
// exceptions pass through.
Task<Expected<void, Error>> sleepOnContinuousClock(Clock* clock, Duration duration) {
    try {
        co_await sleepUntil(*clock, clock->continuousNow() + duration);
    } catch (const CancellationError&) {
        co_return unexpected(Error::cancelled());
    }
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> mountShare(std::function<Task<Expected<void, Error>>(Url, Authentication)> attempt,
                                       Url url) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    std::string scheme(url.scheme());
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool silent = scheme == "smb" || scheme == "cifs";
    Expected<void, Error> first =
        co_await attempt(url, silent ? Authentication::savedCredentials : Authentication::automatic);
    if (first) {
        co_return first;
    }
    Loggers::items.error("Could not mount network share on %{public}s at %{public}s: %{public}@", hostOf(url),
                         url.encodedPath(), first.error());
    if (!silent || !shouldRetryWithFreshCredentials(first.error())) {
        co_return first;
    }
    // The first try can fail for its own reason while the task is being cancelled; checking again
    // avoids opening an authentication window nobody waits for.
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    Expected<void, Error> second = co_await attempt(url, Authentication::freshCredentials);
    if (!second) {
        Loggers::items.error(
            "Could not mount network share after fresh authentication on %{public}s at %{public}s: %{public}@",
            hostOf(url), url.encodedPath(), second.error());
    }
    co_return second;
}

} // namespace

PlistDictionary openOptions(Authentication authentication) {
    switch (authentication) {
    case Authentication::automatic:
        return PlistDictionary{{"UIOption", "AllowUI"}};
    case Authentication::savedCredentials:
        return PlistDictionary{{"UIOption", "NoUI"}};
    case Authentication::freshCredentials:
        return PlistDictionary{{"UIOption", "ForceUI"}, {"ForceNewSession", true}};
    }
    return {};
}

// Cancellation is ruled out first, whatever its domain. ETIMEDOUT is in the network list, so the
// silent deadline's own error also stops the retry. An error from any other domain is retried.
bool shouldRetryWithFreshCredentials(const Error& error) {
    if (isCancellationError(error)) {
        return false;
    }
    if (error.domain == ErrorDomain::posix) {
        return std::find(kNetworkFailures.begin(), kNetworkFailures.end(), error.code) == kNetworkFailures.end();
    }
    if (error.domain == ErrorDomain::osStatus) {
        return error.code != kServerUnreachableStatus;
    }
    return true;
}

Task<Expected<void, Error>> runPendingMount(Url url, NetworkVolumeMounter::Transport transport,
                                            Authentication authentication, Duration silentTimeout, MountSleep sleep,
                                            MainExecutor* mainExecutor) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    auto pending = std::make_shared<PendingMount>(std::move(url), std::move(transport), mainExecutor);
    auto cancelled = std::make_shared<CancellationFlag>();
    // The flag is set at once, but the try may only be touched on the main thread, so finish() is
    // posted there. If the try has ended by then, the posted call does nothing.
    const auto onCancel = [pending, cancelled, mainExecutor] {
        cancelled->cancel();
        mainExecutor->post([pending] { pending->finish(Error::cancelled(), true); });
    };
    co_return co_await withCancellationHandler(
        awaitPendingMount(pending, authentication, silentTimeout, std::move(sleep), cancelled), onCancel);
}

NetworkVolumeMounter::Transport
NetworkVolumeMounter::Transport::netFS(std::shared_ptr<platform::NetworkMounts> mounts) {
    Transport transport;
    transport.start = [mounts](const Url& url, Authentication authentication,
                               platform::NetworkMounts::Completion completion) {
        return mounts->start(url, openOptions(authentication), std::move(completion));
    };
    transport.cancel = [mounts](platform::NetworkMountRequest request) { return mounts->cancel(request); };
    return transport;
}

Task<Expected<void, Error>> NetworkVolumeMounter::mount(Url url) const {
    // The attempt function is copied into the coroutine, so the mount does not rely on this object
    // staying alive.
    return mountShare(attempt, std::move(url));
}

NetworkVolumeMounter NetworkVolumeMounter::live(Transport transport, MainExecutor& mainExecutor, Clock& clock) {
    NetworkVolumeMounter mounter;
    // The executor and the clock are kept as plain pointers and must outlive the mounter and its
    // running tries. The transport is copied for each try.
    mounter.attempt = [transport, executor = &mainExecutor, clockPointer = &clock](Url url,
                                                                                   Authentication authentication) {
        MountSleep sleep = [clockPointer](Duration duration) { return sleepOnContinuousClock(clockPointer, duration); };
        return runPendingMount(std::move(url), transport, authentication, kSilentNetworkMountTimeout, std::move(sleep),
                               executor);
    };
    return mounter;
}

} // namespace zelmar
