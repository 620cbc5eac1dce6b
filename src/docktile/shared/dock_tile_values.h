#pragma once

// DockTileIconUpdate: one complete tile update, either the tile's pixels (exactly
// kDockTilePayloadSize bytes whenever it crosses the frame stream) or `noCustomImage`. Two updates
// are equal when both are `noCustomImage`, or both images with byte-for-byte equal pixels; the
// worker relies on that to send only changed tiles.
//
// DockTileWorkerExit: how a worker ended, as the main application records it.

#include "foundation/bytes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zelmar {

class DockTileIconUpdate {
public:
    static DockTileIconUpdate image(Bytes pixels) {
        return DockTileIconUpdate(std::make_shared<const Bytes>(std::move(pixels)));
    }
    static DockTileIconUpdate noCustomImage() { return DockTileIconUpdate(nullptr); }

    bool isImage() const { return pixels_ != nullptr; }
    // The pixels of an `image`; empty for `noCustomImage`.
    const Bytes& pixels() const;

    bool operator==(const DockTileIconUpdate& other) const;

private:
    explicit DockTileIconUpdate(std::shared_ptr<const Bytes> pixels) : pixels_(std::move(pixels)) {}

    // Shared, so that handing an update on never copies its megabyte.
    std::shared_ptr<const Bytes> pixels_;
};

struct DockTileWorkerExit {
    // The exit status, or the signal number when a signal ended the worker.
    std::int32_t status = 0;
    bool wasSignalled = false;
    std::string diagnostics;

    bool operator==(const DockTileWorkerExit&) const = default;
};

} // namespace zelmar
