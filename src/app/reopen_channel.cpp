/*
 * Passes a reopen request between processes over an abstract Unix datagram socket. Both sides
 * derive the same address from the user ID and a hash of the folder's path; listen binds it, and
 * send puts one datagram on it. On the listening side the notifier starts read, which empties the
 * queue, checks each sender and text, and posts at most one onReopen call for the whole batch.
 */
#include "app/reopen_channel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelmar::app {

namespace {

constexpr std::string_view kReopen = "reopen";

sockaddr_un channelAddress(const std::filesystem::path& settingsFolder, socklen_t& length) {
    const std::string name = ReopenChannel::name(settingsFolder);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // The length must be exact, since every byte it covers is part of an abstract name and
    // trailing zeros would make another address. A name of 38 characters gives 2 + 1 + 38 = 41.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

} // namespace

std::string ReopenChannel::name(const std::filesystem::path& settingsFolder) {
    // FNV-1a.
    std::uint64_t digest = 14695981039346656037ULL;
    // The path is hashed as it is spelled, so both processes must pass the same text; a trailing
    // slash alone leads to another channel.
    for (const char character : settingsFolder.string()) {
        digest = (digest ^ static_cast<unsigned char>(character)) * 1099511628211ULL;
    }
    return fmt::format("zelmarvek-reopen-{}-{:016x}", ::getuid(), digest);
}

std::unique_ptr<ReopenChannel> ReopenChannel::listen(const std::filesystem::path& settingsFolder,
                                                     std::function<void()> onReopen) {
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return nullptr;
    }
    socklen_t length = 0;
    const sockaddr_un address = channelAddress(settingsFolder, length);
    // The sender's credentials come with every datagram, so one of another user can be told.
    const int passCredentials = 1;
    // Credentials are switched on before the bind makes the socket reachable, so no datagram can
    // be queued without them. The bind fails while another socket holds the name, which is how a
    // second listener gets null.
    if (::setsockopt(socket, SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0 ||
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<ReopenChannel>(new ReopenChannel(socket, std::move(onReopen)));
}

bool ReopenChannel::send(const std::filesystem::path& settingsFolder) {
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    socklen_t length = 0;
    const sockaddr_un address = channelAddress(settingsFolder, length);
    const ssize_t sent = ::sendto(socket, kReopen.data(), kReopen.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(socket);
    // With no listener sendto returns -1, which differs from the 6 bytes of the text. True means
    // the datagram was queued, not that the other program has acted on it.
    return sent == static_cast<ssize_t>(kReopen.size());
}

ReopenChannel::ReopenChannel(int socket, std::function<void()> onReopen)
    : socket_(socket), onReopen_(std::move(onReopen)),
      notifier_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { read(); });
}

ReopenChannel::~ReopenChannel() {
    // The notifier goes first, so that it never watches a closed descriptor.
    notifier_.reset();
    ::close(socket_);
}

void ReopenChannel::read() {
    bool reopens = false;
    // The socket is non-blocking, so recvmsg fails once the queue is empty and ends the loop
    // instead of stalling the main thread.
    for (;;) {
        std::array<char, 64> payload{};
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control{};
        iovec vector{payload.data(), payload.size()};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t received = ::recvmsg(socket_, &message, MSG_CMSG_CLOEXEC);
        if (received < 0) {
            break;
        }
        // Stays false unless a credentials record with this user's ID is found, so a datagram
        // without one is dropped.
        bool fromThisUser = false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
                header->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred credentials{};
                std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
                fromThisUser = credentials.uid == ::getuid();
            }
        }
        // A datagram longer than the 64 bytes of payload, or control data that did not fit, sets a
        // truncation flag and is not accepted.
        const bool whole = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
        reopens = reopens || (fromThisUser && whole &&
                              std::string_view(payload.data(), static_cast<std::size_t>(received)) == kReopen);
    }
    if (reopens) {
        // A reopen may open a menu, whose tracking runs a loop of its own: not inside this notice.
        QTimer::singleShot(0, context_.get(), [this] { onReopen_(); });
    }
}

} // namespace zelmar::app
