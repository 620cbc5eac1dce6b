#include "foundation/async/executors/outside_calls.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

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

// A call given up on tells its late handler what it answered once it returns, and knows while it
// runs that its caller gave up; a call answered in time hands nothing to the handler.
TEST(OutsideCalls, ACallGivenUpOnAnswersItsLateHandlerAndKnowsItWasGivenUp) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto late = std::make_shared<std::promise<std::optional<int>>>();
    std::future<std::optional<int>> lateAnswer = late->get_future();
    auto knewGivenUp = std::make_shared<std::optional<bool>>();
    const std::optional<int> answer = callWithin(
        [released, knewGivenUp] {
            released.wait();
            *knewGivenUp = outsideCallGivenUp();
            return 1;
        },
        0ms, [late](std::optional<int> value) { late->set_value(value); });
    EXPECT_EQ(answer, std::nullopt);
    release.set_value();
    ASSERT_EQ(lateAnswer.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(lateAnswer.get(), std::optional(1));
    EXPECT_EQ(*knewGivenUp, std::optional(true));

    bool handedLate = false;
    EXPECT_EQ(callWithin([] { return outsideCallGivenUp(); }, 1h, [&](std::optional<bool>) { handedLate = true; }),
              std::optional(false));
    EXPECT_FALSE(handedLate);
    EXPECT_FALSE(outsideCallGivenUp()) << "outside any call";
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

// Within an in-place scope a call runs on the calling thread, also nested and in the calls it
// makes; once the scope ends, calls go to another thread again.
TEST(OutsideCalls, WithinAnInPlaceScopeTheCallerMakesTheCallsItself) {
    const auto caller = [] { return callWithin([] { return std::this_thread::get_id(); }, 1000ms); };
    {
        const InPlaceOutsideCalls inPlace;
        EXPECT_EQ(caller(), std::this_thread::get_id());
        {
            const InPlaceOutsideCalls nested;
            EXPECT_EQ(caller(), std::this_thread::get_id());
        }
        EXPECT_EQ(caller(), std::this_thread::get_id()) << "the outer scope still holds";
    }
    const std::optional<std::thread::id> outside = caller();
    ASSERT_TRUE(outside);
    EXPECT_NE(*outside, std::this_thread::get_id());
}

// A forked child has none of the threads the calls are handed to, so it makes its calls itself.
TEST(OutsideCalls, AForkedChildMakesItsCallsInPlace) {
    ASSERT_EQ(callWithin([] { return 1; }, 1h), std::optional(1)) << "the calls' threads are there before the fork";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(callWithin([] { return 2; }, 10s) == std::optional(2) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace zelmar
