#include "foundation/async/executors/loose_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A started thread still running counts until it ends; once it has, the join finds none.
TEST(LooseThreads, StartedThreadsAreWaitedForWithinTheBoundAndCountedPastIt) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    startLooseThread([released, &started] {
        started.set_value();
        released.wait();
    });
    started.get_future().wait();

    EXPECT_GE(detail::joinLooseThreads(0ms), 1u);
    release.set_value();
    EXPECT_EQ(detail::joinLooseThreads(60s), 0u);
}

// A thread that lets go of itself is joined, not left to end while the process exits.
TEST(LooseThreads, AThreadHandedOverByItselfHasEndedWhenTheJoinReturns) {
    std::promise<void> release;
    std::promise<void> handedOver;
    std::atomic<bool> finished = false;
    auto holder = std::make_shared<std::thread>();
    std::promise<void> holderSet;
    *holder = std::thread([&, holder, holderSet = holderSet.get_future()]() mutable {
        holderSet.wait();
        detail::leaveToBeJoined(std::move(*holder));
        handedOver.set_value();
        release.get_future().wait();
        // Work after the release, so that a join that does not wait for the thread returns first.
        std::size_t sum = 0;
        for (std::size_t index = 0; index < 1'000'000; ++index) {
            sum += index % 7;
        }
        finished = sum > 0;
    });
    holderSet.set_value();
    handedOver.get_future().wait();
    release.set_value();

    detail::joinLooseThreads(0ms);
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace zelmar
