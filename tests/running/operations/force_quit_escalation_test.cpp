/*
 * Follows a force quit through its delay to the kill that may come after it. escalate starts the
 * task and runs it as far as it can go without time passing, wait moves the clock and lets the
 * task continue, and finished reads the answer. Faults placed on the simulated world before
 * escalate decide whether the force quit works, is refused or has no effect. The tests then
 * compare the answer with the number of kill requests the world recorded.
 */
#include "running/operations/force_quit_escalation.h"

#include "running/operations/live_running_application_operations.h"

#include "support/running/live_operations_facilities.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

namespace zelmar {
namespace {

using platform::RunningApplicationRef;
using Outcome = RunningApplicationOperations::SIGKILLOutcome;
using namespace std::chrono_literals;

// Both parameters are taken by value, so the coroutine frame owns them while it is suspended.
Task<void> collect(Task<std::optional<Outcome>> task, std::shared_ptr<std::optional<std::optional<Outcome>>> into) {
    *into = co_await std::move(task);
}

// Force quits on the simulated Mac, where an application can be made to accept a quit and never end.
class ForceQuitEscalationTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        operations = makeLiveRunningApplicationOperations(test_support::liveOperationsFacilities(host));
        mail = world->apps().process("com.example.Mail");
    }

    // Makes the named request for Mail have no effect: the caller is told it was accepted, yet the
    // application keeps running.
    void hangOn(std::string_view action) {
        world->faults().on("RunningApplications." + std::string(action), "com.example.Mail").drop();
    }

    TaskHandle<void> escalate() {
        // A new holder for each call keeps a second escalation in the same test from showing the
        // first one's answer.
        outcome = std::make_shared<std::optional<std::optional<Outcome>>>();
        auto handle = spawn(executor, collect(forceQuitWithEscalation(operations, mail, clock), outcome));
        executor.runUntilIdle();
        return handle;
    }

    void wait(Duration duration) {
        clock.advance(duration);
        executor.runUntilIdle();
    }

    // The finished task's answer: the kill's outcome, or nothing when none was sent.
    std::optional<Outcome> finished() const {
        EXPECT_TRUE(outcome->has_value());
        // The outer optional tells whether the task delivered an answer, the inner one whether a
        // kill was sent. The two stars go through the pointer and the outer optional, leaving the
        // inner one.
        return outcome->has_value() ? **outcome : std::nullopt;
    }

    std::size_t kills() const { return world->calls().count("ProcessControl.kill"); }

    RunningApplicationOperations operations;
    RunningApplicationRef mail;
    std::shared_ptr<std::optional<std::optional<Outcome>>> outcome;
};

