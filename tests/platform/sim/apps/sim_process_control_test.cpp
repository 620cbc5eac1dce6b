#include "platform/sim/apps/sim_process_control.h"

#include "platform/sim/apps/world_apps.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace zelmar::platform::sim {
namespace {

class SimProcessControlTest : public SimWorldTest {
protected:
    Pid mail() const { return world->apps().process("com.example.Mail")->processIdentifier; }
};

TEST_F(SimProcessControlTest, SignalsReachOnlyWorldProcessesAndOnlyKillsEndThem) {
    const Pid pid = mail();
    EXPECT_TRUE(host.processControl->kill(pid, 0).has_value());
    EXPECT_TRUE(host.processControl->kill(pid, SIGHUP).has_value());
    ASSERT_NE(world->apps().process(pid), nullptr);

    EXPECT_TRUE(host.processControl->kill(pid, SIGKILL).has_value());
    EXPECT_EQ(world->apps().process(pid), nullptr);

    for (const Pid gone : {pid, Pid{0}, Pid{-1}, Pid{99999}}) {
        const auto answer = host.processControl->kill(gone, 0);
        ASSERT_FALSE(answer.has_value()) << gone;
        EXPECT_EQ(answer.error().code, ESRCH) << gone;
    }
}

TEST_F(SimProcessControlTest, FaultsRefuseOrSwallowTheSignal) {
    const Pid pid = mail();
    world->faults().on("ProcessControl.kill", std::to_string(pid)).fail(Error::posix(EPERM));
    world->faults().on("ProcessControl.kill", std::to_string(pid)).drop();

    const auto refused = host.processControl->kill(pid, SIGKILL);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, EPERM);
    EXPECT_TRUE(host.processControl->kill(pid, SIGKILL).has_value());
    EXPECT_NE(world->apps().process(pid), nullptr);

    const auto calls = world->calls().named("ProcessControl.kill");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{std::to_string(pid), std::to_string(SIGKILL)}));
    EXPECT_EQ(calls[0].result, std::to_string(EPERM));
    EXPECT_EQ(calls[1].result, "0");
}

TEST_F(SimProcessControlTest, ADroppedQuitIsAcceptedAndTheApplicationKeepsRunning) {
    const RunningApplicationRef application = world->apps().process("com.example.Mail");
    world->faults().on("RunningApplications.terminate", "com.example.Mail").drop();
    EXPECT_TRUE(host.runningApplications->terminate(application));
    executor.runUntilIdle();
    EXPECT_FALSE(application->isTerminated);
    EXPECT_TRUE(host.runningApplications->terminate(application));
    EXPECT_TRUE(application->isTerminated);
}

} // namespace
} // namespace zelmar::platform::sim
