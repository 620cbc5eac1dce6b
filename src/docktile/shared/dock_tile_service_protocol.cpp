#include "docktile/shared/dock_tile_service_protocol.h"

#include "foundation/logging/loggers.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

namespace zelmar {

namespace {

constexpr std::size_t kMaximumDescriptors = 2;
constexpr std::size_t kMaximumText = 4096 * 2;

void appendInteger(Bytes& bytes, std::uint64_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendText(Bytes& bytes, const std::string& text) {
    appendInteger(bytes, text.size(), 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

class PacketReader {
public:
    explicit PacketReader(std::span<const std::uint8_t> packet) : packet_(packet) {}

    std::optional<std::uint64_t> integer(int size) {
        if (packet_.size() - offset_ < static_cast<std::size_t>(size)) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (int index = 0; index < size; ++index) {
            value = (value << 8) | packet_[offset_++];
        }
        return value;
    }
    std::optional<std::string> text() {
        const std::optional<std::uint64_t> size = integer(4);
        if (!size || *size > kMaximumText || packet_.size() - offset_ < *size) {
            return std::nullopt;
        }
        std::string value(reinterpret_cast<const char*>(packet_.data() + offset_), static_cast<std::size_t>(*size));
        offset_ += static_cast<std::size_t>(*size);
        return value;
    }
    bool isAtEnd() const { return offset_ == packet_.size(); }

private:
    std::span<const std::uint8_t> packet_;
    std::size_t offset_ = 0;
};

} // namespace

std::string dockTileServiceName(const std::optional<std::string>& mainBundleIdentifier) {
    if (!mainBundleIdentifier || mainBundleIdentifier->empty()) {
        Loggers::dockTile.fault("Cannot identify the Dock tile service without a client bundle identifier");
        std::abort();
    }
    return *mainBundleIdentifier + ".ZelmarDockTileService";
}

Bytes DockTileServiceMessage::encode() const {
    Bytes bytes;
    appendInteger(bytes, static_cast<std::uint8_t>(kind), 1);
    appendInteger(bytes, requestID, 8);
    switch (kind) {
    case Kind::launch:
        appendText(bytes, applicationPath);
        appendText(bytes, accessToken);
        break;
    case Kind::launchReply:
        appendInteger(bytes, accepted ? 1 : 0, 1);
        break;
    case Kind::exitReply:
        appendInteger(bytes, static_cast<std::uint32_t>(status), 4);
        appendInteger(bytes, wasSignalled ? 1 : 0, 1);
        break;
    case Kind::waitForExit:
    case Kind::stop:
        break;
    }
    return bytes;
}

std::optional<DockTileServiceMessage> DockTileServiceMessage::decode(std::span<const std::uint8_t> packet) {
    PacketReader reader(packet);
    const std::optional<std::uint64_t> kind = reader.integer(1);
    const std::optional<std::uint64_t> requestID = reader.integer(8);
    if (!kind || !requestID) {
        return std::nullopt;
    }
    DockTileServiceMessage message;
    message.kind = static_cast<Kind>(*kind);
    message.requestID = *requestID;
    switch (message.kind) {
    case Kind::launch: {
        std::optional<std::string> path = reader.text();
        std::optional<std::string> token = path ? reader.text() : std::nullopt;
        if (!token) {
            return std::nullopt;
        }
        message.applicationPath = std::move(*path);
        message.accessToken = std::move(*token);
        break;
    }
    case Kind::launchReply: {
        const std::optional<std::uint64_t> accepted = reader.integer(1);
        if (!accepted || *accepted > 1) {
            return std::nullopt;
        }
        message.accepted = *accepted == 1;
        break;
    }
    case Kind::exitReply: {
        const std::optional<std::uint64_t> status = reader.integer(4);
        const std::optional<std::uint64_t> signalled = reader.integer(1);
        if (!status || !signalled || *signalled > 1) {
            return std::nullopt;
        }
        message.status = static_cast<std::int32_t>(static_cast<std::uint32_t>(*status));
        message.wasSignalled = *signalled == 1;
        break;
    }
    case Kind::waitForExit:
    case Kind::stop:
        break;
    default:
        return std::nullopt;
    }
    if (!reader.isAtEnd()) {
        return std::nullopt;
    }
    return message;
}

Expected<void, int> sendServiceMessage(int socket, const DockTileServiceMessage& message,
                                       std::span<const int> descriptors) {
    Bytes packet = message.encode();
    if (packet.size() > kDockTileServiceMessageLimit || descriptors.size() > kMaximumDescriptors) {
        return unexpected(EMSGSIZE);
    }
    iovec vector{packet.data(), packet.size()};
    msghdr header{};
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaximumDescriptors)> control{};
    if (!descriptors.empty()) {
        header.msg_control = control.data();
        header.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
    }
    while (true) {
        if (::sendmsg(socket, &header, MSG_NOSIGNAL) >= 0) {
            return {};
        }
        if (errno != EINTR) {
            return unexpected(errno);
        }
    }
}

Expected<std::optional<ReceivedServiceMessage>, int> receiveServiceMessage(int socket) {
    Bytes packet(kDockTileServiceMessageLimit + 1);
    iovec vector{packet.data(), packet.size()};
    msghdr header{};
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaximumDescriptors)> control{};
    header.msg_control = control.data();
    header.msg_controllen = control.size();
    ssize_t count = -1;
    do {
        count = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return unexpected(errno);
    }
    ReceivedServiceMessage received;
    for (cmsghdr* part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS) {
            const std::size_t descriptorCount = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t index = 0; index < descriptorCount; ++index) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(part) + index * sizeof(int), sizeof(int));
                received.descriptors.emplace_back(fd);
            }
        }
    }
    if (count == 0 && received.descriptors.empty()) {
        return std::optional<ReceivedServiceMessage>();
    }
    const bool truncated = (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (!truncated) {
        received.message = DockTileServiceMessage::decode(std::span(packet.data(), static_cast<std::size_t>(count)));
    }
    return std::optional<ReceivedServiceMessage>(std::move(received));
}

} // namespace zelmar
