/*
 * Tests the simulated process manager entry points, which tests fetch by symbol name and call like
 * the real C functions. A process is addressed by a serial number whose high part is 0 and whose
 * low part is its pid, and the manager answers only for processes it was told about. Bringing a
 * process to the front changes the World, while the unresponsive mark is kept by the manager and
 * read through its main connection.
 */
#include "platform/sim/apps/sim_process_manager.h"

#include "platform/sim/apps/world_apps.h"

#include "support/sim/sim_world_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

namespace pm = private_pm;
using ::testing::ElementsAre;

class SimProcessManagerTest : public SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        manager = SimProcessManager::create(*world);
        std::set<Pid> known;
        for (const auto& application : world->apps().running()) {
            known.insert(application->processIdentifier);
            // The last regular application, so that bringing it to the front changes the front.
            if (application->activationPolicy == ActivationPolicy::regular) {
                pid = application->processIdentifier;
            }
        }
        // Must come after the loop has collected the processes: a pid missing from this set is
        // answered with -600 even if the World runs it.
        manager->setKnownProcesses(known);
    }

    // The symbol holds one of several function types, and get_if gives null when it is a different
    // one than the test asked for. The entry is returned as a copy, because found points into the
    // parameter.
    template <typename Entry> Entry entry(std::optional<PrivateApplicationServices::Symbol> symbol) {
        EXPECT_TRUE(symbol.has_value());
        Entry* found = symbol ? std::get_if<Entry>(&*symbol) : nullptr;
        EXPECT_NE(found, nullptr);
        return found ? *found : Entry{};
    }

    // Returns the status; the serial number is written only when the process is found.
    std::int32_t processForPid(Pid processIdentifier, pm::ProcessSerialNumber& serialNumber) {
        return entry<pm::GetProcessForPID>(manager->applicationServicesSymbol("GetProcessForPID"))(processIdentifier,
                                                                                                   serialNumber);
    }

    std::shared_ptr<SimProcessManager> manager;
    // The pid of the last regular application. It would stay 0, which is no known process, if the
    // World had none.
    Pid pid = 0;
};

TEST_F(SimProcessManagerTest, AKnownProcessHasTheSerialNumberOfItsPidAndOthersAnswerNoSuchProcess) {
    pm::ProcessSerialNumber serialNumber;
    EXPECT_EQ(processForPid(pid, serialNumber), 0);
    EXPECT_EQ(serialNumber, (pm::ProcessSerialNumber{0, static_cast<std::uint32_t>(pid)}));

    for (const Pid unknown : {Pid{0}, Pid{-1}, Pid{99999}}) {
        // The values 7 and 7 show that a failed lookup leaves the caller's variable alone.
        pm::ProcessSerialNumber untouched{7, 7};
        EXPECT_EQ(processForPid(unknown, untouched), -600) << unknown;
        EXPECT_EQ(untouched, (pm::ProcessSerialNumber{7, 7}));
    }
    // The call replaces the whole set instead of adding to it, so the pid found a moment ago is
    // now unknown.
    manager->setKnownProcesses({});
    EXPECT_EQ(processForPid(pid, serialNumber), -600);
}

TEST_F(SimProcessManagerTest, FaultsAnswerTheirCodeOrAParameterError) {
    // The rules are used in order, one per call: the first gives its own code -609, the second
    // carries no status and becomes -50, and the third call finds no rule left and succeeds.
    world->faults().on("PrivateApplicationServices.GetProcessForPID", std::to_string(pid)).fail(Error::osStatus(-609));
    world->faults().on("PrivateApplicationServices.GetProcessForPID", std::to_string(pid)).fail(Error{});
    pm::ProcessSerialNumber serialNumber;

    EXPECT_EQ(processForPid(pid, serialNumber), -609);
    EXPECT_EQ(processForPid(pid, serialNumber), -50);
    EXPECT_EQ(processForPid(pid, serialNumber), 0);
}

TEST_F(SimProcessManagerTest, BringingAProcessToTheFrontActsOnTheWorldAndIsLogged) {
    const auto setFront =
        entry<pm::SetFrontProcessWithOptions>(manager->applicationServicesSymbol("SetFrontProcessWithOptions"));

    EXPECT_EQ(setFront({0, static_cast<std::uint32_t>(pid)}, 1), 0);
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, pid);
    // The low part is a known pid, but a high part other than 0 makes the serial number unknown.
    EXPECT_EQ(setFront({1, static_cast<std::uint32_t>(pid)}, 0), -600);

    std::vector<std::vector<std::string>> logged;
    for (const auto& call : world->calls().named("PrivateApplicationServices.SetFrontProcessWithOptions")) {
        // Appends the result to the arguments, so one comparison covers both. The first call reads
        // pid, "1", "0"; the refused one is logged too.
        logged.push_back(call.arguments);
        logged.back().push_back(call.result);
    }
    EXPECT_THAT(logged,
                ElementsAre(ElementsAre(std::to_string(pid), "1", "0"), ElementsAre(std::to_string(pid), "0", "-600")));
}

TEST_F(SimProcessManagerTest, OnlyTheMainConnectionSeesAnUnresponsiveProcess) {
    const auto connection = entry<pm::MainConnectionID>(manager->coreGraphicsSymbol("CGSMainConnectionID"))();
    const auto isUnresponsive =
        entry<pm::EventIsAppUnresponsive>(manager->coreGraphicsSymbol("CGSEventIsAppUnresponsive"));
    const pm::ProcessSerialNumber serialNumber{0, static_cast<std::uint32_t>(pid)};

    EXPECT_FALSE(isUnresponsive(connection, serialNumber));
    manager->setUnresponsive(pid, true);
    EXPECT_TRUE(isUnresponsive(connection, serialNumber));
    // The process is still marked here, so each of these two answers is false for one reason: a
    // foreign connection, then a wrong high part.
    EXPECT_FALSE(isUnresponsive(connection + 1, serialNumber));
    EXPECT_FALSE(isUnresponsive(connection, {1, serialNumber.lowPart}));
    manager->setUnresponsive(pid, false);
    EXPECT_FALSE(isUnresponsive(connection, serialNumber));
}

TEST_F(SimProcessManagerTest, EntryPointsOutlivingTheManagerFindNoProcess) {
    const auto processFor = entry<pm::GetProcessForPID>(manager->applicationServicesSymbol("GetProcessForPID"));
    const auto isUnresponsive =
        entry<pm::EventIsAppUnresponsive>(manager->coreGraphicsSymbol("CGSEventIsAppUnresponsive"));
    // Marked before the manager goes away, so that the false answer below shows the mark is no
    // longer found.
    manager->setUnresponsive(pid, true);
    // Drops the fixture's reference while both entries are still held; they must cope with the
    // missing manager and report no process.
    manager.reset();

    pm::ProcessSerialNumber serialNumber;
    EXPECT_EQ(processFor(pid, serialNumber), -600);
    EXPECT_FALSE(isUnresponsive(0x5a17, {0, static_cast<std::uint32_t>(pid)}));
    // Each library has its own symbols: a CoreGraphics name is not found among those of
    // ApplicationServices.
    EXPECT_FALSE(SimProcessManager::create(*world)->applicationServicesSymbol("CGSMainConnectionID").has_value());
}

} // namespace
} // namespace zelmar::platform::sim
