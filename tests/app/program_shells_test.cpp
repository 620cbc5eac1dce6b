// The three programs as built: where they sit in the bundle tree, and that they start and stop
// cleanly. ZelmarVek is started for real (offscreen), told to stop with a signal, and must exit
// with status 0; under the sanitizer build that also means nothing leaked.

#include "support/app/program_process.h"
#include "support/file_text.h"
#include "support/temporary_folder.h"

#include "foundation/plist/property_list.h"

#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace zelmar::app {
namespace {

using test_support::Child;
using test_support::exitedWithSuccess;
using test_support::fileText;
using test_support::kBundle;
using test_support::kWaitMilliseconds;
using test_support::spawn;
using test_support::TemporaryFolder;
using test_support::waitForExit;
using test_support::ZelmarVek;
const std::filesystem::path kService = kBundle / "Contents/XPCServices/ZelmarDockTileService.xpc";

TEST(ProgramShells, TheBundleTreeHoldsAllThreePrograms) {
    for (const std::filesystem::path& program :
         {kBundle / "Contents/MacOS/ZelmarVek", kService / "Contents/MacOS/ZelmarDockTileService",
          kService / "Contents/MacOS/ZelmarDockTileIconRenderer"}) {
        EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program;
    }
    const Expected<PlistValue, Error> info = readPlistFile(kBundle / "Contents/Info.plist");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(*info->find("CFBundleIdentifier"), PlistValue("co.orvento.ZelmarVek.dev"));
    const Expected<PlistValue, Error> serviceInfo = readPlistFile(kService / "Contents/Info.plist");
    ASSERT_TRUE(serviceInfo.has_value());
    EXPECT_EQ(*serviceInfo->find("CFBundleIdentifier"), PlistValue("co.orvento.ZelmarVek.dev.ZelmarDockTileService"));
    EXPECT_TRUE(std::filesystem::exists(kBundle / "Contents/Resources/sim/apps/Finder.app/Contents/Info.plist"));
}

TEST(ProgramShells, TheDockTileProgramsStartedWithoutTheirClientRefuseAndSayWhy) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"ZelmarDockTileService", "Invalidated a Dock tile connection: "},
                          Case{"ZelmarDockTileIconRenderer", "Usage: ZelmarDockTileIconRenderer <application-path>"}}) {
        Child child = spawn(kService / "Contents/MacOS" / c.name, {}, folder / "stderr.txt");
        ASSERT_GT(child.pid, 0);
        const int status = waitForExit(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name << " status " << status;
        std::ifstream log(folder / "stderr.txt");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
    }
}

// What /proc says of a process's handling of one signal.
struct SignalState {
    bool blocked = false;
    bool caught = false;
};

SignalState signalState(pid_t pid, int signalNumber) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (signalNumber - 1);
    SignalState state;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:")) {
            state.blocked = (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        } else if (line.starts_with("SigCgt:")) {
            state.caught = (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
    }
    return state;
}

class ZelmarVekSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ZelmarVekSignalTest, QuitsCleanlyOnTheSignal) {
    TemporaryFolder folder;
    ZelmarVek program = ZelmarVek::start(folder, "zelmarvek");
    ASSERT_GT(program.child.pid, 0);
    const bool started = program.waitUntilReady();
    ::kill(program.child.pid, GetParam());
    const int status = waitForExit(program.child);
    const std::string log = program.log();

