#pragma once

// The position number badge of an application tile, rendered for the drag image of its
// application-position drag: the disc the cell draws beside its icon, with room for its shadow.
// Main thread only.

#include <cstdint>
#include <optional>

#include "foundation/image/image.h"
#include "platform/qt/qt_text_measurement.h"

namespace zelmar::views {

// For an icon `iconWidth` points wide; nothing when the image cannot be made.
std::optional<Image> renderApplicationPositionBadge(const platform::qt::QtTextMeasurement& measurement,
                                                    std::int64_t position, double iconWidth, double scale);

} // namespace zelmar::views
