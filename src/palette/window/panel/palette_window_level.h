#pragma once

// The window level of a palette panel: the normal level unless the palette is elevated (being
// edited, or in the floating layer); elevated, the Dock's level, or two above it when the panel
// overlaps the Dock mask so that it stays in front of the mask's windows.

#include "foundation/geometry.h"

#include <cstdint>
#include <vector>

namespace zelmar {

inline constexpr std::int64_t kNormalWindowLevel = 0;

std::int64_t paletteWindowLevel(bool elevated, const Rect& panelFrame, const std::vector<Rect>& dockMaskFrames,
                                std::int64_t dockWindowLevel);

} // namespace zelmar
