#pragma once

// DescriptorPoller: one thread, "zelmar poll", that waits on the descriptors of the kernel's event
// queues (inotify, pressure triggers, timer descriptors) in one epoll set and runs each one's
// handler there when it is ready, so that watchers which sleep nearly all their life share a thread
// instead of holding one each.
//
// - `watch` adds a descriptor (level-triggered: a handler drains what made it ready) and starts the
//   thread with the first watch; the thread then lives as long as the poller.
// - Handlers run one at a time, on the poller's thread; they must be short (read, route, post).
//   A group's handler hears of all its descriptors that one wait found ready at once, so that
//   events that came together are weighed together.
// - Dropping a `Watch` removes its descriptor: once the drop returns its handler is not running
//   and is never called again (a drop from inside a handler, on the poller's thread, only removes
//   it). The descriptor stays the watcher's to close, after the drop.
// - Whoever watches holds the poller (`std::shared_ptr`), so it outlives every watch.
// Thread-safe.

#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmar {

class DescriptorPoller {
    struct State;

public:
    // Called with the epoll events that were ready (EPOLLIN, EPOLLPRI, EPOLLERR …).
    using Handler = std::function<void(std::uint32_t events)>;
    // One descriptor of a group, with the epoll events to wait for.
    struct Interest {
        int descriptor = -1;
        std::uint32_t events = 0;
    };
    // Called once for what a wait found ready in a group: per descriptor, in the group's order,
    // its events, 0 for one that was not ready.
    using GroupHandler = std::function<void(const std::vector<std::uint32_t>& events)>;

    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept = default;
        Watch& operator=(Watch&& other) noexcept;
        ~Watch() { reset(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // Only the poller can name its state, so only it makes a watch that holds one.
        Watch(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}

        void reset();
        explicit operator bool() const { return state_ != nullptr; }

    private:
        std::shared_ptr<State> state_;
        std::uint64_t id_ = 0;
    };

    static constexpr const char* kThreadName = "zelmar poll";

    DescriptorPoller();
    ~DescriptorPoller();
    DescriptorPoller(const DescriptorPoller&) = delete;
    DescriptorPoller& operator=(const DescriptorPoller&) = delete;

    // `events` as epoll takes them: EPOLLIN for queues that read, EPOLLPRI for pressure triggers.
    Expected<Watch, Error> watch(int descriptor, std::uint32_t events, Handler handler);
    // Several descriptors whose events are read together (at most 255).
    Expected<Watch, Error> watch(const std::vector<Interest>& interests, GroupHandler handler);

private:
    // The epoll set, the handlers and the thread's own view of them: shared with the thread, so
    // that a poller let go of from inside a handler ends its thread without pulling this from
    // under it.
    std::shared_ptr<State> state_;
    std::mutex threadMutex_;
    std::thread thread_;
};

} // namespace zelmar
