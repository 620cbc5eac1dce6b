/*
 * Drives a background stop through its steps, with permission, the stop itself and the optional
 * concealment replaced by coroutines that record their calls. A request is spawned on the manual
 * executor, parks on a continuation at the permission step and leaves its outcome in a shared
 * slot. The executor must run before the test answers, because the continuation exists only once
 * the request has reached that step, and again afterwards so that the outcome arrives. The tests
 * then compare the recorded calls with the outcome and check that the coordinator is free again.
 */
#include "dock/permission/zelmar_vek_background_stop_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Result = Expected<void, Error>;

Task<void> collect(Task<Result> task, std::shared_ptr<std::optional<Result>> into) {
    *into = co_await std::move(task);
}

// Permission requests that the test answers by hand.
struct PendingPermission {
    std::vector<std::string> purposes;
    // Filled while a request is suspended at the permission step and emptied by answer(), so a
    // second answer needs a new question.
    std::optional<Continuation<Result>> waiting;

    void answer(Result result) {
        // The assertion returns from this function when nobody is waiting, so the empty optional
        // is not dereferenced. The calling test is marked as failed but goes on.
        ASSERT_TRUE(waiting.has_value());
        waiting->resume(std::move(result));
        waiting.reset();
    }
};

Task<Result> askPermission(std::shared_ptr<PendingPermission> pending, std::string name) {
    // Recorded before the suspension, so purposes also lists questions that have not been answered
    // yet.
    pending->purposes.push_back(name);
    auto wait = [pending](Continuation<Result> continuation) { pending->waiting = continuation; };
    co_return co_await withCheckedContinuation<Result>(wait);
}

Task<Result> recordStop(std::shared_ptr<std::vector<std::string>> stopped, RunningApplicationDescriptor descriptor) {
    stopped->push_back(descriptor.localizedName);
    co_return Result{};
}

class BackgroundStopCoordinatorTest : public ::testing::Test {
protected:
    RunningApplicationDescriptor descriptor(std::string name) const {
        RunningApplicationDescriptor made;
        made.localizedName = std::move(name);
        return made;
    }

    std::pair<TaskHandle<void>, std::shared_ptr<std::optional<Result>>> request(std::string name) {
        auto result = std::make_shared<std::optional<Result>>();
        auto handle = spawn(executor, collect(coordinator.stop(descriptor(std::move(name))), result));
        return {handle, result};
    }

    ManualExecutor executor;
    std::shared_ptr<PendingPermission> permission = std::make_shared<PendingPermission>();
    std::shared_ptr<std::vector<std::string>> stopped = std::make_shared<std::vector<std::string>>();
    // Declared last and so destroyed first, before the permission record and the stop list that
    // its callbacks reach through this.
    ZelmarVekBackgroundStopCoordinator coordinator{
        [this](std::string name) { return askPermission(permission, std::move(name)); },
        [this](RunningApplicationDescriptor stoppedOne) { return recordStop(stopped, std::move(stoppedOne)); }};
};

TEST_F(BackgroundStopCoordinatorTest, ASecondRequestWhileOneIsInProgressIsRefusedAndLogged) {
    LogCapture log;
    auto [first, firstResult] = request("Music");
    executor.runUntilIdle();
    ASSERT_TRUE(coordinator.isBusy());
    // The first request is still parked at its permission question. The second is refused instead
    // of queued: it finishes in one run, and purposes still holds only Music at the end, so it was
    // turned away before asking for permission.
    auto [second, secondResult] = request("Photos");
    executor.runUntilIdle();

    ASSERT_TRUE(second.isFinished());
    ASSERT_TRUE(secondResult->has_value() && !secondResult->value());
    EXPECT_EQ(secondResult->value().error().domain, AccessibilityPermissionFailure::domain);
    EXPECT_EQ(secondResult->value().error().code, AccessibilityPermissionFailure::requestInProgress);
    EXPECT_EQ(
        log.messages("items"),
        std::vector<std::string>{"Ignored background stop for Photos because another stop request is in progress"});

    permission->answer(Result{});
    executor.runUntilIdle();
    ASSERT_TRUE(first.isFinished());
    EXPECT_TRUE(firstResult->value().has_value());
    EXPECT_EQ(permission->purposes, std::vector<std::string>{"Music"});
    EXPECT_EQ(*stopped, std::vector<std::string>{"Music"});
    EXPECT_FALSE(coordinator.isBusy());
}

