// The three programs as built: where they sit in the bundle tree, and that they start and stop
// cleanly. ZelmarVek is started for real (offscreen), told to stop with a signal, and must exit
// with status 0; under the sanitizer build that also means nothing leaked.

#include "support/temporary_folder.h"

#include "foundation/plist/property_list.h"

#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

const std::filesystem::path kBundle = ZELMAR_BUNDLE_DIR;
const std::filesystem::path kService = kBundle / "Contents/XPCServices/ZelmarDockTileService.xpc";

constexpr int kWaitMilliseconds = 60'000;

// A started program: its pid and a descriptor that becomes readable when it exits.
struct Child {
    pid_t pid = -1;
    int exitDescriptor = -1;
};

Child spawn(const std::filesystem::path& program, const std::vector<std::string>& extraEnvironment,
            const std::filesystem::path& errorLog) {
    std::vector<std::string> environment(extraEnvironment);
    // The programs run as the user runs them, not as a test host.
    const std::string testHostMarker = std::string(platform::kTestHostEnvironmentVariable) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(testHostMarker)) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string path = program.string();
    std::array<char*, 2> argv = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child child;
    const int status = ::posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(status, 0) << "could not start " << path;
    if (status == 0) {
        child.exitDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
    }
    return child;
}

// Waits, at most kWaitMilliseconds, for the child to exit; answers its wait status, or -1.
int waitForExit(Child& child) {
    pollfd exited{child.exitDescriptor, POLLIN, 0};
    if (::poll(&exited, 1, kWaitMilliseconds) != 1) {
        ::kill(child.pid, SIGKILL);
    }
    int status = -1;
    ::waitpid(child.pid, &status, 0);
    ::close(child.exitDescriptor);
    return status;
}

// Waits for `file` to appear in its folder, or for the child to exit first.
bool waitForFile(const std::filesystem::path& file, const Child& child) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE);
    bool found = std::filesystem::exists(file);
    while (!found) {
        std::array<pollfd, 2> events{pollfd{watch, POLLIN, 0}, pollfd{child.exitDescriptor, POLLIN, 0}};
        if (::poll(events.data(), events.size(), kWaitMilliseconds) <= 0 || (events[1].revents & POLLIN) != 0) {
            break;
        }
        std::array<char, 4096> buffer{};
        [[maybe_unused]] auto drained = ::read(watch, buffer.data(), buffer.size());
        found = std::filesystem::exists(file);
    }
    ::close(watch);
    return found;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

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

// One ZelmarVek started offscreen with its folders in `folder`: the settings in `config`, the cache
// in `cache`, its ready file and standard error named after `name`.
struct ZelmarVek {
    Child child;
    std::filesystem::path ready;
    std::filesystem::path errorLog;

    static ZelmarVek start(const TemporaryFolder& folder, const std::string& name, const std::string& config = "config",
                           const std::string& cache = "cache") {
        ZelmarVek program{{}, folder / (name + ".ready"), folder / (name + ".stderr.txt")};
        program.child =
            spawn(kBundle / "Contents/MacOS/ZelmarVek",
                  {"QT_QPA_PLATFORM=offscreen", "ZELMAR_READY_FILE=" + program.ready.string(),
                   "XDG_CONFIG_HOME=" + (folder / config).string(), "XDG_CACHE_HOME=" + (folder / cache).string()},
                  program.errorLog);
        return program;
    }
    bool waitUntilReady() const { return waitForFile(ready, child); }
    std::string log() const { return contentsOf(errorLog); }
};

bool exitedWithSuccess(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

TEST_P(ZelmarVekSignalTest, ASignalDuringStartUpQuitsCleanlyOnceStarted) {
    // The program holds the signals before it is loaded, and they stay held until its handler is in
    // place: the signal is sent in that window. A start that passes the window before it is seen
    // is ended and tried again.
    TemporaryFolder folder;
    for (int attempt = 0; attempt < 20; ++attempt) {
        ZelmarVek program = ZelmarVek::start(folder, "zelmarvek-" + std::to_string(attempt));
        ASSERT_GT(program.child.pid, 0);
        pollfd exited{program.child.exitDescriptor, POLLIN, 0};
        SignalState state;
        while (!state.caught && !state.blocked && ::poll(&exited, 1, 0) == 0) {
            state = signalState(program.child.pid, GetParam());
        }
        if (state.caught || !state.blocked) {
            ::kill(program.child.pid, SIGKILL);
            waitForExit(program.child);
            continue;
        }
        ::kill(program.child.pid, GetParam());
        const int status = waitForExit(program.child);
        const std::string log = program.log();

        EXPECT_TRUE(exitedWithSuccess(status)) << "status " << status << "\n" << log;
        const std::size_t starting = log.find("Starting Zelmar Vek Dev 1.0 (1)");
        const std::size_t quitting =
            log.find(std::string("Quitting on ") + (GetParam() == SIGTERM ? "SIGTERM" : "SIGINT"));
        EXPECT_NE(starting, std::string::npos) << log;
        EXPECT_NE(quitting, std::string::npos) << log;
        // The quit that writes pending settings, after start-up has finished.
        EXPECT_LT(starting, quitting) << log;
        return;
    }
    FAIL() << "the quit signals are never held before the handler is in place";
}

// Whether the process has begun to load Qt: whether its library is mapped.
bool hasMappedQt(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libQt6Core.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_P(ZelmarVekSignalTest, ASignalWhileTheProgramIsStillLoadingEndsInItsOrdinaryQuit) {
    // Loading Qt and everything above it takes tens of milliseconds before any of the program's
    // code runs; a signal then must still wait for the program's handler. The signal is sent the
    // moment Qt's library appears in the process.
    TemporaryFolder folder;
    ZelmarVek program = ZelmarVek::start(folder, "zelmarvek");
    ASSERT_GT(program.child.pid, 0);
    pollfd exited{program.child.exitDescriptor, POLLIN, 0};
    while (!hasMappedQt(program.child.pid) && ::poll(&exited, 1, 0) == 0) {
    }
    ::kill(program.child.pid, GetParam());
    const int status = waitForExit(program.child);
    const std::string log = program.log();

    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_TRUE(exitedWithSuccess(status)) << "status " << status << "\n" << log;
    EXPECT_NE(log.find(std::string("Quitting on ") + (GetParam() == SIGTERM ? "SIGTERM" : "SIGINT")), std::string::npos)
        << log;
}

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
