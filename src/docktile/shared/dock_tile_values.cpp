/*
 * Reads a tile update's shared pixels and compares two updates, with or without an image.
 */
#include "docktile/shared/dock_tile_values.h"

namespace zelmar {

const Bytes& DockTileIconUpdate::pixels() const {
    static const Bytes none;
    return pixels_ ? *pixels_ : none;
}

bool DockTileIconUpdate::operator==(const DockTileIconUpdate& other) const {
    if (!pixels_ || !other.pixels_) {
        return !pixels_ && !other.pixels_;
    }
    // The same buffer is equal without comparing its megabyte.
    return pixels_ == other.pixels_ || *pixels_ == *other.pixels_;
}

} // namespace zelmar
