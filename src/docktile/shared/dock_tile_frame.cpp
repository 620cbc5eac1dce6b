#include "docktile/shared/dock_tile_frame.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace zelmar {

namespace {

void appendBigEndian(Bytes& bytes, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint64_t readBigEndian(const Bytes& bytes) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < DockTileFrame::headerSize; ++index) {
        value = (value << 8) | bytes[index];
    }
    return value;
}

} // namespace

Bytes DockTileFrame::header(const DockTileIconUpdate& update) {
    Bytes bytes;
    appendBigEndian(bytes, update.isImage() ? update.pixels().size() : 0);
    return bytes;
}

Expected<std::vector<DockTileIconUpdate>, DockTileFailure>
DockTileFrameDecoder::decode(std::span<const std::uint8_t> chunk, ContinuousInstant now) {
    if (chunk.size() > kDockTileReadChunkLimit) {
        return unexpected(DockTileFailure{"Dock tile read exceeded the 64 KiB chunk limit"});
    }
    std::vector<DockTileIconUpdate> updates;
    std::size_t offset = 0;
    while (offset < chunk.size()) {
        const std::size_t take = std::min(chunk.size() - offset, expectedLength_ - buffer_.size());
        if (buffer_.empty() && !isReadingHeader_) {
            buffer_.reserve(expectedLength_);
        }
        buffer_.insert(buffer_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(offset),
                       chunk.begin() + static_cast<std::ptrdiff_t>(offset + take));
        offset += take;
        if (buffer_.size() < expectedLength_) {
            break;
        }
        if (isReadingHeader_) {
            const std::uint64_t length = readBigEndian(buffer_);
            buffer_.clear();
            if (length == 0) {
                if (Expected<void, DockTileFailure> spent = spendUpdateCredit(now); !spent) {
                    return unexpected(spent.error());
                }
                updates.push_back(DockTileIconUpdate::noCustomImage());
            } else if (length == kDockTilePayloadSize) {
                expectedLength_ = kDockTilePayloadSize;
                isReadingHeader_ = false;
            } else {
                return unexpected(DockTileFailure{"Invalid Dock tile frame length: " + std::to_string(length)});
            }
        } else {
            if (Expected<void, DockTileFailure> spent = spendUpdateCredit(now); !spent) {
                return unexpected(spent.error());
            }
            updates.push_back(DockTileIconUpdate::image(std::exchange(buffer_, Bytes())));
            expectedLength_ = DockTileFrame::headerSize;
            isReadingHeader_ = true;
        }
    }
    return updates;
}

Expected<void, DockTileFailure> DockTileFrameDecoder::finish() const {
    if (isReadingHeader_ && buffer_.empty()) {
        return {};
    }
    return unexpected(DockTileFailure{"The Dock tile renderer closed an incomplete frame"});
}

Expected<void, DockTileFailure> DockTileFrameDecoder::spendUpdateCredit(ContinuousInstant now) {
    if (lastUpdate_) {
        const double elapsed = std::max(0.0, std::chrono::duration<double>(now - *lastUpdate_).count());
        credits_ = std::min(maximumCredits, credits_ + creditsPerSecond * elapsed);
    }
    lastUpdate_ = now;
    if (credits_ >= 1.0) {
        credits_ -= 1.0;
        return {};
    }
    return unexpected(DockTileFailure{"The Dock tile renderer exceeded its update rate limit"});
}

} // namespace zelmar
