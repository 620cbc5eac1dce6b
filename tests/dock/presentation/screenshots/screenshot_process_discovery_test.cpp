// The capture search among all processes, and the process lists it reads from the host.

#include "dock/presentation/screenshots/screenshot_monitor_access.h"
#include "dock/presentation/screenshots/screenshot_process_discovery.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_processes.h"
#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace zelmar {
namespace {

using Pid = ScreenshotProcessDiscovery::Pid;
constexpr const char* kTool = "/usr/sbin/screencapture";

// The lambdas from discovery() hold this Table by pointer, so the table must outlive the discovery
// and stay where it is. In return, a test can edit names between two searches and the same
// discovery sees the change.
struct Table {
    std::map<Pid, ScreenshotProcessDiscovery::ProcessName> names;
    std::map<Pid, std::string> paths;
    std::vector<std::pair<Pid, int>> reports;

    ScreenshotProcessDiscovery discovery() {
        return ScreenshotProcessDiscovery({[this] {
                                               // The pids come out in ascending order because names
                                               // is an ordered map. The name lookup below uses
                                               // at(), which throws for a pid outside names, so
                                               // asking for an unlisted pid fails the test.
                                               std::vector<Pid> pids;
                                               for (const auto& [pid, name] : names) {
                                                   pids.push_back(pid);
                                               }
                                               return pids;
                                           },
                                           [this](Pid pid) { return names.at(pid); },
                                           [this](Pid pid) -> std::optional<std::string> {
                                               const auto found = paths.find(pid);
                                               // A pid without an entry has no readable path, which
                                               // is the case for 12 and 13 in the test below.
                                               return found == paths.end() ? std::nullopt
                                                                           : std::optional(found->second);
                                           },
                                           [this](Pid pid, int error) { reports.emplace_back(pid, error); }},
                                          kTool, "screencapture");
    }
};

TEST(ScreenshotProcessDiscovery, OnlyTheToolAtItsPathIsACaptureAndNameFailuresAreReportedOnce) {
    Table table;
    // Each row but 10 fails in its own way. 11 has the right name at another path, 12 has another
    // name, and 13 has an unreadable name. 15 and 16 sit at the tool's own path, so only their
    // names can rule them out.
    table.names = {{10, {"screencapture", 0}},
                   {11, {"screencapture", 0}},
                   {12, {"Mail", 0}},
                   {13, {std::nullopt, EPERM}},
                   {14, {"Terminal", 0}},
                   // Names that are not UTF-8 are bytes like any other: neither is the tool's name.
                   {15, {std::string("screencapture\xFF"), 0}},
                   {16, {std::string("\xC3\x28"), 0}}};
    table.paths = {
        {10, kTool}, {11, "/tmp/screencapture"}, {14, "/Applications/Terminal.app"}, {15, kTool}, {16, kTool}};
    ScreenshotProcessDiscovery discovery = table.discovery();
    // The list remembers the tool for 14, which another program took since.
    const std::map<Pid, std::string> known = {{14, kTool}};
    // The known path for 14 is the tool's, yet its current path is Terminal's, and 14 must stay
    // out of the result: a remembered path alone does not make a capture.
    EXPECT_EQ(discovery.captures(known), std::vector<Pid>{10});
    discovery.captures(known);
    EXPECT_EQ(table.reports, (std::vector<std::pair<Pid, int>>{{13, EPERM}})) << "once per pid and error";
    // The same pid with a different errno counts as a new failure, so EIO adds a second report
    // next to the one for EPERM.
    table.names[13] = {std::nullopt, EIO};
    discovery.captures(known);
    EXPECT_EQ(table.reports.size(), 2u);
    discovery.reset();
    discovery.captures(known);
    EXPECT_EQ(table.reports.size(), 3u) << "a reset forgets what was reported";
}

class ScreenshotProcessListTest : public platform::sim::SimWorldTest {};

TEST_F(ScreenshotProcessListTest, AListThatFillsItsBufferIsUsedAndAFailedOneIsEmpty) {
    const Pid mail = world->apps().process("com.example.Mail")->processIdentifier;
    const Pid child = world->processes().fork(mail, "/usr/libexec/helper");
    // Given a parent, the list holds that parent's child and not the parent itself.
    EXPECT_EQ(screenshotProcessList(*host.processTable, mail), std::vector<Pid>{child});

    const LogCapture log;
    // A search without a parent goes by the number 0, both in the key of this fault and in the log
    // line expected below.
    world->faults().on("ProcessTable.grow", "0");
    const std::vector<Pid> all = screenshotProcessList(*host.processTable, std::nullopt);
    EXPECT_TRUE(test_support::logContains(log, "Screenshot process list filled its buffer, parent=0"));
    EXPECT_NE(std::ranges::find(all, child), all.end());
    EXPECT_TRUE(std::ranges::all_of(all, [](Pid pid) { return pid > 0; })) << "zero entries are dropped";

    // The fault is keyed by the pid as text, so it hits the child list of this one parent. The
    // caller gets an empty list, and the errno shows up in the log alone.
    world->faults().on("ProcessTable.listChildPids", std::to_string(mail)).fail(Error::posix(EINVAL));
    EXPECT_TRUE(screenshotProcessList(*host.processTable, mail).empty());
    EXPECT_TRUE(test_support::logContains(log, "Screenshot process list sizing failed, parent=" + std::to_string(mail) +
                                                   ", errno=" + std::to_string(EINVAL)));
}

TEST_F(ScreenshotProcessListTest, TheDefaultAccessTellsLivenessAndNamesCapturesThroughTheHost) {
    const Pid mail = world->apps().process("com.example.Mail")->processIdentifier;
    const Pid capture = world->processes().fork(mail, kTool);
    platform::sim::WorldProcesses& processes = world->processes();
    const Pid restricted = processes.fork(mail, "/usr/libexec/secret");
    // An unreadable name keeps this process out of the captures, but it is still listed as a child
    // of mail at the end of the test.
    processes.restrictName(restricted, EPERM);
    ScreenshotSystem system{host.processTable,  host.processControl,      host.permissions, host.eventTaps,
                            host.accessibility, host.runningApplications, &clock,           &executor};
    // The tool's path must be mapped to the simulated host before the access is built, so that it
    // matches the path the host gives for the forked process.
    system.captureToolPath = world->hostPath(kTool).string();
    const ZelmarVekScreenshotMonitor::Access access = screenshotMonitorAccess(system);
    EXPECT_TRUE(access.isAlive(mail));
    EXPECT_EQ(access.captures({}), std::vector<Pid>{capture});
    // Once it has exited, the pid must vanish from all three answers: it is not alive, has no
    // executable, and is no longer among mail's children.
    processes.exit(capture);
    EXPECT_FALSE(access.isAlive(capture));
    EXPECT_EQ(access.executable(capture), std::nullopt);
    EXPECT_EQ(access.children(mail), std::vector<Pid>{restricted});
}

} // namespace
} // namespace zelmar
