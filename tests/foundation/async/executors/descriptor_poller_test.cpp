/*
 * Checks a poller that calls handlers on its own thread when watched descriptors become ready,
 * using event counters as descriptors the test can make readable at will. Promises carry results
 * from the poller's thread back to the test, which waits on them instead of sleeping. Handlers
 * capture locals by reference, so those locals must outlive the watch.
 */
#include "foundation/async/executors/descriptor_poller.h"

#include "support/process_threads.h"

#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using test_support::threadsNamed;

// An event counter that is readable once signalled, until drained.
struct Counter {
    // Nonblocking, so a drain of a counter that is already at zero returns at once instead of
    // hanging the poller's thread.
    Counter() : descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Counter() { ::close(descriptor); }
    void signal() const {
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(descriptor, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    // One read takes the whole count and sets it to zero, however many signals came before, so the
    // descriptor stops being readable.
    void drain() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
    }
    int descriptor;
};

std::string currentThreadName() {
    // Linux thread names take at most 15 bytes and a terminating null.
    std::array<char, 16> name{};
    pthread_getname_np(pthread_self(), name.data(), name.size());
    return name.data();
}

TEST(DescriptorPoller, WatchersShareOneThreadThatEndsWithThePoller) {
    const Counter first;
    const Counter second;
    {
        const auto poller = std::make_shared<DescriptorPoller>();
        EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 0) << "no thread before the first watch";
        std::promise<std::string> firstHeard;
        std::promise<std::string> secondHeard;
        auto one = poller->watch(first.descriptor, EPOLLIN, [&](std::uint32_t events) {
            // Without the drain the descriptor would stay readable and the handler would be called
            // again, and a second set_value on the same promise throws.
            first.drain();
            EXPECT_NE(events & EPOLLIN, 0U);
            firstHeard.set_value(currentThreadName());
        });
        auto other = poller->watch(second.descriptor, EPOLLIN, [&](std::uint32_t) {
            second.drain();
            secondHeard.set_value(currentThreadName());
        });
        ASSERT_TRUE(one && other);
        EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 1);
        first.signal();
        second.signal();
        EXPECT_EQ(firstHeard.get_future().get(), DescriptorPoller::kThreadName);
        EXPECT_EQ(secondHeard.get_future().get(), DescriptorPoller::kThreadName);
    }
    // Leaving the block destroyed both watches first and then the poller. The count is read
    // without a wait, so the thread must have ended by the time the poller's destructor returned.
    EXPECT_EQ(threadsNamed(DescriptorPoller::kThreadName), 0);
}

// Events that were waiting together reach a group's handler in one call, in the group's order.
TEST(DescriptorPoller, AGroupHearsWhatWasReadyTogetherAtOnce) {
    const Counter first;
    const Counter second;
    const Counter third;
    // Signalled before the watch exists, so the first wait finds both ready. The third counter
    // stays at zero and its place in the result is 0.
    first.signal();
    second.signal();
    const auto poller = std::make_shared<DescriptorPoller>();
    std::promise<std::vector<std::uint32_t>> heard;
    std::atomic<int> calls{0};
    auto watch = poller->watch({{first.descriptor, EPOLLIN}, {second.descriptor, EPOLLIN}, {third.descriptor, EPOLLIN}},
                               [&](const std::vector<std::uint32_t>& events) {
                                   first.drain();
                                   second.drain();
                                   if (calls++ == 0) {
                                       heard.set_value(events);
                                   }
                               });
    ASSERT_TRUE(watch);
    EXPECT_EQ(heard.get_future().get(), (std::vector<std::uint32_t>{EPOLLIN, EPOLLIN, 0}));
    // The reset waits for a handler still running, so the count read next is final.
    watch->reset();
    EXPECT_EQ(calls, 1);
}

// Once a drop returns, the handler has ended and is never called again; a handler may drop its
// own watch.
TEST(DescriptorPoller, ADroppedWatchWaitsForItsRunningHandlerAndHearsNothingMore) {
    const Counter counter;
    const auto poller = std::make_shared<DescriptorPoller>();
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    auto watch = poller->watch(counter.descriptor, EPOLLIN, [&](std::uint32_t) {
        // Only the first call blocks. Later calls, which the undrained counter brings on, must not
        // touch the promises again, since each can be used just once.
        if (calls++ == 0) {
            entered.set_value();
            release.get_future().wait();
            finished = true;
        }
    });
    ASSERT_TRUE(watch);
    counter.signal();
    entered.get_future().wait();
    std::atomic<int> callsAtDrop{0};
    std::thread dropping([&] {
        watch->reset();
        // Calls may pile up between the release and the drop, so the count is taken right after
        // the reset returns rather than assumed to be 1.
        callsAtDrop = calls.load();
        EXPECT_TRUE(finished) << "the drop returned while the handler ran";
    });
    release.set_value();
    dropping.join();
    // Still readable, never drained: a live watch would be called at once, again and again.
    const Counter other;
    std::promise<void> later;
    auto next = poller->watch(other.descriptor, EPOLLIN, [&](std::uint32_t) {
        other.drain();
        later.set_value();
    });
    other.signal();
    later.get_future().wait();
    // The poller's thread has served another descriptor since the drop, so a watch still alive
    // would have had its chance to raise the count.
    EXPECT_EQ(calls, callsAtDrop);

    const Counter self;
    std::promise<void> droppedItself;
    DescriptorPoller::Watch own;
    std::mutex ownMutex;
    {
        // The handler takes the same mutex before it touches own, so it sees the finished
        // assignment although it runs on another thread.
        const std::lock_guard lock(ownMutex);
        own = std::move(*poller->watch(self.descriptor, EPOLLIN, [&](std::uint32_t) {
            const std::lock_guard inside(ownMutex);
            // A reset from inside the handler cannot wait for that handler to end, or it would
            // wait for itself. The captures are used once more on the next line, so the running
            // handler must survive its own drop.
            own.reset();
            droppedItself.set_value();
        }));
    }
    self.signal();
    droppedItself.get_future().wait();
}

} // namespace
} // namespace zelmar
