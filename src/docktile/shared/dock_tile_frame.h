#pragma once

// The frame stream from the worker to the main application. Frames follow one another with nothing
// between them: an 8-byte big-endian payload length, exactly 0 (`noCustomImage`) or
// kDockTilePayloadSize (an `image`), then the payload. A payload is a 512 by 512 tile, rows from the
// top, 2,048 bytes per row, bytes red, green, blue, alpha, premultiplied, device RGB.
//
// DockTileFrameDecoder turns the chunks one reader reads (at most kDockTileReadChunkLimit bytes
// each) back into updates. It refuses what a misbehaving worker may send: a chunk over the limit, a
// length other than the two allowed, frames beyond the rate (a bucket of 8 credits refilled at 4 a
// second, one credit per frame) and, at the end, a frame cut short. A failure discards the updates
// of the failing chunk; the decoder is not used after one.

#include "docktile/shared/dock_tile_failure.h"
#include "docktile/shared/dock_tile_values.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelmar {

inline constexpr std::size_t kDockTileSide = 512;
inline constexpr std::size_t kDockTileBytesPerRow = kDockTileSide * 4;
inline constexpr std::size_t kDockTilePayloadSize = kDockTileBytesPerRow * kDockTileSide;
inline constexpr std::size_t kDockTileReadChunkLimit = 65536;

struct DockTileFrame {
    static constexpr std::size_t headerSize = 8;

    // The bytes of one frame carrying `update`: its header, then its pixels.
    static Bytes header(const DockTileIconUpdate& update);
};

class DockTileFrameDecoder {
public:
    static constexpr double maximumCredits = 8.0;
    static constexpr double creditsPerSecond = 4.0;

    Expected<std::vector<DockTileIconUpdate>, DockTileFailure> decode(std::span<const std::uint8_t> chunk,
                                                                      ContinuousInstant now);
    // Succeeds only when the stream ended between frames.
    Expected<void, DockTileFailure> finish() const;
    Expected<void, DockTileFailure> spendUpdateCredit(ContinuousInstant now);

    double credits() const { return credits_; }
    bool isReadingHeader() const { return isReadingHeader_; }

private:
    Bytes buffer_;
    std::size_t expectedLength_ = DockTileFrame::headerSize;
    bool isReadingHeader_ = true;
    double credits_ = maximumCredits;
    std::optional<ContinuousInstant> lastUpdate_;
};

} // namespace zelmar