    ASSERT_TRUE(started) << log;
    EXPECT_TRUE(exitedWithSuccess(status)) << "status " << status << "\n" << log;
    EXPECT_NE(log.find("Starting Zelmar Vek Dev 1.0 (1)"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Quitting on ") + (GetParam() == SIGTERM ? "SIGTERM" : "SIGINT")), std::string::npos)
        << log;
    // The platform it ran on: the simulated Mac in the cache folder, preferences in the config one.
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/zelmarvek/world/Applications/Mail.app"));
    EXPECT_TRUE(std::filesystem::exists(folder / "config/zelmarvek/com.apple.dock.plist"));
}

// Whether the process has mapped a library whose name holds `name`.
bool hasMapped(pid_t pid, std::string_view name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The moments of a start, earliest first, each as /proc and the ready file show it.
enum class StartMoment {
    // The process is not yet running code of its own: the kernel and the dynamic loader are still
    // setting up the launcher. No program can take a signal there (one sent the moment the process
    // is started ends it by the signal); only its parent could hold it.
    settingUp,
    // The launcher holds the signals and is loading the program, which has not mapped Qt yet.
    signalsHeld,
    // Qt and the libraries above it are being loaded: tens of milliseconds before any of the
    // program's own code runs.
    loadingTheProgram,
    // The handler is in place and start-up is under way.
    handlerInPlace,
};

struct StartMomentCase {
    StartMoment moment;
    const char* name;
};

void PrintTo(const StartMomentCase& row, std::ostream* out) {
    *out << row.name;
}

// Where a start stands, or none once it is ready (or the process is gone).
std::optional<StartMoment> startMoment(const ZelmarVek& program, int signalNumber) {
    const SignalState state = signalState(program.child.pid, signalNumber);
    if (std::filesystem::exists(program.ready)) {
        return std::nullopt;
    }
    if (state.caught) {
        return StartMoment::handlerInPlace;
    }
    // Told by what the process does, not by its signal state, so that a start that does not hold
    // the signals is seen at the same moments.
    if (hasMapped(program.child.pid, "libQt6Core.so")) {
        return StartMoment::loadingTheProgram;
    }
    return state.blocked ? StartMoment::signalsHeld : StartMoment::settingUp;
}

class ZelmarVekStartSignalTest : public ::testing::TestWithParam<std::tuple<StartMomentCase, int>> {};

TEST_P(ZelmarVekStartSignalTest, ASignalAtAnyMomentOfTheStartEndsInTheOrdinaryQuitOnceStarted) {
    // The signal is sent the moment the start is seen to stand at the row's moment: the state is
    // polled, never waited for. A start seen already past it is ended and tried again.
    const StartMomentCase row = std::get<0>(GetParam());
    const int signalNumber = std::get<1>(GetParam());
    const bool atTheMoment = [&] {
        TemporaryFolder folder;
        for (int attempt = 0; attempt < 20; ++attempt) {
            ZelmarVek program = ZelmarVek::start(folder, "zelmarvek-" + std::to_string(attempt));
            EXPECT_GT(program.child.pid, 0);
            pollfd exited{program.child.exitDescriptor, POLLIN, 0};
            const auto givingUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
            std::optional<StartMoment> moment = startMoment(program, signalNumber);
            while (moment && *moment < row.moment && ::poll(&exited, 1, 0) == 0 &&
                   std::chrono::steady_clock::now() < givingUp) {
                moment = startMoment(program, signalNumber);
            }
            if (moment != row.moment) {
                ::kill(program.child.pid, SIGKILL);
                waitForExit(program.child);
                continue;
            }
            ::kill(program.child.pid, signalNumber);
            const int status = waitForExit(program.child);
            const std::string log = program.log();

            EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
            EXPECT_TRUE(exitedWithSuccess(status)) << "status " << status << "\n" << log;
            const std::size_t starting = log.find("Starting Zelmar Vek Dev 1.0 (1)");
            const std::size_t quitting =
                log.find(std::string("Quitting on ") + (signalNumber == SIGTERM ? "SIGTERM" : "SIGINT"));
            EXPECT_NE(starting, std::string::npos) << log;
            EXPECT_NE(quitting, std::string::npos) << log;
            // The quit that writes pending settings, after start-up has finished.
            EXPECT_LT(starting, quitting) << log;
            return true;
        }
        return false;
    }();
    EXPECT_TRUE(atTheMoment) << "no start was seen at the moment " << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ZelmarVekStartSignalTest,
    ::testing::Combine(::testing::Values(StartMomentCase{StartMoment::signalsHeld, "SignalsHeld"},
                                         StartMomentCase{StartMoment::loadingTheProgram, "LoadingTheProgram"},
                                         StartMomentCase{StartMoment::handlerInPlace, "HandlerInPlace"}),
                       ::testing::Values(SIGTERM, SIGINT)),
    [](const ::testing::TestParamInfo<std::tuple<StartMomentCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == SIGTERM ? "_SIGTERM" : "_SIGINT");
    });

INSTANTIATE_TEST_SUITE_P(Signals, ZelmarVekSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

TEST(ProgramShells, ASecondProgramOnTheSameSettingsEndsAtOnceAndLeavesTheFirstAlone) {
    TemporaryFolder folder;
    ZelmarVek first = ZelmarVek::start(folder, "first");
    ASSERT_GT(first.child.pid, 0);
    ASSERT_TRUE(first.waitUntilReady()) << first.log();
    const std::filesystem::path firstDisk = folder / "cache/zelmarvek/world/Applications/Mail.app";
    ASSERT_TRUE(std::filesystem::exists(firstDisk));

    ZelmarVek second = ZelmarVek::start(folder, "second");
    ASSERT_GT(second.child.pid, 0);
    const int secondStatus = waitForExit(second.child);
    EXPECT_TRUE(exitedWithSuccess(secondStatus)) << "status " << secondStatus << "\n" << second.log();
    EXPECT_NE(second.log().find("ZelmarVek is already running with the settings in " +
                                (folder / "config/zelmarvek").string() + "; this start ends"),
              std::string::npos)
        << second.log();
    EXPECT_EQ(second.log().find("Starting"), std::string::npos) << second.log();
    EXPECT_FALSE(std::filesystem::exists(second.ready));
    EXPECT_TRUE(std::filesystem::exists(firstDisk)) << "the first program's simulated Mac is untouched";

    ::kill(first.child.pid, SIGTERM);
    EXPECT_TRUE(exitedWithSuccess(waitForExit(first.child))) << first.log();
}

TEST(ProgramShells, AProgramThatWasKilledLeavesTheSettingsFreeForTheNext) {
    TemporaryFolder folder;
    ZelmarVek killed = ZelmarVek::start(folder, "killed");
    ASSERT_GT(killed.child.pid, 0);
    ASSERT_TRUE(killed.waitUntilReady()) << killed.log();
    ::kill(killed.child.pid, SIGKILL);
    waitForExit(killed.child);

    ZelmarVek next = ZelmarVek::start(folder, "next");
    ASSERT_GT(next.child.pid, 0);
    EXPECT_TRUE(next.waitUntilReady()) << next.log();
    ::kill(next.child.pid, SIGTERM);
    EXPECT_TRUE(exitedWithSuccess(waitForExit(next.child))) << next.log();
}

TEST(ProgramShells, ProgramsWithOtherSettingsOnOneCacheFolderEachGetTheirOwnSimulatedMac) {
    TemporaryFolder folder;
    ZelmarVek first = ZelmarVek::start(folder, "first", "config-1");
    ASSERT_GT(first.child.pid, 0);
    ASSERT_TRUE(first.waitUntilReady()) << first.log();
    ZelmarVek second = ZelmarVek::start(folder, "second", "config-2");
    ASSERT_GT(second.child.pid, 0);
    const bool secondStarted = second.waitUntilReady();

    EXPECT_TRUE(secondStarted) << second.log();
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/zelmarvek/world/Applications/Mail.app"));
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/zelmarvek/world-2/Applications/Mail.app"));
    for (ZelmarVek* program : {&first, &second}) {
        ::kill(program->child.pid, SIGTERM);
        EXPECT_TRUE(exitedWithSuccess(waitForExit(program->child))) << program->log();
    }
}

} // namespace
} // namespace zelmar::app
