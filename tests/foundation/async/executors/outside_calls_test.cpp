#include "foundation/async/executors/outside_calls.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A call that returns answers its result; one that throws answers none, at once; one that has not
// returned by its deadline answers none and goes on running on its own, its result dropped.
TEST(OutsideCalls, ACallAnswersItsResultOrNoneOnceItsDeadlinePassed) {
    EXPECT_EQ(callWithin([] { return std::string("read"); }, 1h), std::optional<std::string>("read"));
    EXPECT_EQ(callWithin([]() -> int { throw std::runtime_error("failed"); }, 1h), std::nullopt);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> returned;
    std::future<void> hasReturned = returned.get_future();
    const std::optional<int> answer = callWithin(
        [released, returned = std::make_shared<std::promise<void>>(std::move(returned))] {
            released.wait();
            returned->set_value();
            return 1;
        },
        0ms);
    EXPECT_EQ(answer, std::nullopt);
    release.set_value();
    hasReturned.wait();
}

// While the program quits, a wait that began before ends at once, and one that begins then ends
// soon; once the quit's scope ends, deadlines are as they were.
TEST(OutsideCalls, AWaitEndsAtOnceWhenTheProgramQuits) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const auto hanging = [released] {
        released.wait();
        return 1;
    };
    std::future<std::optional<int>> waiting = std::async(std::launch::async, [&] { return callWithin(hanging, 1h); });
    {
        const QuittingScope quitting;
        ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready) << "a wait that began before the quit";
        EXPECT_EQ(waiting.get(), std::nullopt);
        EXPECT_EQ(callWithin(hanging, 1h), std::nullopt) << "a wait that began during the quit";
    }
    EXPECT_EQ(callWithin([] { return 2; }, 1h), std::optional(2));
    release.set_value();
}

} // namespace
} // namespace zelmar
