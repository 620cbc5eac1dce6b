/*
 * Tests how LinuxProcessControl reads start time, parent, executable and memory map from the
 * system's process folders. One test reads the running process and compares with what the system
 * calls say; the other points the reader at a hand-written folder, so odd rows and exact values
 * can be checked. Both collect regions through a helper that turns the visitor walk into a list.
 */
#include "platform/linux/processes/linux_process_control.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelmar::platform {
namespace {

using test_support::TemporaryFolder;

// Collects regions until the visitor returns false. With stopAfter 1, the first region makes the
// size 1, 1 < 1 is false and the walk ends with one entry; stopping early still counts as success.
std::vector<MappedRegion> regionsOf(const LinuxProcessControl& processes, Pid pid, std::size_t stopAfter = SIZE_MAX) {
    std::vector<MappedRegion> regions;
    const Expected<void, Error> walked = processes.forEachMappedRegion(pid, [&](const MappedRegion& region) {
        regions.push_back(region);
        return regions.size() < stopAfter;
    });
    // The error is read only when the walk failed, since a successful result holds none.
    EXPECT_TRUE(walked) << (walked ? "" : walked.error().debugDescription());
    return regions;
}

TEST(LinuxProcessControlTest, ThisProcessIsReadFromTheSystem) {
    const LinuxProcessControl processes;
    const Pid self = ::getpid();
    const Expected<ProcessStartTime, Error> started = processes.startTime(self);
    ASSERT_TRUE(started);
    EXPECT_EQ(processes.startTime(self).value(), *started) << "one process, one start time";
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_LE(started->seconds, now);
    // Catches a start time counted from boot but never added to the boot time, which would land
    // near 1970.
    EXPECT_GT(started->seconds, now - 24 * 3600) << "the test started today, not at the epoch";
    EXPECT_LT(started->microseconds, 1'000'000u);
    EXPECT_EQ(processes.parentProcess(self).value(), ::getppid());

    // The kernel's own link gives the expected path, so the test does not depend on where it was
    // built.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(processes.executablePath(self).value(), executable);
    const std::vector<MappedRegion> regions = regionsOf(processes, self);
    ASSERT_FALSE(regions.empty());
    bool mapsItsExecutable = false;
    for (std::size_t index = 0; index < regions.size(); ++index) {
        mapsItsExecutable = mapsItsExecutable || regions[index].path == executable;
        if (index > 0) {
            // Gaps between regions are fine, but each must start at or after the end of the one
            // before, so none overlap.
            EXPECT_GE(regions[index].start, regions[index - 1].start + regions[index - 1].size) << "address order";
        }
    }
    EXPECT_TRUE(mapsItsExecutable);
    EXPECT_EQ(regionsOf(processes, self, 1).size(), 1u) << "the visitor stops the walk";
}

// A process laid out as the system lays out its folder, with the rows a reader must not trip on.
TEST(LinuxProcessControlTest, StatFieldsAndMapRowsAreReadAsTheSystemWritesThem) {
    const TemporaryFolder root;
    const std::filesystem::path process = root.path() / "42";
    std::filesystem::create_directories(process);
    // Only btime matters here: the boot moment in seconds since the epoch, to which a process's
    // start ticks are added.
    std::ofstream(root.path() / "stat") << "cpu  1 2 3 4\nintr 5\nbtime 1000\nprocesses 9\n";
    // The command name holds spaces and parentheses; fields count from its last ")".
    std::ofstream(process / "stat") << "42 (a (b) c) S 7 42 42 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 "
                                    << 2 * ::sysconf(_SC_CLK_TCK) + ::sysconf(_SC_CLK_TCK) / 2
                                    << " 1000 200 18446744073709551615\n";
    // The target need not exist, as only the link's text is read.
    std::filesystem::create_symlink("/opt/wine/bin/wine64-preloader", process / "exe");
    // Longer than the kernel's usual 4096-byte path limit, to show that an oversized row neither
    // stops the walk nor spoils the row after it.
    const std::string longPath = "/" + std::string(70'000, 'x');
    // Five rows: a path with a space, anonymous memory, one that is no row at all, the oversized
    // path, and a last row without a newline.
    std::ofstream(process / "maps") << "00400000-00452000 r-xp 00000000 08:02 173521      /drive c/App.exe\n"
                                    << "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n"
                                    << "not a row\n"
                                    << "7f0000001000-7f0000002000 r--p 00000000 08:02 5 " << longPath << "\n"
                                    << "7f0000002000-7f0000003000 r--p 00000000 08:02 6 /last";

    const LinuxProcessControl processes(root.path());
    const Expected<ProcessStartTime, Error> started = processes.startTime(42);
    ASSERT_TRUE(started) << started.error().debugDescription();
    // The start field holds two and a half seconds' worth of clock ticks. At 100 ticks a second
    // that is 250, so 1000 + 2.5 gives 1002 seconds and 500000 microseconds.
    EXPECT_EQ(*started, (ProcessStartTime{1002, 500000}));
    // The parent is the second field after the last ")", behind the state letter S.
    EXPECT_EQ(processes.parentProcess(42).value(), 7);
    EXPECT_EQ(processes.executablePath(42).value(), "/opt/wine/bin/wine64-preloader");

    const std::vector<MappedRegion> regions = regionsOf(processes, 42);
    // The line that is no row is dropped, and the other four count.
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0].start, 0x400000u);
    // The size is the end minus the start: 0x452000 - 0x400000 = 0x52000.
    EXPECT_EQ(regions[0].size, 0x52000u);
    EXPECT_EQ(regions[0].path, "/drive c/App.exe");
    EXPECT_EQ(regions[1].path, "") << "anonymous memory";
    EXPECT_EQ(regions[2].start, 0x7f0000001000u);
    EXPECT_EQ(regions[2].path, "") << "a row longer than any path counts, without its file";
    EXPECT_EQ(regions[3].path, "/last") << "the last row needs no line end";

    // Process 43 has no folder under the root, and each reader must report that as ESRCH, no such
    // process, instead of passing on a file error.
    const auto isGone = [](const Error& error) { return error.is(ErrorDomain::posix, ESRCH); };
    EXPECT_TRUE(isGone(processes.startTime(43).error()));
    EXPECT_TRUE(isGone(processes.executablePath(43).error()));
    EXPECT_TRUE(isGone(processes.forEachMappedRegion(43, [](const MappedRegion&) { return true; }).error()));
}

} // namespace
} // namespace zelmar::platform
