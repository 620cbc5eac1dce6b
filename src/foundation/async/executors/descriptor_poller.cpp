#include "foundation/async/executors/descriptor_poller.h"

#include "foundation/async/executors/loose_threads.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>

namespace zelmar {

struct DescriptorPoller::State {
    State() : epoll(::epoll_create1(EPOLL_CLOEXEC)), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0;
        if (epoll < 0 || wake < 0 || ::epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &event) != 0) {
            // Without them no watcher could ever hear of an event; a process that cannot make two
            // descriptors is done.
            std::abort();
        }
    }

    ~State() {
        ::close(wake);
        ::close(epoll);
    }

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void remove(std::uint64_t id) {
        std::unique_lock lock(mutex);
        const auto found = groups.find(id);
        if (found == groups.end()) {
            return;
        }
        for (const int descriptor : found->second.descriptors) {
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, descriptor, nullptr);
        }
        groups.erase(found);
        // A handler dropping its own watch is that running handler: it goes on to its end.
        if (std::this_thread::get_id() != thread) {
            handlerDone.wait(lock, [&] { return running != id; });
        }
    }

    void run() {
        std::array<epoll_event, 32> ready{};
        for (;;) {
            const int count = ::epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), -1);
            if (count < 0 && errno != EINTR) {
                return;
            }
            // What this wait found, gathered per group.
            std::map<std::uint64_t, std::vector<std::uint32_t>> found;
            {
                const std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                for (int index = 0; index < count; ++index) {
                    const std::uint64_t data = ready[static_cast<std::size_t>(index)].data.u64;
                    const auto group = groups.find(data >> kIndexBits);
                    if (group == groups.end()) {
                        continue;
                    }
                    std::vector<std::uint32_t>& events = found[group->first];
                    events.resize(group->second.descriptors.size(), 0);
                    events[data & kIndexMask] |= ready[static_cast<std::size_t>(index)].events;
                }
            }
            for (const auto& [id, events] : found) {
                std::shared_ptr<GroupHandler> handler;
                {
                    const std::lock_guard lock(mutex);
                    if (stopping) {
                        return;
                    }
                    // One removed by a handler that ran just before has nothing more to hear.
                    const auto group = groups.find(id);
                    if (group == groups.end()) {
                        continue;
                    }
                    handler = group->second.handler;
                    running = id;
                }
                (*handler)(events);
                {
                    const std::lock_guard lock(mutex);
                    running = 0;
                }
                handlerDone.notify_all();
            }
        }
    }

    struct Group {
        std::vector<int> descriptors;
        std::shared_ptr<GroupHandler> handler;
    };

    // An event's data: the group's id above, the descriptor's index in the group below.
    static constexpr int kIndexBits = 8;
    static constexpr std::uint64_t kIndexMask = (1U << kIndexBits) - 1;

    const int epoll;
    const int wake;
    std::mutex mutex;
    std::condition_variable handlerDone;
    std::map<std::uint64_t, Group> groups;
    std::uint64_t lastId = 0;
    // The watch whose handler runs now; 0 (the wake descriptor's id) for none.
    std::uint64_t running = 0;
    bool stopping = false;
    std::thread::id thread;
};

DescriptorPoller::Watch& DescriptorPoller::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
    }
    return *this;
}

void DescriptorPoller::Watch::reset() {
    if (const std::shared_ptr<State> state = std::move(state_)) {
        state->remove(id_);
    }
}

DescriptorPoller::DescriptorPoller() : state_(std::make_shared<State>()) {}

DescriptorPoller::~DescriptorPoller() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(state_->wake, &one, sizeof one);
    std::thread thread;
    {
        // Taken out first: a handler that runs meanwhile may still ask for a watch.
        const std::lock_guard lock(threadMutex_);
        thread = std::move(thread_);
    }
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        // Let go of from one of its own handlers: the thread sees the stop once that returns, and
        // is joined before the program exits.
        detail::leaveToBeJoined(std::move(thread));
    } else {
        thread.join();
    }
}

Expected<DescriptorPoller::Watch, Error> DescriptorPoller::watch(int descriptor, std::uint32_t events,
                                                                 Handler handler) {
    return watch({Interest{descriptor, events}},
                 [handler = std::move(handler)](const std::vector<std::uint32_t>& ready) { handler(ready.front()); });
}

Expected<DescriptorPoller::Watch, Error> DescriptorPoller::watch(const std::vector<Interest>& interests,
                                                                 GroupHandler handler) {
    if (interests.empty() || interests.size() > State::kIndexMask) {
        return unexpected(Error::posix(EINVAL));
    }
    {
        const std::lock_guard lock(threadMutex_);
        if (!thread_.joinable()) {
            if (const std::lock_guard stateLock(state_->mutex); state_->stopping) {
                return unexpected(Error::posix(ECANCELED));
            }
            thread_ = std::thread([state = state_] { state->run(); });
            // Named here rather than by the thread itself, so that it carries its name once it exists.
            pthread_setname_np(thread_.native_handle(), kThreadName);
            const std::lock_guard stateLock(state_->mutex);
            state_->thread = thread_.get_id();
        }
    }
    const std::lock_guard lock(state_->mutex);
    const std::uint64_t id = ++state_->lastId;
    State::Group group{{}, std::make_shared<GroupHandler>(std::move(handler))};
    for (std::size_t index = 0; index < interests.size(); ++index) {
        epoll_event event{};
        event.events = interests[index].events;
        event.data.u64 = (id << State::kIndexBits) | index;
        if (::epoll_ctl(state_->epoll, EPOLL_CTL_ADD, interests[index].descriptor, &event) != 0) {
            const int failure = errno;
            for (const int added : group.descriptors) {
                ::epoll_ctl(state_->epoll, EPOLL_CTL_DEL, added, nullptr);
            }
            return unexpected(Error::posix(failure));
        }
        group.descriptors.push_back(interests[index].descriptor);
    }
    state_->groups.emplace(id, std::move(group));
    return Watch(state_, id);
}

} // namespace zelmar
