/*
 * Tests signals, quits and process inspection against the World's simulated processes, with this
 * program's own process as the one real exception. Process identifiers are looked up in the World,
 * passed to the process control, and the effect is read back from the World's records. Fault rules
 * make a call fail or swallow its effect, and the call log shows what the caller was told.
 */
#include "platform/sim/apps/sim_process_control.h"

#include "platform/sim/apps/world_apps.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace zelmar::platform::sim {
namespace {

class SimProcessControlTest : public SimWorldTest {
protected:
    // Mail must be running, since the result of the lookup is dereferenced unchecked. Tests
    // therefore keep the identifier in a variable before they end the process.
    Pid mail() const { return world->apps().process("com.example.Mail")->processIdentifier; }
};

TEST_F(SimProcessControlTest, SignalsReachOnlyWorldProcessesAndOnlyKillsEndThem) {
    const Pid pid = mail();
    // Signal 0 only asks whether the process exists. SIGHUP is accepted too, but the process
    // stays.
    EXPECT_TRUE(host.processControl->kill(pid, 0).has_value());
    EXPECT_TRUE(host.processControl->kill(pid, SIGHUP).has_value());
    ASSERT_NE(world->apps().process(pid), nullptr);

    EXPECT_TRUE(host.processControl->kill(pid, SIGKILL).has_value());
    EXPECT_EQ(world->apps().process(pid), nullptr);

    // For the POSIX kill, 0 and -1 address groups of processes; here they are unknown identifiers
    // like any other and give ESRCH.
    for (const Pid gone : {pid, Pid{0}, Pid{-1}, Pid{99999}}) {
        const auto answer = host.processControl->kill(gone, 0);
        ASSERT_FALSE(answer.has_value()) << gone;
        EXPECT_EQ(answer.error().code, ESRCH) << gone;
    }
}

TEST_F(SimProcessControlTest, FaultsRefuseOrSwallowTheSignal) {
    const Pid pid = mail();
    // Two rules for the same key apply in the order they were added, one per call: the first
    // SIGKILL is refused with EPERM, the second reports success but leaves Mail running.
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
    // The log keeps the answer the caller got, so the swallowed signal is recorded as "0" like a
    // real success.
    EXPECT_EQ(calls[0].result, std::to_string(EPERM));
    EXPECT_EQ(calls[1].result, "0");
}

TEST_F(SimProcessControlTest, ADroppedQuitIsAcceptedAndTheApplicationKeepsRunning) {
    const RunningApplicationRef application = world->apps().process("com.example.Mail");
    world->faults().on("RunningApplications.terminate", "com.example.Mail").drop();
    EXPECT_TRUE(host.runningApplications->terminate(application));
    executor.runUntilIdle();
    EXPECT_FALSE(application->isTerminated);
    // The rule is used up, so this quit takes effect, and the record the test still holds shows it
    // without another run of the executor.
    EXPECT_TRUE(host.runningApplications->terminate(application));
    EXPECT_TRUE(application->isTerminated);
}

// What an inspection reads follows the World's launches and quits, from any thread; other
// processes are not the World's, except this program's own.
TEST_F(SimProcessControlTest, InspectionReadsTheWorldsProcessesAndThisProgram) {
    const Pid pid = mail();
    const std::shared_ptr<RunningApplication> record = world->apps().process(pid);
    const Expected<ProcessStartTime, Error> started = host.processControl->startTime(pid);
    ASSERT_TRUE(started);
    // The launch date is split into whole seconds and a remainder: 1500000 microseconds would give
    // 1 and 500000.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(record->launchDate->time_since_epoch());
    EXPECT_EQ(started->seconds, static_cast<std::uint64_t>(since.count() / 1000000));
    EXPECT_EQ(started->microseconds, static_cast<std::uint32_t>(since.count() % 1000000));
    EXPECT_EQ(host.processControl->executablePath(pid).value(), record->executablePath->string());

    const Pid program = world->apps().launchProgram(
        {"Notepad", "/opt/wine/bin/wine64-preloader", {"/drive_c/notepad.exe", "/drive_c/user32.dll"}});
    std::vector<std::string> mapped;
    // End of the previous region. Each start must be at or above it, so the regions are ascending
    // and do not overlap.
    std::uint64_t end = 0;
    ASSERT_TRUE(host.processControl->forEachMappedRegion(program, [&](const MappedRegion& region) {
        EXPECT_GE(region.start, end) << "address order";
        end = region.start + region.size;
        mapped.push_back(region.path);
        return true;
    }));
    EXPECT_EQ(mapped, (std::vector<std::string>{"/drive_c/notepad.exe", "/drive_c/user32.dll"}));
    EXPECT_EQ(host.processControl->executablePath(program).value(), "/opt/wine/bin/wine64-preloader");
    EXPECT_EQ(world->apps().process(program)->localizedName, "Notepad");

    // The record moves to the new identifier with its executable path, and the old identifier must
    // then answer like an ended process.
    ASSERT_TRUE(world->apps().changeProcessIdentifier(program, 9000));
    EXPECT_EQ(host.processControl->executablePath(9000).value(), "/opt/wine/bin/wine64-preloader");
    ASSERT_TRUE(world->apps().quit(9000));
    // The identifier given up by the change, the one that has quit, and one that is not in use.
    for (const Pid gone : {program, Pid{9000}, pid + 5000}) {
        const auto answer = host.processControl->startTime(gone);
        ASSERT_FALSE(answer) << gone;
        EXPECT_EQ(answer.error().code, ESRCH) << gone;
    }
    // This program's path is compared with the link in /proc, so the test needs Linux.
    EXPECT_EQ(host.processControl->executablePath(::getpid()).value(),
              std::filesystem::read_symlink("/proc/self/exe").string());

    // Mail is still running here, so the refusal comes from the rule and not from a missing
    // process.
    world->faults().on("ProcessControl.forEachMappedRegion", std::to_string(pid)).fail(Error::posix(EACCES));
    const auto refused = host.processControl->forEachMappedRegion(pid, [](const MappedRegion&) { return true; });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EACCES);
}

} // namespace
} // namespace zelmar::platform::sim
