#include "docktile/service/zelmar_dock_tile_service.h"

#include "docktile/service/dock_tile_worker_end.h"
#include "docktile/shared/dock_tile_access_handshake.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/lossy_utf8.h"
#include "foundation/text/utf.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <linux/close_range.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelmar {

namespace {

constexpr int kWorkerLogDescriptor = 3;
// A pipe's default capacity.
constexpr std::size_t kPipeCapacity = 65536;
// How often the watch looks at a worker's memory.
constexpr int kMemoryWatchMilliseconds = 100;
// The most processor time a worker may use between two looks at it once it nears its soft CPU
// limit: well under the second between that limit and the hard one, so that a look falls between
// them however many threads it runs.
constexpr double kCpuLookSpacingSeconds = 0.4;

struct LaunchFailure {
    std::string description;
};

// Starts the worker with its descriptors 0 to 3 and no other, and the default broken-pipe action:
// a copy of this process (of many threads, so the copy only moves descriptors and runs the
// worker) made by clone, so that it can be the first process of a PID namespace of its own. The
// copy tells why the worker could not run through a pipe that its running closes.
Expected<pid_t, LaunchFailure> spawnWorker(const std::string& executable, const std::string& applicationPath, int input,
                                           int output, int diagnostics, int log, bool ownPidNamespace,
                                           std::uint64_t cpuBound) {
    char* const argv[] = {const_cast<char*>(executable.c_str()), const_cast<char*>(applicationPath.c_str()), nullptr};
    const int sources[] = {input, output, diagnostics, log};
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return unexpected(LaunchFailure{"The worker could not be started: " + std::string(std::strerror(errno))});
    }
    const unsigned long flags = SIGCHLD | (ownPidNamespace ? CLONE_NEWPID : 0);
    const long pid = ::syscall(SYS_clone, flags, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // Only system calls from here on: another thread of the service may hold any lock.
        int moved[std::size(sources)];
        for (std::size_t index = 0; index < std::size(sources); ++index) {
            moved[index] = ::fcntl(sources[index], F_DUPFD_CLOEXEC, kWorkerLogDescriptor + 1);
        }
        bool ready = true;
        for (std::size_t index = 0; index < std::size(sources); ++index) {
            ready = ready && moved[index] >= 0 && ::dup2(moved[index], static_cast<int>(index)) >= 0;
        }
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigset_t none;
        sigemptyset(&none);
        const rlimit cpu{cpuBound, cpuBound + 1};
        ready = ready && ::sigaction(SIGPIPE, &standard, nullptr) == 0 &&
                ::sigaction(SIGXCPU, &standard, nullptr) == 0 && ::setrlimit(RLIMIT_CPU, &cpu) == 0 &&
                ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0 &&
                ::syscall(SYS_close_range, kWorkerLogDescriptor + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
        if (ready) {
            ::execve(executable.c_str(), argv, environ);
        }
        const int error = errno;
        (void)!::write(report[1], &error, sizeof(error));
        ::_exit(127);
    }
    const int cloneError = errno;
    ::close(report[1]);
    UniqueFd reading(report[0]);
    if (pid < 0) {
        return unexpected(LaunchFailure{"The worker could not be started: " + std::string(std::strerror(cloneError))});
    }
    int error = 0;
    ssize_t count = -1;
    do {
        count = ::read(reading.get(), &error, sizeof(error));
    } while (count < 0 && errno == EINTR);
    if (count != 0) {
        int status = 0;
        while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
        }
        return unexpected(LaunchFailure{"The worker could not be started: " +
                                        std::string(std::strerror(count == sizeof(error) ? error : EIO))});
    }
    return static_cast<pid_t>(pid);
}

