#include "docktile/client/readability_source.h"

#include "foundation/async/executors/loose_threads.h"
#include "foundation/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zelmar {

namespace {

struct WatchState {
    int fd = -1;
    std::function<void()> onReadable;
    std::atomic<bool> stopped{false};
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
};

void pollUntilStopped(const std::shared_ptr<WatchState>& state) {
    while (!state->stopped.load()) {
        pollfd fds[2] = {{state->fd, POLLIN, 0}, {state->wakeRead.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || state->stopped.load() || (fds[0].revents & POLLNVAL) != 0) {
            return;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            state->onReadable();
        }
    }
}

class PollingWatch final : public ReadabilityWatch {
public:
    explicit PollingWatch(std::shared_ptr<WatchState> state) : state_(std::move(state)) {
        startLooseThread([state = state_] { pollUntilStopped(state); });
    }
    ~PollingWatch() override {
        state_->stopped.store(true);
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(state_->wakeWrite.get(), &wake, 1);
    }

private:
    std::shared_ptr<WatchState> state_;
};

} // namespace

std::unique_ptr<ReadabilityWatch> PollingReadabilitySource::watch(int fd, std::function<void()> onReadable) {
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return nullptr;
    }
    auto state = std::make_shared<WatchState>();
    state->fd = fd;
    state->onReadable = std::move(onReadable);
    state->wakeRead = UniqueFd(wake[0]);
    state->wakeWrite = UniqueFd(wake[1]);
    return std::make_unique<PollingWatch>(std::move(state));
}

} // namespace zelmar
