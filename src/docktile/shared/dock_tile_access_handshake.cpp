/*
 * Carries the access token over a descriptor as a length-prefixed message: encode builds the bytes
 * for the writing end and read takes them back at the other. read makes two exact reads, the
 * header and then as many bytes as it announces, and returns text only once length and encoding
 * have passed. It consumes nothing beyond the token.
 */
#include "docktile/shared/dock_tile_access_handshake.h"

#include "foundation/text/utf.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace zelmar {

namespace {

// Reads exactly `buffer.size()` bytes; the failure when the input ends first or a read fails.
std::optional<DockTileFailure> readExactly(int fd, Bytes& buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return DockTileFailure{"Could not read the Dock tile access handshake: " +
                                   std::string(std::strerror(errno))};
        }
        // The loop always asks for at least one byte, so zero can only mean end of input, even
        // halfway through.
        if (count == 0) {
            return DockTileFailure{"The Dock tile input closed during its access handshake"};
        }
        done += static_cast<std::size_t>(count);
    }
    return std::nullopt;
}

} // namespace

Bytes DockTileAccessHandshake::encode(std::string_view token) {
    Bytes bytes;
    bytes.reserve(8 + token.size());
    const std::uint64_t length = token.size();
    // Most significant byte first: for 258 bytes, shift 8 gives 1 and shift 0 gives 2.
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    bytes.insert(bytes.end(), token.begin(), token.end());
    return bytes;
}

Expected<std::string, DockTileFailure> DockTileAccessHandshake::read(int fd) {
    Bytes header(8);
    if (std::optional<DockTileFailure> failed = readExactly(fd, header)) {
        return unexpected(std::move(*failed));
    }
    std::uint64_t length = 0;
    for (std::uint8_t byte : header) {
        length = (length << 8) | byte;
    }
    // Checked before the buffer exists, so a bad header cannot cause a huge allocation.
    if (length == 0 || length > kMaximumTokenLength) {
        return unexpected(DockTileFailure{"Invalid Dock tile access handshake length"});
    }
    Bytes token(static_cast<std::size_t>(length));
    if (std::optional<DockTileFailure> failed = readExactly(fd, token)) {
        return unexpected(std::move(*failed));
    }
    std::string text = stringFromBytes(token);
    // A counted token could hold a null character, which would cut it short as a C string.
    if (!isValidUtf8(text) || text.find('\0') != std::string::npos) {
        return unexpected(DockTileFailure{"Invalid Dock tile access handshake encoding"});
    }
    return text;
}

} // namespace zelmar