TEST_F(BackgroundStopCoordinatorTest, ADeniedPermissionFailsWithoutStoppingAndFreesTheCoordinator) {
    auto [handle, result] = request("Music");
    executor.runUntilIdle();
    // EACCES serves as a recognisable error: the same code must come out of the stop request, with
    // nothing recorded as stopped.
    permission->answer(unexpected(Error::posix(EACCES)));
    executor.runUntilIdle();
    ASSERT_TRUE(result->has_value() && !result->value());
    EXPECT_EQ(result->value().error().code, EACCES);
    EXPECT_TRUE(stopped->empty());
    EXPECT_FALSE(coordinator.isBusy());
}

TEST_F(BackgroundStopCoordinatorTest, ARequestCancelledWhilePermissionIsObtainedNeverStops) {
    auto [handle, result] = request("Music");
    executor.runUntilIdle();
    // The permission is granted after the cancellation, so a successful answer alone must not lead
    // to the stop. The request has to notice its cancellation between the two steps.
    handle.cancel();
    permission->answer(Result{});
    executor.runUntilIdle();
    ASSERT_TRUE(handle.isFinished());
    ASSERT_TRUE(result->has_value() && !result->value());
    EXPECT_TRUE(isCancellation(result->value().error()));
    EXPECT_TRUE(stopped->empty());
    EXPECT_FALSE(coordinator.isBusy());
}

Task<Result> concealed(std::shared_ptr<std::vector<std::string>> events, std::function<Task<Result>()> operation) {
    events->push_back("concealed");
    // A failure comes back as a value in Result, so the line after the await still runs and
    // "revealed" is recorded for a failed operation too.
    Result result = co_await operation();
    events->push_back("revealed");
    co_return result;
}

Task<Result> failStop(RunningApplicationDescriptor) {
    co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
}

// Records each concealment around the operation it runs.
class RecordingConcealment final : public DockMenuConcealment {
public:
    explicit RecordingConcealment(std::shared_ptr<std::vector<std::string>> events) : events_(std::move(events)) {}
    // The coroutine is a free function with its own copy of the list pointer, so the task does not
    // read this object after perform() has returned.
    Task<Result> perform(Operation operation) override { return concealed(events_, std::move(operation)); }

private:
    std::shared_ptr<std::vector<std::string>> events_;
};

TEST_F(BackgroundStopCoordinatorTest, TheStopRunsInsideTheDockMenuConcealmentAndItsFailureComesBackUnchanged) {
    auto events = std::make_shared<std::vector<std::string>>();
    const auto concealment = std::make_shared<RecordingConcealment>(events);
    ZelmarVekBackgroundStopCoordinator concealing{
        [this](std::string name) { return askPermission(permission, std::move(name)); },
        [this](RunningApplicationDescriptor stoppedOne) { return recordStop(stopped, std::move(stoppedOne)); },
        concealment};
    auto stoppedResult = std::make_shared<std::optional<Result>>();
    spawn(executor, collect(concealing.stop(descriptor("Music")), stoppedResult));
    executor.runUntilIdle();
    permission->answer(Result{});
    executor.runUntilIdle();
    EXPECT_EQ(*events, (std::vector<std::string>{"concealed", "revealed"}));
    EXPECT_EQ(*stopped, std::vector<std::string>{"Music"});

    // Uses the same concealment and event list as the first coordinator, so the events add up: 2
    // from the successful stop and 2 from the failing one make 4. A failure that skipped the
    // reveal would leave 3.
    ZelmarVekBackgroundStopCoordinator failing{[this](std::string name) { return askPermission(permission, name); },
                                               failStop, concealment};
    auto failed = std::make_shared<std::optional<Result>>();
    spawn(executor, collect(failing.stop(descriptor("Photos")), failed));
    executor.runUntilIdle();
    permission->answer(Result{});
    executor.runUntilIdle();
    ASSERT_TRUE(failed->has_value() && !failed->value());
    EXPECT_TRUE(failed->value().error().is(ErrorDomain::cocoa, CocoaError::featureUnsupported));
    EXPECT_EQ(events->size(), 4U);
    EXPECT_FALSE(failing.isBusy());
}

} // namespace
} // namespace zelmar
