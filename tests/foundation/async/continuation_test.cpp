/*
 * Checks how a task suspended on a checked continuation comes back: on the executor it awaited
 * from, in a later turn, and with misuse reported as a fault. The waiting tasks park their
 * continuation in a shared slot, which lets the test body play the callback. It runs the
 * ManualExecutor until the task has parked, resumes or drops what the slot holds, then runs the
 * executor again and reads the shared log. The slot is empty until that first run, so it must come
 * before any resume.
 */
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include "support/fault_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using Log = std::shared_ptr<std::vector<std::string>>;
using Slot = std::shared_ptr<std::optional<Continuation<std::string>>>;

Task<void> waitForText(Slot slot, ManualExecutor* home, Log log) {
    // The copy in the slot outlives this call, so the task stays suspended until a test resumes it
    // or clears the slot.
    const auto park = [slot](Continuation<std::string> continuation) { *slot = continuation; };
    std::string text = co_await withCheckedContinuation<std::string>(park);
    log->push_back(text + (home->isCurrent() ? " on home" : " elsewhere"));
}

Task<void> resumedRightAway(Log log) {
    log->push_back("before");
    const int value =
        co_await withCheckedContinuation<int>([](Continuation<int> continuation) { continuation.resume(1); });
    log->push_back("after " + std::to_string(value));
}

class ContinuationTest : public ::testing::Test {
protected:
    ManualExecutor main_;
    Log log_ = std::make_shared<std::vector<std::string>>();
    Slot slot_ = std::make_shared<std::optional<Continuation<std::string>>>();
};

TEST_F(ContinuationTest, ResumedFromAnotherThreadContinuesOnTheAwaitingExecutor) {
    spawn(main_, waitForText(slot_, &main_, log_));
    main_.runUntilIdle();
    ASSERT_TRUE(slot_->has_value());
    // The capture copies the continuation on the test's thread before the callback starts. The
    // reset below therefore neither races with the callback nor drops the last unresumed copy.
    std::thread callback([continuation = **slot_] { continuation.resume("hello"); });
    slot_->reset();
    callback.join();
    // The resume has certainly happened by now, but it only queued the rest of the task. Nothing
    // is logged until main_ runs again.
    EXPECT_TRUE(log_->empty());
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"hello on home"});
}

TEST_F(ContinuationTest, ResumeInsideTheStartingFunctionStillWaitsForALaterTurn) {
    spawn(main_, resumedRightAway(log_));
    // This one job logs "before" and calls the starting function, which resumes with 1 on the
    // spot. The code after the co_await is queued as a second job, so "after 1" is still missing
    // here.
    main_.runOne();
    EXPECT_EQ(*log_, std::vector<std::string>{"before"});
    main_.runUntilIdle();
    EXPECT_EQ(*log_, (std::vector<std::string>{"before", "after 1"}));
}

TEST_F(ContinuationTest, SecondResumeIsAFaultAndIgnored) {
    test_support::FaultCapture faults;
    spawn(main_, waitForText(slot_, &main_, log_));
    main_.runUntilIdle();
    (*slot_)->resume("first");
    (*slot_)->resume("second");
    slot_->reset();
    // Both resumes came before the task had a turn, yet it wakes once and with the first value.
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"first on home"});
    EXPECT_EQ(faults.messages(),
              std::vector<std::string>{"A continuation was resumed more than once; the extra resume is ignored."});
}

Task<void> holdingWhileWaiting(Slot slot, std::shared_ptr<int> resource, Log log) {
    const auto park = [slot](Continuation<std::string> continuation) { *slot = continuation; };
    co_await withCheckedContinuation<std::string>(park);
    log->push_back("resumed while holding " + std::to_string(*resource));
}

Task<void> expectCancelled(TaskHandle<void> handle, Log log) {
    try {
        co_await handle;
        log->push_back("finished");
    } catch (const CancellationError&) {
        log->push_back("awaiter sees cancellation");
    }
}

TEST_F(ContinuationTest, DroppedContinuationIsAFaultAndFreesTheTask) {
    test_support::FaultCapture faults;
    auto resource = std::make_shared<int>(5);
    std::weak_ptr<int> watch = resource;
    // Moving the resource in leaves the task's frame as its sole owner, so watch expires exactly
    // when the frame is destroyed.
    auto task = spawn(main_, holdingWhileWaiting(slot_, std::move(resource), log_));
    spawn(main_, expectCancelled(task, log_));
    main_.runUntilIdle();
    EXPECT_FALSE(watch.expired());

    // This was the last copy of the continuation. The frame goes during the reset itself, although
    // task still holds a handle, while the awaiter needs another run of main_ to learn of it.
    slot_->reset();
    EXPECT_TRUE(watch.expired()) << "the task's frame and what it holds are gone";
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"awaiter sees cancellation"});
    EXPECT_EQ(faults.messages(),
              std::vector<std::string>{"A continuation was dropped without being resumed; its task is abandoned."});
}

// Not derived from std::exception, so an expected failure and a thrown runtime_error end in
// different catch branches below.
struct Failure {
    std::string reason;
};

Task<void> throwingWait(std::shared_ptr<std::optional<ThrowingContinuation<void>>> slot, Log log) {
    const auto park = [slot](ThrowingContinuation<void> continuation) { *slot = continuation; };
    try {
        co_await withCheckedThrowingContinuation<void>(park);
        log->push_back("succeeded");
    } catch (const Failure& failure) {
        log->push_back("failed: " + failure.reason);
    } catch (const std::runtime_error& error) {
        log->push_back(std::string("threw: ") + error.what());
    }
}

TEST_F(ContinuationTest, ThrowingContinuationResumesWithExpectedOrException) {
    using Resume = std::function<void(const ThrowingContinuation<void>&)>;
    const std::vector<std::pair<Resume, std::string>> cases = {
        {[](const auto& c) { c.resume(Expected<void, Failure>()); }, "succeeded"},
        {[](const auto& c) { c.resume(Expected<void, Failure>(unexpected(Failure{"disk full"}))); },
         "failed: disk full"},
        {[](const auto& c) { c.resumeThrowing(std::runtime_error("socket closed")); }, "threw: socket closed"},
    };
    for (const auto& [resume, expected] : cases) {
        // A fresh slot and log for each case keep one outcome's line out of the next comparison.
        auto slot = std::make_shared<std::optional<ThrowingContinuation<void>>>();
        auto log = std::make_shared<std::vector<std::string>>();
        spawn(main_, throwingWait(slot, log));
        main_.runUntilIdle();
        resume(**slot);
        slot->reset();
        main_.runUntilIdle();
        EXPECT_EQ(*log, std::vector<std::string>{expected});
    }
}

} // namespace
} // namespace zelmar
