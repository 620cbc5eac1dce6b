#include "palette/window/panel/palette_window_level.h"

#include <algorithm>

namespace zelmar {

std::int64_t paletteWindowLevel(bool elevated, const Rect& panelFrame, const std::vector<Rect>& dockMaskFrames,
                                std::int64_t dockWindowLevel) {
    if (!elevated) {
        return kNormalWindowLevel;
    }
    const bool overlapsMask = std::any_of(dockMaskFrames.begin(), dockMaskFrames.end(),
                                          [&](const Rect& frame) { return panelFrame.intersects(frame); });
    return overlapsMask ? dockWindowLevel + 2 : dockWindowLevel;
}

} // namespace zelmar
