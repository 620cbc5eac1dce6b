/*
 * Bounds a quit with a thread that sleeps in poll on a pipe. The first byte other than kEnd sets a
 * deadline on the steady clock, and if kEnd has not come by then, the expiry runs on that same
 * thread. Both arm and a signal handler go through the pipe, so watch alone sets the deadline,
 * while the stage is an atomic read at expiry and needs no byte.
 */
#include "app/quit_watchdog.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace zelmar::app {

namespace {

// Any other byte arms the watchdog: a signal handler writes the signal's number.
constexpr char kEnd = 'e';
constexpr char kArm = 'a';

void writeByte(int descriptor, char byte) {
    while (::write(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

QuitWatchdog::QuitWatchdog(Duration bound, Expired expired) : bound_(bound), expired_(std::move(expired)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    thread_ = std::thread([this] { watch(); });
}

QuitWatchdog::~QuitWatchdog() {
    if (thread_.joinable()) {
        writeByte(pipe_[1], kEnd);
        thread_.join();
    }
    for (int descriptor : pipe_) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

void QuitWatchdog::arm(const char* stage) {
    // The stage is stored before the byte is written, so the thread cannot wake for this arming
    // and still see the older stage.
    stage_.store(stage);
    armed_.store(true);
    if (pipe_[1] >= 0) {
        writeByte(pipe_[1], kArm);
    }
}

void QuitWatchdog::setStage(const char* stage) {
    stage_.store(stage);
}

void QuitWatchdog::watch() {
    ::pthread_setname_np(::pthread_self(), "zelmar quit");
    using SteadyClock = std::chrono::steady_clock;
    std::optional<SteadyClock::time_point> deadline;
    while (true) {
        int timeout = -1;
        if (deadline) {
            // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; cut down to 0, it would
            // count as expired too early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now());
            if (left.count() <= 0) {
                const std::string_view stage = stage_.load();
                if (expired_) {
                    expired_(stage);
                } else {
                    endStalledQuit(bound_, stage);
                }
                return;
            }
            timeout = static_cast<int>(left.count());
        }
        pollfd readable{pipe_[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left is worked out
        // anew.
        if (::poll(&readable, 1, timeout) <= 0) {
            continue;
        }
        char bytes[16];
        const ssize_t count = ::read(pipe_[0], bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        for (ssize_t index = 0; index < count; ++index) {
            if (bytes[index] == kEnd) {
                return;
            }
            // Later bytes leave the deadline alone: with a bound of 10 seconds, a second signal
            // after 4 seconds still leaves 6.
            if (!deadline) {
                deadline = SteadyClock::now() + bound_;
                armed_.store(true);
            }
        }
    }
}

void QuitWatchdog::endStalledQuit(Duration bound, std::string_view stage) {
    Loggers::app.fault("Quitting did not end within %{public}d seconds, %{public}s; ending the process now",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(bound).count()), stage);
    ::_exit(kStalledExitStatus);
}

} // namespace zelmar::app