TEST_F(ForceQuitEscalationTest, AQuitThatNeverEndsIsForceQuitAndThenKilledAfterTheDelay) {
    hangOn("terminate");
    hangOn("forceTerminate");
    ASSERT_TRUE(operations.terminate(mail, RunningApplicationTerminationAction::quit));
    executor.runUntilIdle();
    ASSERT_FALSE(mail->isTerminated);

    auto handle = escalate();
    // Stops one millisecond short of the delay, so the next wait of 1ms lands exactly on it and
    // shows that the kill comes neither earlier nor later.
    wait(operations.forceQuitEscalationDelay - 1ms);
    EXPECT_FALSE(handle.isFinished());
    EXPECT_EQ(kills(), 0u);

    wait(1ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(finished(), std::optional(Outcome::sent));
    EXPECT_TRUE(mail->isTerminated);
    EXPECT_EQ(world->apps().process("com.example.Mail"), nullptr);
}

TEST_F(ForceQuitEscalationTest, ARefusedForceQuitStillEscalates) {
    // The request fails outright here instead of being silently dropped, and the kill must still
    // follow.
    world->faults().on("RunningApplications.forceTerminate", "com.example.Mail").fail({});
    auto handle = escalate();
    EXPECT_FALSE(mail->isTerminated);
    wait(operations.forceQuitEscalationDelay);
    EXPECT_EQ(finished(), std::optional(Outcome::sent));
}

TEST_F(ForceQuitEscalationTest, AForceQuitThatWorkedSendsNoKill) {
    auto handle = escalate();
    EXPECT_TRUE(mail->isTerminated);
    wait(operations.forceQuitEscalationDelay);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(finished(), std::optional<Outcome>());
    EXPECT_EQ(kills(), 0u);
}

TEST_F(ForceQuitEscalationTest, ANewProcessReusingTheNumberIsNeverKilled) {
    hangOn("forceTerminate");
    // Saved now because the number is needed after Mail's process has ended.
    const platform::Pid pid = mail->processIdentifier;
    auto handle = escalate();
    // The application ends late on its own, and another launch gets the same number.
    ASSERT_TRUE(world->apps().quit(pid));
    auto notes = world->apps().launch("com.example.Notes");
    ASSERT_TRUE(notes.has_value());
    // Notes starts under a number of its own and is then given Mail's old one, so a check by
    // number alone would find a live process and kill the wrong application.
    ASSERT_TRUE(world->apps().changeProcessIdentifier(*notes, pid));
    wait(operations.forceQuitEscalationDelay);

    EXPECT_EQ(finished(), std::optional<Outcome>());
    EXPECT_EQ(kills(), 0u);
    EXPECT_NE(world->apps().process(pid), nullptr);
}

TEST_F(ForceQuitEscalationTest, AReplacedProcessIsLeftAlone) {
    hangOn("forceTerminate");
    auto handle = escalate();
    // Mail now runs under 4242, no longer the number it had when the force quit began, so the
    // escalation must send nothing.
    ASSERT_TRUE(world->apps().changeProcessIdentifier(mail->processIdentifier, 4242));
    wait(operations.forceQuitEscalationDelay);
    EXPECT_EQ(finished(), std::optional<Outcome>());
    EXPECT_EQ(kills(), 0u);
}

TEST_F(ForceQuitEscalationTest, CancellingDuringTheWaitSendsNoKill) {
    hangOn("forceTerminate");
    auto handle = escalate();
    // The task is suspended in its delay at this point. Advancing the clock afterwards shows that
    // the cancelled wait does not go on to the kill.
    handle.cancel();
    wait(operations.forceQuitEscalationDelay);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(kills(), 0u);
    EXPECT_FALSE(mail->isTerminated);
}

TEST_F(ForceQuitEscalationTest, AFailedKillIsLogged) {
    hangOn("forceTerminate");
    world->faults()
        .on("ProcessControl.kill", std::to_string(mail->processIdentifier))
        .fail(Error::posix(EPERM))
        .always();
    LogCapture log;
    auto handle = escalate();
    wait(operations.forceQuitEscalationDelay);
    EXPECT_EQ(finished(), std::optional(Outcome::failed));
    EXPECT_EQ(log.messages("items"),
              std::vector<std::string>{"Failed to kill application with pid " +
                                       std::to_string(mail->processIdentifier) + " after force quit"});
}

TEST_F(ForceQuitEscalationTest, NoEscalationWithoutALiveProcessOrWithoutTerminationSupport) {
    auto unborn = std::make_shared<platform::RunningApplication>();
    unborn->processIdentifier = 0;
    // escalate acts on mail, so the fixture's reference is swapped for an application whose number
    // is 0. The task ends without the clock being moved.
    mail = unborn;
    auto first = escalate();
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(finished(), std::optional<Outcome>());

    mail = world->apps().process("com.example.Browser");
    // Without termination support the force quit itself is not sent either, which is why Browser
    // must still be running below.
    operations.supportsTermination = false;
    auto second = escalate();
    EXPECT_TRUE(second.isFinished());
    EXPECT_FALSE(mail->isTerminated);
    EXPECT_EQ(kills(), 0u);
}

} // namespace
} // namespace zelmar
