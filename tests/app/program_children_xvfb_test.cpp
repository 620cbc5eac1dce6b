// ZelmarVek on a real X server where no D-Bus session bus runs, traced from its start: every
// process it or its descendants start is listed with the program it ran. Where no bus runs and an
// X display is set, the D-Bus library would start a bus of its own (dbus-launch, which leaves a
// dbus-daemon behind) on the first connection; the program must start no process that is not one
// of its own programs. Skipped without an X server; ctest runs it under xvfb-run.

#include "support/app/program_process.h"
#include "support/file_text.h"
#include "support/temporary_folder.h"

#include "platform/system/system_info.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelmar::app {
namespace {

using test_support::fileText;
using test_support::TemporaryFolder;

const std::filesystem::path kBundle = zelmar::test_paths::bundleDir();

// A process the traced program or one of its descendants started, and the program it ran last
// (empty when it ran none: a fork that ended, or failed to start anything).
struct StartedProcess {
    pid_t pid = 0;
    std::string program;
};

// Whether `pid` leads a thread group: a process, not a thread.
bool isProcess(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Tgid:")) {
            return std::stoi(line.substr(5)) == pid;
        }
    }
    return false;
}

std::string executableOf(pid_t pid) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : program.string();
}

// A program started under ptrace, every thread and descendant followed (new ones are traced as
// they start), on a thread of its own: the tracer must be the thread that started it.
class TracedProgram {
public:
    TracedProgram(std::filesystem::path program, std::vector<std::string> environment, std::filesystem::path errorLog)
        : tracer_([this, program = std::move(program), environment = std::move(environment),
                   errorLog = std::move(errorLog)] { trace(program, environment, errorLog); }) {}
    ~TracedProgram() {
        killAll();
        tracer_.join();
    }

    // The program's pid once it runs; 0 when it could not be started.
    pid_t pid() const {
        std::unique_lock lock(mutex_);
        startedOrFailed_.wait(lock, [this] { return attempted_; });
        return pid_;
    }
    std::vector<StartedProcess> started() const {
        std::lock_guard lock(mutex_);
        std::vector<StartedProcess> list;
        for (const auto& [pid, program] : started_) {
            list.push_back({pid, program});
        }
        return list;
    }
    // Ends the program and whatever it started that still runs.
    void killAll() {
        std::lock_guard lock(mutex_);
        for (const pid_t pid : running_) {
            ::kill(pid, SIGKILL);
        }
        ended_ = true;
    }

private:
    void trace(const std::filesystem::path& program, const std::vector<std::string>& environment,
               const std::filesystem::path& errorLog) {
        std::vector<std::string> entries = environment;
        std::vector<char*> envp;
        for (std::string& entry : entries) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string path = program.string();
        std::array<char*, 2> argv = {path.data(), nullptr};
        const int log = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = ::fork();
        if (child == 0) {
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::dup2(log, STDERR_FILENO);
            ::execve(path.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(log);
        int status = 0;
        // The first stop is at the program's start.
        if (child < 0 || ::waitpid(child, &status, __WALL) != child || !WIFSTOPPED(status)) {
            std::lock_guard lock(mutex_);
            attempted_ = true;
            startedOrFailed_.notify_all();
            return;
        }
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
                 PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
                     PTRACE_O_EXITKILL);
        {
            std::lock_guard lock(mutex_);
            pid_ = child;
            attempted_ = true;
            running_.insert(child);
            if (ended_) {
                ::kill(child, SIGKILL);
            }
        }
        startedOrFailed_.notify_all();
        ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
        // Threads and processes traced since their first stop.
        std::set<pid_t> resumed{child};
        for (;;) {
            const pid_t task = ::waitpid(-1, &status, __WALL);
            if (task < 0) {
                return;
            }
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                std::lock_guard lock(mutex_);
                running_.erase(task);
                continue;
            }
            if (!WIFSTOPPED(status)) {
                continue;
            }
            const int signal = WSTOPSIG(status);
            const int event = status >> 16;
            if (signal == SIGTRAP && event != 0) {
                if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK || event == PTRACE_EVENT_CLONE) {
                    unsigned long born = 0;
                    ::ptrace(PTRACE_GETEVENTMSG, task, nullptr, &born);
                    const auto newTask = static_cast<pid_t>(born);
                    if (event != PTRACE_EVENT_CLONE || isProcess(newTask)) {
                        std::lock_guard lock(mutex_);
                        started_.emplace(newTask, std::string());
                        running_.insert(newTask);
                        if (ended_) {
                            ::kill(newTask, SIGKILL);
                        }
                    }
                } else if (event == PTRACE_EVENT_EXEC) {
                    std::lock_guard lock(mutex_);
                    if (const auto found = started_.find(task); found != started_.end()) {
                        found->second = executableOf(task);
                    }
                }
                ::ptrace(PTRACE_CONT, task, nullptr, nullptr);
            } else if (signal == SIGSTOP && resumed.insert(task).second) {
                // A new thread's or process's first stop, which only the tracer sees.
                ::ptrace(PTRACE_CONT, task, nullptr, nullptr);
            } else {
                // A signal for the program: it is handed on.
                ::ptrace(PTRACE_CONT, task, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
            }
        }
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable startedOrFailed_;
    bool attempted_ = false;
    pid_t pid_ = 0;
    std::map<pid_t, std::string> started_;
    std::set<pid_t> running_;
    bool ended_ = false;
    std::thread tracer_;
};

// Waits for `file` to hold `line`, or for `program` to end first.
bool waitForLine(const std::filesystem::path& file, const std::string& line, const TracedProgram& program) {
    return test_support::waitForChange(
        file.parent_path(), [&] { return test_support::fileHoldsLine(file, line); }, -1,
        [&] { return program.pid() == 0 || ::kill(program.pid(), 0) != 0; });
}

TEST(ProgramChildrenXvfbTest, WithoutASessionBusTheProgramStartsNoProcessButItsOwn) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
    }
    TemporaryFolder folder;
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path ready = folder / "ready";
    std::vector<std::string> environment = {
        "QT_QPA_PLATFORM=xcb", "ZELMAR_READY_FILE=" + ready.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
        "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_CACHE_HOME=" + (folder / "cache").string()};
    // The program runs as the user runs it, with no bus named, on a runtime folder that holds none.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const auto named = [&](std::string_view name) {
            return variable.starts_with(name) && variable.size() > name.size() && variable[name.size()] == '=';
        };
        if (!named(platform::kTestHostEnvironmentVariable) && !named("DBUS_SESSION_BUS_ADDRESS") &&
            !named("QT_QPA_PLATFORM") && !named("ZELMAR_READY_FILE") && !named("XDG_RUNTIME_DIR") &&
            !named("XDG_CONFIG_HOME") && !named("XDG_CACHE_HOME")) {
            environment.emplace_back(variable);
        }
    }
    TracedProgram program(kBundle / "Contents/MacOS/ZelmarVek", environment, folder / "stderr.txt");

    // By the first palette on screen the windows, the status item and their platform services
    // have looked for the bus.
    const bool shown = waitForLine(ready, "palette", program);
    program.killAll();
    ASSERT_TRUE(shown) << fileText(folder / "stderr.txt");
    const std::string ownPrograms = std::filesystem::weakly_canonical(kBundle).string() + "/";
    for (const StartedProcess& started : program.started()) {
        EXPECT_TRUE(started.program.starts_with(ownPrograms))
            << "process " << started.pid << " ran "
            << (started.program.empty() ? std::string("no program") : started.program);
    }
}

} // namespace
} // namespace zelmar::app
