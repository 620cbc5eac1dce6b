#pragma once

// DockTileAccessHandshake: what the service writes, once, into the standard input of the worker it
// has just started: the token's UTF-8 byte count as 8 bytes big-endian (1 to kMaximumTokenLength),
// then the token without a terminator. The pipe then stays open and silent as the worker's lifetime
// pipe; only its end of file means something.

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zelmar {

struct DockTileAccessHandshake {
    static constexpr std::size_t kMaximumTokenLength = 4096;

    // The one buffer the service writes.
    static Bytes encode(std::string_view token);
    // Reads the handshake from `fd`, repeating short reads; blocks until it is complete. An end of
    // input before that and a read error fail with texts of their own, the latter with the error's.
    static Expected<std::string, DockTileFailure> read(int fd);
};

} // namespace zelmar
