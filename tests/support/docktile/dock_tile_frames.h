#pragma once

// The bytes a worker writes for one tile of 512 by 512 pixels, every byte `fill`.

#include "docktile/shared/dock_tile_frame.h"

namespace zelmar::test_support {

inline Bytes dockTileImageFrame(std::uint8_t fill) {
    Bytes bytes = DockTileFrame::header(DockTileIconUpdate::image(Bytes(kDockTilePayloadSize)));
    bytes.resize(DockTileFrame::headerSize + kDockTilePayloadSize, fill);
    return bytes;
}

} // namespace zelmar::test_support