// The processor time a running process has used so far, in all its threads; none once it cannot be
// read.
std::optional<double> processorSeconds(clockid_t clock) {
    timespec time{};
    if (::clock_gettime(clock, &time) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// The processor time an ended process used, in its own threads and in the kernel for it.
double processorSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How long the watch may wait before it looks at a worker's processor time again, having seen it
// use `used` seconds of its soft limit of `limit`: even with every processor busy for it, the worker
// cannot pass that limit by more than kCpuLookSpacingSeconds before the next look.
int millisecondsBeforeNextCpuLook(double used, std::uint64_t limit) {
    const double processors = std::max(1u, std::thread::hardware_concurrency());
    const double seconds = (static_cast<double>(limit) + kCpuLookSpacingSeconds - used) / processors;
    return std::clamp(static_cast<int>(seconds * 1000), 1, kMemoryWatchMilliseconds);
}

// Copies the worker's log into this process's log, each line marked as the worker's and shown as
// text (control characters escaped), up to the relay's bounds; past them the rest is read and
// dropped, so that the worker never blocks on its log. Ends at the log's end of file, or once the
// worker has ended (`process`, its process descriptor, is readable) and what it wrote is read:
// a process it left could hold the log open for ever.
void relayWorkerLog(UniqueFd log, pid_t pid, int process) {
    std::size_t linesRelayed = 0;
    std::size_t bytesRead = 0;
    bool dropping = false;
    std::string line;
    bool lineWasCut = false;
    const auto relay = [&] {
        if (dropping) {
            return;
        }
        if (linesRelayed == ZelmarDockTileService::kWorkerLogLineCount ||
            bytesRead > ZelmarDockTileService::kWorkerLogByteCount) {
            dropping = true;
            Loggers::dockTile.error("Dock tile worker pid %{public}d logged more than is kept; the rest is dropped",
                                    static_cast<int>(pid));
            return;
        }
        ++linesRelayed;
        std::string text = printableExcerpt(
            decodingUtf8Lossily(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())),
            ZelmarDockTileService::kWorkerLogLineLength);
        if (lineWasCut && !text.ends_with("…")) {
            text += "…";
        }
        Loggers::dockTile.info("Dock tile worker pid %{public}d logged: %{public}s", static_cast<int>(pid), text);
    };
    char buffer[4096];
    bool ended = false;
    std::size_t readAfterTheEnd = 0;
    while (true) {
        if (!ended) {
            pollfd ready[] = {{log.get(), POLLIN, 0}, {process, POLLIN, 0}};
            if (::poll(ready, process >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
                break;
            }
            if (ready[1].revents != 0) {
                ended = true;
                ::fcntl(log.get(), F_SETFL, O_NONBLOCK);
            }
        }
        const ssize_t count = ::read(log.get(), buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN && !ended) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        bytesRead += static_cast<std::size_t>(count);
        // What was in the pipe at the end, and no more.
        readAfterTheEnd += ended ? static_cast<std::size_t>(count) : 0;
        if (readAfterTheEnd > kPipeCapacity) {
            break;
        }
        for (const char c : std::string_view(buffer, static_cast<std::size_t>(count))) {
            if (c == '\n') {
                relay();
                line.clear();
                lineWasCut = false;
            } else if (line.size() < ZelmarDockTileService::kWorkerLogLineLength) {
                line.push_back(c);
            } else {
                lineWasCut = true;
            }
        }
    }
    if (!line.empty()) {
        relay();
    }
}

// The worker's resident memory in bytes, from its statm; nothing once it is unreadable.
std::optional<std::uint64_t> residentMemory(pid_t pid) {
    UniqueFd statm(::open(("/proc/" + std::to_string(pid) + "/statm").c_str(), O_RDONLY | O_CLOEXEC));
    char text[128] = {};
    const ssize_t count = statm.isValid() ? ::read(statm.get(), text, sizeof(text) - 1) : -1;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (count <= 0 || std::sscanf(text, "%llu %llu", &size, &resident) != 2) {
        return std::nullopt;
    }
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

void logClose(UniqueFd& fd) {
    if (const int error = fd.close(); error != 0) {
        Loggers::dockTile.error("Could not close Dock tile pipe: %{public}s", std::string(std::strerror(error)));
    }
}

} // namespace

std::shared_ptr<ZelmarDockTileService> ZelmarDockTileService::create(Configuration configuration) {
    return std::make_shared<ZelmarDockTileService>(std::move(configuration));
}

ZelmarDockTileService::~ZelmarDockTileService() {
    std::lock_guard lock(mutex_);
    terminateWorker();
}

void ZelmarDockTileService::launch(const std::string& applicationPath, const std::string& accessToken, int output,
                                   int diagnostics, std::function<void(bool)> reply) {
    bool launched = false;
    {
        std::lock_guard lock(mutex_);
        launched = launchWorker(applicationPath, accessToken, output, diagnostics);
        if (!launched) {
            terminateWorker();
        }
    }
    if (reply) {
        reply(launched);
    }
}

bool ZelmarDockTileService::launchWorker(const std::string& applicationPath, const std::string& accessToken, int output,
                                         int diagnostics) {
    if (state_.used) {
        Loggers::dockTile.error("Rejected a repeated Dock tile worker launch");
        return false;
    }
    state_.used = true;
    const auto fail = [&](const std::string& description) {
        Loggers::dockTile.error("Could not start Dock tile worker for %{public}s: %{public}s", applicationPath,
                                description);
        return false;
    };
    Expected<void*, DockTileFailure> check = resolveSandboxFunction("sandbox_check", configuration_.sandbox);
    if (!check) {
        return fail(check.error().description);
    }
    if (reinterpret_cast<SandboxCheck>(*check)(::getpid(), nullptr, 0) < 1) {
        return fail("Refusing to render Dock tiles outside a sandbox");
    }
    if (!applicationPath.starts_with("/") || applicationPath.find('\0') != std::string::npos || accessToken.empty() ||
        accessToken.size() > DockTileAccessHandshake::kMaximumTokenLength) {
        return fail("Invalid Dock tile worker launch parameters");
    }
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return fail(std::strerror(errno));
    }
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return fail(std::strerror(errno));
    }
    UniqueFd logReadEnd(ends[0]);
    UniqueFd logWriteEnd(ends[1]);
    Expected<pid_t, LaunchFailure> pid =
        spawnWorker(configuration_.workerExecutable, applicationPath, readEnd.get(), output, diagnostics,
                    logWriteEnd.get(), configuration_.workerHasOwnPidNamespace, configuration_.cpuBound);
    if (!pid) {
        return fail(pid.error().description);
    }
    readEnd.close();
    logWriteEnd.close();
    auto processDescriptor = std::make_shared<UniqueFd>(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));
    Loggers::dockTile.debug("Dock tile worker launched with PID %{public}d", static_cast<int>(*pid));
    state_.process = *pid;
    state_.processDescriptor = processDescriptor;
    state_.input = std::move(writeEnd);
    // The watch holds the process descriptor until the relay has ended.
    watchWorker(*pid, processDescriptor,
                std::thread(relayWorkerLog, std::move(logReadEnd), *pid, processDescriptor->get()));
    const Bytes handshake = DockTileAccessHandshake::encode(accessToken);
    ssize_t written = -1;
    do {
        written = ::write(state_.input.get(), handshake.data(), handshake.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(handshake.size())) {
        return fail(written < 0 ? std::strerror(errno) : "The access handshake was cut short");
    }
    return true;
}

