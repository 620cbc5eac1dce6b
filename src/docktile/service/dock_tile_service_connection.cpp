/*
 * Checks who is at the other end of a socket, then turns the messages read from it into calls on
 * one service object. The check goes from the socket's credentials to the peer's executable, then
 * to the code around it and its signature. The message loop reads one packet at a time, while an
 * exit reply may be sent later from the service's own thread. Leaving the loop terminates the
 * worker.
 */
#include "docktile/service/dock_tile_service_connection.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelmar {

namespace {

namespace fs = std::filesystem;

#ifndef SO_PEERPIDFD
constexpr int SO_PEERPIDFD = 77;
#endif

void send(int socket, const DockTileServiceMessage& message) {
    // EPIPE means the client has already gone, so it isn't logged. Other failures are logged and
    // not passed on to the caller.
    if (Expected<void, int> sent = sendServiceMessage(socket, message); !sent && sent.error() != EPIPE) {
        Loggers::dockTile.error("Could not answer the Dock tile client: %{public}d", sent.error());
    }
}

} // namespace

std::string codePathOfExecutable(const std::string& executable) {
    const fs::path path(executable);
    const fs::path macOS = path.parent_path();
    const fs::path contents = macOS.parent_path();
    std::error_code status;
    // For /opt/A.app/Contents/MacOS/a, the two parents are named MacOS and Contents, so the result
    // is /opt/A.app if Contents/Info.plist is a regular file. With the error code passed in, a
    // failed lookup doesn't throw and yields the executable's own path.
    if (macOS.filename() == "MacOS" && contents.filename() == "Contents" &&
        fs::is_regular_file(contents / "Info.plist", status)) {
        return contents.parent_path().string();
    }
    return executable;
}

Expected<void, std::string> verifyDockTileClient(int socket, const platform::CodeSigning& codeSigning,
                                                 const std::string& requirement) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) {
        return unexpected("the peer's credentials are unavailable: " + std::to_string(errno));
    }
    if (peer.uid != ::geteuid()) {
        return unexpected("the peer runs as user " + std::to_string(peer.uid));
    }
    // The peer's process descriptor pins the process, so that its executable is read from the
    // process the socket was made with and not from one that took over its number.
    int pidfd = -1;
    // The previous getsockopt call wrote to `size`, so it is set again for the smaller result.
    size = sizeof(pidfd);
    const bool pinned = ::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0 && pidfd >= 0;
    // Owns the descriptor, so each return below closes it.
    UniqueFd peerProcess(pinned ? pidfd : -1);
    std::error_code status;
    const fs::path executable = fs::read_symlink("/proc/" + std::to_string(peer.pid) + "/exe", status);
    if (status) {
        return unexpected("the peer's executable is unknown: " + status.message());
    }
    // Signal 0 delivers nothing and only tests that the process still exists. It must come after
    // the link is read: a process still present now held its number throughout, so the path read
    // was its own.
    if (pinned && ::syscall(SYS_pidfd_send_signal, peerProcess.get(), 0, nullptr, 0) != 0) {
        return unexpected("the peer ended during its check");
    }
    const std::string codePath = codePathOfExecutable(executable.string());
    const platform::StaticCodeCreation code = codeSigning.createStaticCode(codePath, 0);
    if (code.status != 0 || !code.code) {
        return unexpected("no code at " + codePath + ": " + std::to_string(code.status));
    }
    if (const platform::CodeSigningStatus valid = codeSigning.checkValidity(*code.code, 0, requirement); valid != 0) {
        return unexpected(codePath + " does not satisfy the client requirement: " + std::to_string(valid));
    }
    return {};
}

void serveDockTileConnection(int socket, const std::shared_ptr<ZelmarDockTileService>& service) {
    while (true) {
        Expected<std::optional<ReceivedServiceMessage>, int> received = receiveServiceMessage(socket);
        // A receive error and an empty result both end the loop, and so the worker.
        if (!received || !*received) {
            break;
        }
        ReceivedServiceMessage& packet = **received;
        if (!packet.message) {
            Loggers::dockTile.error("Invalidating a Dock tile connection that sent a malformed message");
            break;
        }
        const DockTileServiceMessage request = *packet.message;
        switch (request.kind) {
        case DockTileServiceMessage::Kind::launch: {
            // The reply carries the request's ID, so that the client can match it to its launch.
            const auto reply = [socket, id = request.requestID](bool accepted) {
                DockTileServiceMessage answer;
                answer.kind = DockTileServiceMessage::Kind::launchReply;
                answer.requestID = id;
                answer.accepted = accepted;
                send(socket, answer);
            };
            if (packet.descriptors.size() != 2) {
                Loggers::dockTile.error("Could not start Dock tile worker for %{public}s: %{public}s",
                                        request.applicationPath,
                                        std::string("Invalid Dock tile worker launch parameters"));
                // Terminating also marks the service as used, so a later launch on this connection
                // is refused even if it is well formed.
                service->terminate();
                reply(false);
                break;
            }
            // The descriptors are only lent: the worker gets duplicates, and the packet still owns
            // these until the loop below closes them.
            service->launch(request.applicationPath, request.accessToken, packet.descriptors[0].get(),
                            packet.descriptors[1].get(), reply);
            break;
        }
        case DockTileServiceMessage::Kind::waitForExit:
            // While a worker runs, this is stored and called from the watch's thread once it ends.
            // After a recorded exit it is called at once. With no worker, or with another
            // subscription pending, it gets status -1, not signalled.
            service->waitForExit([socket, id = request.requestID](std::int32_t status, bool wasSignalled) {
                DockTileServiceMessage answer;
                answer.kind = DockTileServiceMessage::Kind::exitReply;
                answer.requestID = id;
                answer.status = status;
                answer.wasSignalled = wasSignalled;
                send(socket, answer);
            });
            break;
        case DockTileServiceMessage::Kind::stop:
            // The loop goes on after a stop, so a pending exit reply can still reach the client.
            service->stop();
            break;
        default:
            Loggers::dockTile.error("Invalidating a Dock tile connection that sent a malformed message");
            service->terminate();
            return;
        }
        // The service's copies of the client's descriptors close here, after the launch attempt.
        for (UniqueFd& descriptor : packet.descriptors) {
            if (const int error = descriptor.close(); error != 0) {
                Loggers::dockTile.error("Could not close Dock tile pipe: %{public}s",
                                        std::string(std::strerror(error)));
            }
        }
    }
    service->terminate();
}

} // namespace zelmar
