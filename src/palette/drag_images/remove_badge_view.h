#pragma once

// The "Remove" indicator drawn above an item dragged out of its palette: a tooltip bubble with
// the title "Remove" (from the string table), its arrow pointing down at the item, on the flat surface that drag images
// take (a live material cannot be rendered into an image). Main thread only.

#include <optional>

#include "foundation/image/image.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/environment/environment.h"

namespace zelmar::views {

// Nothing when the image cannot be made.
std::optional<Image> renderRemoveBadge(const platform::qt::QtTextMeasurement& measurement, ui::ColorScheme scheme,
                                       double scale);

} // namespace zelmar::views