void ZelmarDockTileService::watchWorker(pid_t pid, std::shared_ptr<UniqueFd> processDescriptor, std::thread log) {
    std::thread([weak = weak_from_this(), pid, processDescriptor, log = std::move(log),
                 bound = configuration_.memoryBound, cpuBound = configuration_.cpuBound]() mutable {
        int status = 0;
        rusage usage{};
        bool passedBound = false;
        // Whether the watch saw the worker reach its soft CPU limit: the kernel has sent it SIGXCPU
        // then, and kills it at the hard limit a second of processor time later.
        bool reachedCpuLimit = false;
        clockid_t cpuClock{};
        const bool seesCpuTime = ::clock_getcpuclockid(pid, &cpuClock) == 0;
        while (true) {
            const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
            if (ended == pid || (ended < 0 && errno != EINTR)) {
                break;
            }
            const std::optional<std::uint64_t> resident = residentMemory(pid);
            if (!passedBound && resident && *resident >= bound) {
                passedBound = true;
                if (::syscall(SYS_pidfd_send_signal, processDescriptor->get(), SIGKILL, nullptr, 0) != 0) {
                    ::kill(pid, SIGKILL);
                }
            }
            int wait = kMemoryWatchMilliseconds;
            if (const std::optional<double> used =
                    seesCpuTime && !reachedCpuLimit ? processorSeconds(cpuClock) : std::nullopt) {
                reachedCpuLimit = *used >= static_cast<double>(cpuBound);
                wait = reachedCpuLimit ? wait : millisecondsBeforeNextCpuLook(*used, cpuBound);
            }
            pollfd exited{processDescriptor->get(), POLLIN, 0};
            ::poll(&exited, exited.fd >= 0 ? 1 : 0, wait);
        }
        // Its log is complete before its exit is told.
        log.join();
        Exit exit;
        exit.wasSignalled = WIFSIGNALED(status);
        exit.status = exit.wasSignalled ? WTERMSIG(status) : WEXITSTATUS(status);
        if (passedBound) {
            Loggers::dockTile.error("Ended Dock tile worker pid %{public}d at its memory bound of %{public}d MiB",
                                    static_cast<int>(pid), static_cast<int>(bound >> 20));
        }
        const std::shared_ptr<ZelmarDockTileService> self = weak.lock();
        // A service that is gone killed the worker as it went, unless the worker had ended before.
        const bool terminated = self ? self->didRequestTermination() : true;
        if (endedAtCpuBound(
                {exit.status, exit.wasSignalled, passedBound || terminated, reachedCpuLimit, processorSeconds(usage)},
                cpuBound)) {
            Loggers::dockTile.error("Ended Dock tile worker pid %{public}d at its CPU bound of %{public}d s",
                                    static_cast<int>(pid), static_cast<int>(cpuBound));
        }
        if (self) {
            self->workerEnded(pid, exit);
        }
    }).detach();
}

