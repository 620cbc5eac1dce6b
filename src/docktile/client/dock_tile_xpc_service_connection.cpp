#include "docktile/client/dock_tile_xpc_service_connection.h"

#include "foundation/async/executors/loose_threads.h"
#include "foundation/unique_fd.h"

#include "foundation/plist/property_list.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelmar {

namespace {

namespace fs = std::filesystem;

// The descriptor on which the service finds its end of the connection.
constexpr int kServiceConnectionFd = 3;
// How long a service may take to exit once its connection ended.
constexpr int kServiceExitGraceMilliseconds = 1000;

Error connectionError(std::int64_t code) {
    Error error;
    error.domain = std::string(ErrorDomain::xpc);
    error.code = code;
    error.description = code == XpcConnectionError::interrupted ? "Couldn’t communicate with a helper application."
                                                                : "The connection to the service was invalidated.";
    return error;
}

void reap(pid_t pid) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd exited{pidfd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&exited, 1, kServiceExitGraceMilliseconds);
        } while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        if (ready == 0) {
            ::kill(pid, SIGKILL);
        }
    } else {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

struct DockTileXPCServiceConnection::Shared : std::enable_shared_from_this<Shared> {
    struct PendingReply {
        std::function<void(const DockTileServiceMessage&)> reply;
        std::function<void(const Error&)> errorHandler;
    };

    std::mutex mutex;
    std::function<void()> invalidationHandler;
    std::function<void()> interruptionHandler;
    UniqueFd socket;
    pid_t servicePid = -1;
    bool isActivated = false;
    bool isInvalidated = false;
    bool hasEnded = false;
    std::uint64_t nextRequestID = 1;
    std::map<std::uint64_t, PendingReply> pending;

    // Sends `message`, awaiting `reply` when given; a failure goes to `errorHandler` at once.
    void send(const DockTileServiceMessage& request, std::span<const int> descriptors,
              std::function<void(const DockTileServiceMessage&)> reply,
              std::function<void(const Error&)> errorHandler) {
        DockTileServiceMessage message = request;
        std::optional<Error> failure;
        {
            std::lock_guard lock(mutex);
            if (isInvalidated || hasEnded || !socket.isValid()) {
                failure =
                    connectionError(isInvalidated ? XpcConnectionError::invalid : XpcConnectionError::interrupted);
            } else {
                message.requestID = nextRequestID++;
                if (reply) {
                    pending[message.requestID] = PendingReply{std::move(reply), errorHandler};
                }
                if (Expected<void, int> sent = sendServiceMessage(socket.get(), message, descriptors); !sent) {
                    pending.erase(message.requestID);
                    failure = Error::posix(sent.error());
                }
            }
        }
        if (failure && errorHandler) {
            errorHandler(*failure);
        }
    }

    // The connection's queue: replies until the end, then the handlers and the reaping.
    void readReplies(int fd) {
        bool malformed = false;
        while (true) {
            Expected<std::optional<ReceivedServiceMessage>, int> received = receiveServiceMessage(fd);
            if (!received || !*received) {
                break;
            }
            if (!(*received)->message) {
                malformed = true;
                break;
            }
            const DockTileServiceMessage& message = *(*received)->message;
            std::function<void(const DockTileServiceMessage&)> reply;
            {
                std::lock_guard lock(mutex);
                if (const auto found = pending.find(message.requestID); found != pending.end()) {
                    reply = std::move(found->second.reply);
                    pending.erase(found);
                }
            }
            if (reply) {
                reply(message);
            }
        }
        end(malformed);
    }

    void end(bool malformed) {
        std::map<std::uint64_t, PendingReply> unanswered;
        std::function<void()> handler;
        pid_t pid = -1;
        bool invalid = false;
        {
            std::lock_guard lock(mutex);
            if (hasEnded) {
                return;
            }
            hasEnded = true;
            invalid = isInvalidated || malformed;
            isInvalidated = invalid;
            unanswered.swap(pending);
            handler = invalid ? invalidationHandler : interruptionHandler;
            pid = std::exchange(servicePid, -1);
            socket.close();
        }
        const Error error = connectionError(invalid ? XpcConnectionError::invalid : XpcConnectionError::interrupted);
        for (auto& [id, reply] : unanswered) {
            if (reply.errorHandler) {
                reply.errorHandler(error);
            }
        }
        if (handler) {
            handler();
        }
        if (pid > 0) {
            reap(pid);
        }
    }
};

namespace {

class SocketServiceProxy final : public ZelmarDockTileServiceProtocol {
public:
    SocketServiceProxy(std::shared_ptr<DockTileXPCServiceConnection::Shared> shared,
                       std::function<void(const Error&)> errorHandler)
        : shared_(std::move(shared)), errorHandler_(std::move(errorHandler)) {}

    void launch(const std::string& applicationPath, const std::string& accessToken, int output, int diagnostics,
                std::function<void(bool)> reply) override {
        DockTileServiceMessage message;
        message.kind = DockTileServiceMessage::Kind::launch;
        message.applicationPath = applicationPath;
        message.accessToken = accessToken;
        const int descriptors[] = {output, diagnostics};
        shared_->send(
            message, descriptors,
            [reply = std::move(reply)](const DockTileServiceMessage& answer) {
                reply(answer.kind == DockTileServiceMessage::Kind::launchReply && answer.accepted);
            },
            errorHandler_);
    }

    void waitForExit(std::function<void(std::int32_t, bool)> reply) override {
        DockTileServiceMessage message;
        message.kind = DockTileServiceMessage::Kind::waitForExit;
        shared_->send(
            message, {},
            [reply = std::move(reply)](const DockTileServiceMessage& answer) {
                if (answer.kind == DockTileServiceMessage::Kind::exitReply) {
                    reply(answer.status, answer.wasSignalled);
                } else {
                    reply(-1, false);
                }
            },
            errorHandler_);
    }

    void stop() override {
        DockTileServiceMessage message;
        message.kind = DockTileServiceMessage::Kind::stop;
        shared_->send(message, {}, nullptr, errorHandler_);
    }

private:
    std::shared_ptr<DockTileXPCServiceConnection::Shared> shared_;
    std::function<void(const Error&)> errorHandler_;
};

} // namespace

DockTileXPCServiceConnection::DockTileXPCServiceConnection(std::string serviceName, fs::path servicesFolder)
    : serviceName_(std::move(serviceName)), servicesFolder_(std::move(servicesFolder)),
      shared_(std::make_shared<Shared>()) {}

DockTileXPCServiceConnection::~DockTileXPCServiceConnection() {
    invalidate();
}

void DockTileXPCServiceConnection::setInvalidationHandler(std::function<void()> handler) {
    std::lock_guard lock(shared_->mutex);
    shared_->invalidationHandler = std::move(handler);
}

void DockTileXPCServiceConnection::setInterruptionHandler(std::function<void()> handler) {
    std::lock_guard lock(shared_->mutex);
    shared_->interruptionHandler = std::move(handler);
}

std::optional<fs::path> DockTileXPCServiceConnection::serviceExecutable(const std::string& serviceName,
                                                                        const fs::path& servicesFolder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(servicesFolder, error)) {
        if (entry.path().extension() != ".xpc") {
            continue;
        }
        Expected<PlistValue, Error> info = readPlistFile(entry.path() / "Contents" / "Info.plist");
        if (!info || !info->isDictionary()) {
            continue;
        }
        const PlistValue* identifier = info->find("CFBundleIdentifier");
        const PlistValue* executable = info->find("CFBundleExecutable");
        if (identifier && identifier->asString() && *identifier->asString() == serviceName && executable &&
            executable->asString() && executable->asString()->find('/') == std::string::npos) {
            return entry.path() / "Contents" / "MacOS" / *executable->asString();
        }
    }
    return std::nullopt;
}

