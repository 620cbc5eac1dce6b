#pragma once

// RemoveIntentTracker: whether a drag away from its palette currently means removal. The distance
// from the pointer to the palette's frame (0 inside it, to the nearest edge or corner outside)
// starts removal beyond 125 points and ends it again only at 100 points or less, so a pointer near
// the threshold does not flicker.
//
// - A frame without area (the palette's window is gone) gives no removal: a vanished window must
//   not make a drag delete its item.
// - A pointer that is not finite leaves the intent as it was.
// A plain value owned by its drag source; main thread only.

#include "foundation/geometry.h"

namespace zelmar {

struct RemoveIntentTracker {
    bool isActive = false;

    // Both in screen coordinates; answers the new intent.
    bool update(Point point, const Rect& paletteFrame);

    bool operator==(const RemoveIntentTracker&) const = default;
};

} // namespace zelmar