bool ZelmarDockTileService::didRequestTermination() {
    std::lock_guard lock(mutex_);
    return state_.didRequestTermination;
}

void ZelmarDockTileService::workerEnded(pid_t pid, Exit exit) {
    std::function<void(std::int32_t, bool)> reply;
    bool requested = false;
    {
        std::lock_guard lock(mutex_);
        state_.exit = exit;
        state_.process.reset();
        state_.processDescriptor.reset();
        requested = state_.didRequestTermination && exit.wasSignalled && exit.status == SIGKILL;
        reply = std::move(state_.exitReply);
        state_.exitReply = nullptr;
    }
    if (requested) {
        Loggers::dockTile.debug("Dock tile worker pid %{public}d stopped after an explicit termination request",
                                static_cast<int>(pid));
    } else if (exit.status != 0 || exit.wasSignalled) {
        Loggers::dockTile.error(
            "Dock tile worker pid %{public}d stopped with status %{public}d, signalled %{bool,public}d",
            static_cast<int>(pid), exit.status, exit.wasSignalled);
    }
    if (reply) {
        reply(exit.status, exit.wasSignalled);
    }
}

void ZelmarDockTileService::waitForExit(std::function<void(std::int32_t, bool)> reply) {
    std::optional<Exit> answer;
    {
        std::lock_guard lock(mutex_);
        if (state_.exit) {
            answer = state_.exit;
        } else if (!state_.process || state_.exitReply) {
            Loggers::dockTile.error("Rejected an invalid Dock tile termination subscription");
            answer = Exit{-1, false};
        } else {
            state_.exitReply = std::move(reply);
            return;
        }
    }
    if (reply) {
        reply(answer->status, answer->wasSignalled);
    }
}

void ZelmarDockTileService::stop() {
    terminate();
}

void ZelmarDockTileService::terminate() {
    std::lock_guard lock(mutex_);
    terminateWorker();
}

void ZelmarDockTileService::terminateWorker() {
    state_.used = true;
    if (state_.input.isValid()) {
        logClose(state_.input);
    }
    if (state_.process && !state_.exit) {
        state_.didRequestTermination = true;
        const int pidfd = state_.processDescriptor ? state_.processDescriptor->get() : -1;
        const long sent = pidfd >= 0 ? ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0)
                                     : ::kill(*state_.process, SIGKILL);
        if (sent != 0) {
            state_.didRequestTermination = false;
            if (errno != ESRCH) {
                Loggers::dockTile.error("Could not terminate Dock tile worker %{public}d: %{public}d",
                                        static_cast<int>(*state_.process), errno);
            }
        }
    }
    state_.process.reset();
}

} // namespace zelmar