void DockTileXPCServiceConnection::activate() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->isActivated || shared_->isInvalidated) {
            return;
        }
        shared_->isActivated = true;
    }
    const std::optional<fs::path> executable = serviceExecutable(serviceName_, servicesFolder_);
    int ends[2] = {-1, -1};
    pid_t pid = -1;
    bool started = false;
    if (executable && ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], kServiceConnectionFd);
        const std::string program = executable->string();
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }
    std::shared_ptr<Shared> shared = shared_;
    if (!started) {
        if (ends[0] >= 0) {
            ::close(ends[0]);
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->isInvalidated = true;
        }
        startLooseThread([shared] { shared->end(false); });
        return;
    }
    int readEnd = -1;
    {
        std::lock_guard lock(shared->mutex);
        shared->socket = UniqueFd(ends[0]);
        shared->servicePid = pid;
        readEnd = ::dup(ends[0]);
    }
    startLooseThread([shared, readEnd] {
        UniqueFd reader(readEnd);
        shared->readReplies(reader.get());
    });
}

std::shared_ptr<ZelmarDockTileServiceProtocol>
DockTileXPCServiceConnection::remoteProxy(std::function<void(const Error&)> errorHandler) {
    return std::make_shared<SocketServiceProxy>(shared_, std::move(errorHandler));
}

void DockTileXPCServiceConnection::invalidate() {
    std::shared_ptr<Shared> shared = shared_;
    std::lock_guard lock(shared->mutex);
    if (shared->isInvalidated) {
        return;
    }
    shared->isInvalidated = true;
    if (!shared->isActivated) {
        // Nothing reads replies yet: the end is reported from a thread of its own.
        startLooseThread([shared] { shared->end(false); });
    } else if (shared->socket.isValid()) {
        ::shutdown(shared->socket.get(), SHUT_RDWR);
    }
}

} // namespace zelmar
