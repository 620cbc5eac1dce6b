#pragma once

// MinimizedWindowImageSource: what the icon cache asks of the windows minimized into palettes, once
// the program joins it to them: a minimized window's picture. Until then, and once they are gone,
// a minimized-window cell keeps the picture it showed last (an empty image at first).
// Main thread only.

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/image/image.h"

#include <optional>

namespace zelmar {

class MinimizedWindowImageSource {
public:
    // None while the window has no picture yet.
    virtual std::optional<Image> imageForWindow(const ZelmarVekMinimizedWindowID& window) const = 0;

protected:
    ~MinimizedWindowImageSource() = default;
};

} // namespace zelmar
