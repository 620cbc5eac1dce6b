#include "app/quit_watchdog.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace zelmar::app {

namespace {

// Any other byte arms the watchdog: a signal handler writes the signal's number.
constexpr char kEnd = 'e';

void writeByte(int descriptor, char byte) {
    while (::write(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

QuitWatchdog::QuitWatchdog(Duration bound, Clock& clock, Executor& executor, Expired expired)
    : bound_(bound), clock_(clock), executor_(executor), expired_(std::move(expired)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    reader_ = std::thread([this] { readAlarms(); });
}

QuitWatchdog::~QuitWatchdog() {
    state_->ended.store(true);
    if (reader_.joinable()) {
        writeByte(pipe_[1], kEnd);
        reader_.join();
    }
    {
        const std::lock_guard lock(mutex_);
        deadline_.cancel();
    }
    for (int descriptor : pipe_) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

void QuitWatchdog::arm(const char* stage) {
    state_->stage.store(stage);
    startBound();
}

void QuitWatchdog::setStage(const char* stage) {
    state_->stage.store(stage);
}

bool QuitWatchdog::isArmed() const {
    const std::lock_guard lock(mutex_);
    return armed_;
}

void QuitWatchdog::startBound() {
    const std::lock_guard lock(mutex_);
    if (armed_) {
        return;
    }
    armed_ = true;
    deadline_ = clock_.schedule(clock_.now() + bound_, executor_,
                                [state = std::weak_ptr<State>(state_), bound = bound_, expired = expired_] {
                                    const std::shared_ptr<State> alive = state.lock();
                                    if (!alive || alive->ended.load()) {
                                        return;
                                    }
                                    const std::string_view stage = alive->stage.load();
                                    if (expired) {
                                        expired(stage);
                                    } else {
                                        endStalledQuit(bound, stage);
                                    }
                                });
}

void QuitWatchdog::readAlarms() {
    ::pthread_setname_np(::pthread_self(), "zelmar quit");
    while (true) {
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
            startBound();
        }
    }
}

void QuitWatchdog::endStalledQuit(Duration bound, std::string_view stage) {
    Loggers::app.fault("Quitting did not end within %{public}d seconds, %{public}s; ending the process now",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(bound).count()), stage);
    ::_exit(kStalledExitStatus);
}

} // namespace zelmar::app
