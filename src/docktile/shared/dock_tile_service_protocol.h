#pragma once

// ZelmarDockTileServiceProtocol: what the main application asks of the Dock-tile service, one
// launch per connection. The service answers a launch with YES only when the worker started and
// its access handshake was written; it refuses a second launch, bad paths (not absolute, or with a
// NUL) and tokens that are empty or over 4,096 bytes. `waitForExit` is answered once, when the
// worker has ended, and at once with (-1, NO) when no worker was started or another wait is
// pending. `stop`, and equally the end of the client's connection, ends the worker. The main
// application never sends `stop`: it invalidates its connection.
//
// The descriptors of `launch` are borrowed for the call: the transport passes copies to the service.
//
// DockTileServiceMessage is the wire form of these calls and their replies over the connection's
// sequenced-packet socket, one message per packet, the two descriptors of a launch passed beside it.

#include "foundation/unique_fd.h"

#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarDockTileServiceProtocol {
public:
    virtual ~ZelmarDockTileServiceProtocol() = default;

    virtual void launch(const std::string& applicationPath, const std::string& accessToken, int output, int diagnostics,
                        std::function<void(bool)> reply) = 0;
    virtual void waitForExit(std::function<void(std::int32_t status, bool wasSignalled)> reply) = 0;
    virtual void stop() = 0;
};

// The main bundle's identifier with ".ZelmarDockTileService" appended. Without an identifier the
// build is broken: it logs a fault and stops the program.
std::string dockTileServiceName(const std::optional<std::string>& mainBundleIdentifier);

struct DockTileServiceMessage {
    enum class Kind : std::uint8_t { launch = 1, waitForExit = 2, stop = 3, launchReply = 11, exitReply = 12 };

    Kind kind = Kind::stop;
    // Pairs a reply with its request.
    std::uint64_t requestID = 0;
    std::string applicationPath;
    std::string accessToken;
    bool accepted = false;
    std::int32_t status = 0;
    bool wasSignalled = false;

    Bytes encode() const;
    // Nothing for a packet that is not a well-formed message.
    static std::optional<DockTileServiceMessage> decode(std::span<const std::uint8_t> packet);
    bool operator==(const DockTileServiceMessage&) const = default;
};

// A packet holds at most this much; a longer one is refused.
inline constexpr std::size_t kDockTileServiceMessageLimit = 16384;

struct ReceivedServiceMessage {
    // Nothing for a packet that did not decode.
    std::optional<DockTileServiceMessage> message;
    std::vector<UniqueFd> descriptors;
};

// Sends one message with `descriptors` beside it; the errno on failure.
Expected<void, int> sendServiceMessage(int socket, const DockTileServiceMessage& message,
                                       std::span<const int> descriptors = {});
// Blocks for the next packet; nothing at the end of the connection; the errno on failure.
Expected<std::optional<ReceivedServiceMessage>, int> receiveServiceMessage(int socket);

} // namespace zelmar
