#pragma once

// The programs as built, started as the user starts them: a child process with its own
// environment, its exit watched through a process descriptor, and ZelmarVek with its folders in a
// temporary folder and the ready file it writes as it reaches each stage of its start.

#include "support/file_text.h"
#include "support/temporary_folder.h"

#include "platform/system/system_info.h"
#include "support/test_paths.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelmar::test_support {

inline const std::filesystem::path kBundle = zelmar::test_paths::bundleDir();

inline constexpr int kWaitMilliseconds = 60'000;

// A started program: its pid and a descriptor that becomes readable when it exits.
struct Child {
    pid_t pid = -1;
    int exitDescriptor = -1;
};

inline Child spawn(const std::filesystem::path& program, const std::vector<std::string>& extraEnvironment,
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
inline int waitForExit(Child& child) {
    pollfd exited{child.exitDescriptor, POLLIN, 0};
    if (::poll(&exited, 1, kWaitMilliseconds) != 1) {
        ::kill(child.pid, SIGKILL);
    }
    int status = -1;
    ::waitpid(child.pid, &status, 0);
    ::close(child.exitDescriptor);
    return status;
}

// Waits until `holds` answers true, asking again whenever a file in `folder` is written or moved in;
// false when the process whose exit descriptor `exit` is (none: -1) ends or `ended` answers true
// first, or when nothing changes there within kWaitMilliseconds.
inline bool waitForChange(
    const std::filesystem::path& folder, const std::function<bool()>& holds, int exit,
    const std::function<bool()>& ended = [] { return false; }) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE);
    bool found = holds();
    while (!found && !ended()) {
        std::array<pollfd, 2> events{pollfd{watch, POLLIN, 0}, pollfd{exit, POLLIN, 0}};
        if (::poll(events.data(), events.size(), kWaitMilliseconds) <= 0 || (events[1].revents & POLLIN) != 0) {
            break;
        }
        std::array<char, 4096> buffer{};
        [[maybe_unused]] auto drained = ::read(watch, buffer.data(), buffer.size());
        found = holds();
    }
    ::close(watch);
    return found;
}

// Whether `file` holds `line` as one of its lines.
inline bool fileHoldsLine(const std::filesystem::path& file, const std::string& line) {
    std::ifstream stream(file);
    for (std::string read; std::getline(stream, read);) {
        if (read == line) {
            return true;
        }
    }
    return false;
}

// Waits for `file` to appear in its folder, or for the child to exit first.
inline bool waitForFile(const std::filesystem::path& file, const Child& child) {
    return waitForChange(
        file.parent_path(), [&] { return std::filesystem::exists(file); }, child.exitDescriptor);
}

// One ZelmarVek started with its folders in `folder`: the settings in `config`, the cache in
// `cache`, its ready file and standard error named after `name`; offscreen unless `environment`
// says otherwise.
struct ZelmarVek {
    Child child;
    std::filesystem::path ready;
    std::filesystem::path errorLog;

    static ZelmarVek start(const TemporaryFolder& folder, const std::string& name, const std::string& config = "config",
                           const std::string& cache = "cache",
                           std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen"}) {
        ZelmarVek program{{}, folder / (name + ".ready"), folder / (name + ".stderr.txt")};
        environment.push_back("ZELMAR_READY_FILE=" + program.ready.string());
        environment.push_back("XDG_CONFIG_HOME=" + (folder / config).string());
        environment.push_back("XDG_CACHE_HOME=" + (folder / cache).string());
        program.child = spawn(kBundle / "Contents/MacOS/ZelmarVek", environment, program.errorLog);
        return program;
    }
    bool waitUntilReady() const { return waitForFile(ready, child); }
    // Waits until the ready file holds `line`; false when the program exits first or nothing comes
    // within kWaitMilliseconds.
    bool waitForLine(const std::string& line) const {
        return waitForChange(
            ready.parent_path(), [&] { return fileHoldsLine(ready, line); }, child.exitDescriptor);
    }
    std::string log() const { return fileText(errorLog); }
};

inline bool exitedWithSuccess(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zelmar::test_support
