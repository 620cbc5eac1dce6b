#pragma once

// The menu-bar item's three icons, drawn in code: a Dock-like strip of three tiles ("MenuBarIcon"),
// the same strip outlined only ("MenuBarIconHidden") and with its tiles sunk below a dashed edge
// ("MenuBarIconAutoHidden"). Template images: black on transparent, 18 by 18 points at twice the
// pixel density.

#include "foundation/image/image.h"

#include <optional>
#include <string_view>

namespace zelmar::app {

// Nothing for any other name.
std::optional<Image> menuBarImage(std::string_view name);

} // namespace zelmar::app
