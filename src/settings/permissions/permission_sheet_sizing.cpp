/*
 * Bounds a sheet's height from above by the room on screen and from below by its fixed part.
 */
#include "settings/permissions/permission_sheet_sizing.h"

#include <algorithm>
#include <cmath>

namespace zelmar::settings {

double PermissionSheetSizing::proposedHeight() const {
    const double natural = minimumHeight + std::max(0.0, listHeight);
    const double cap = maximumHeight && std::isfinite(*maximumHeight) ? *maximumHeight : natural;
    // The floor goes last: fixed 200, list 400 and cap 150 give 200.
    return std::max(minimumHeight, std::min(cap, natural));
}

double availableSheetHeight(double contentTop, double visibleBottom) {
    const double room = contentTop - visibleBottom;
    return std::isfinite(room) && room > 0 ? room : 0;
}

} // namespace zelmar::settings
