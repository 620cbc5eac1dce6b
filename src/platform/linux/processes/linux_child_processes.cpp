#include "platform/linux/processes/linux_child_processes.h"

#include "foundation/async/executors/loose_threads.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelmar::platform {

namespace {

class LinuxChildProcess final : public ChildProcess, public std::enable_shared_from_this<LinuxChildProcess> {
public:
    LinuxChildProcess(pid_t pid, int pidfd, int output, int wakeRead, int wakeWrite)
        : pid_(pid), pidfd_(pidfd), output_(output), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}

    ~LinuxChildProcess() override {
        ::close(pidfd_);
        if (output_ >= 0) {
            ::close(output_);
        }
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }

    void startWatching() {
        // The watcher keeps the child alive while the child runs; afterwards only what the owner
        // holds keeps it. Joined once it ends, at the latest before the program exits.
        startLooseThread([self = shared_from_this()]() mutable { watch(std::move(self)); });
    }

    Pid processIdentifier() const override { return pid_; }
    std::optional<Pid> processGroup() const override {
        const pid_t group = ::getpgid(pid_);
        return isRunning() && group >= 0 ? std::optional<Pid>(group) : std::nullopt;
    }
    bool isRunning() const override { return !ended_.load(); }
    void terminate() override { signalProcess(SIGTERM); }
    int signalProcess(int signal) override {
        if (ended_.load()) {
            return ESRCH;
        }
        return ::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0) == 0 ? 0 : errno;
    }
    int signalGroup(Pid group, int signal) override { return group > 0 && ::kill(-group, signal) != 0 ? errno : 0; }

    void setReadabilityHandler(std::function<void()> onReadable) override {
        std::lock_guard lock(handlerMutex_);
        onReadable_ = std::move(onReadable);
        wake();
    }
    void setTerminationHandler(std::function<void(std::int32_t)> onTermination) override {
        std::lock_guard lock(handlerMutex_);
        onTermination_ = std::move(onTermination);
        wake();
    }
    Expected<std::size_t, int> readOutput(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(outputMutex_);
        if (output_ < 0) {
            return unexpected(EBADF);
        }
        const ssize_t count = ::read(output_, buffer.data(), buffer.size());
        if (count < 0) {
            return unexpected(errno);
        }
        return static_cast<std::size_t>(count);
    }
    int closeOutput() override {
        std::lock_guard lock(outputMutex_);
        if (output_ < 0) {
            return 0;
        }
        const int result = ::close(std::exchange(output_, -1));
        wake();
        return result == 0 ? 0 : errno;
    }

private:
    void wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    }

    static void watch(std::shared_ptr<LinuxChildProcess> self) {
        bool reaped = false;
        while (true) {
            int output = -1;
            bool wantsOutput = false;
            bool wantsEnd = false;
            {
                std::lock_guard lock(self->outputMutex_);
                output = self->output_;
            }
            {
                std::lock_guard lock(self->handlerMutex_);
                wantsOutput = self->onReadable_ != nullptr && output >= 0;
                wantsEnd = self->onTermination_ != nullptr;
            }
            if (reaped && !wantsOutput) {
                return;
            }
            pollfd fds[3] = {{self->wakeRead_, POLLIN, 0},
                             {reaped ? -1 : self->pidfd_, POLLIN, 0},
                             {wantsOutput ? output : -1, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[0].revents != 0) {
                char drained[64];
                while (::read(self->wakeRead_, drained, sizeof drained) > 0) {
                }
            }
            if (fds[2].revents != 0) {
                std::function<void()> handler;
                {
                    std::lock_guard lock(self->handlerMutex_);
                    handler = self->onReadable_;
                }
                if (handler) {
                    handler();
                }
            }
            if (!reaped && fds[1].revents != 0) {
                int status = 0;
                while (::waitpid(self->pid_, &status, 0) < 0 && errno == EINTR) {
                }
                reaped = true;
                self->ended_.store(true);
                const std::int32_t termination = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
                std::function<void(std::int32_t)> handler;
                {
                    std::lock_guard lock(self->handlerMutex_);
                    handler = std::move(self->onTermination_);
                }
                if (handler) {
                    handler(termination);
                }
            }
            (void)wantsEnd;
        }
    }

    const pid_t pid_;
    const int pidfd_;
    std::mutex outputMutex_;
    int output_;
    const int wakeRead_;
    const int wakeWrite_;
    std::atomic<bool> ended_{false};
    std::mutex handlerMutex_;
    std::function<void()> onReadable_;
    std::function<void(std::int32_t)> onTermination_;
};

} // namespace

Expected<std::shared_ptr<ChildProcess>, Error> LinuxChildProcesses::launch(const ChildProcessLaunch& request) {
    int output[2] = {-1, -1};
    int wake[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return unexpected(Error::posix(errno));
    }
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(output[0]);
        ::close(output[1]);
        return unexpected(Error::posix(error));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (request.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.executable.c_str()));
    for (const std::string& argument : request.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, request.executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    const int pidfd = spawned == 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (spawned != 0 || pidfd < 0) {
        const int error = spawned != 0 ? spawned : errno;
        if (spawned == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(output[0]);
        ::close(wake[0]);
        ::close(wake[1]);
        return unexpected(Error::posix(error, "", request.executable));
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    auto child = std::make_shared<LinuxChildProcess>(pid, pidfd, output[0], wake[0], wake[1]);
    child->startWatching();
    return std::shared_ptr<ChildProcess>(child);
}

} // namespace zelmar::platform
