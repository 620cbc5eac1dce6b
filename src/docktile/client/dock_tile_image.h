#pragma once

// makeDockTileImage: a tile's pixels (kDockTilePayloadSize bytes, the frame stream's layout) as an
// image of 512 by 512 points. A payload of any other size is logged and gives nothing.

#include "foundation/bytes.h"
#include "foundation/image/image.h"

#include <optional>

namespace zelmar {

std::optional<Image> makeDockTileImage(const Bytes& payload);

} // namespace zelmar
