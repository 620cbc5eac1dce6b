#pragma once

// The permissions sheet's height: its content's natural height, capped by the room between its
// parent window's content top and the visible bottom of the screen, so that the list of permissions
// shrinks and scrolls first. The sheet is never made shorter than its fixed part (title,
// introduction, error line and buttons): on a parent low on a small screen the sheet overhangs the
// visible area rather than cutting off "Done" and "Refresh". Pure.

#include <optional>

namespace zelmar::settings {

struct PermissionSheetSizing {
    // The sheet's height with its list shrunk to nothing.
    double minimumHeight = 0;
    double listHeight = 0;
    std::optional<double> maximumHeight;

    double proposedHeight() const;
};

// The room below a parent whose content top is at `contentTop`, in AppKit space; 0 when negative
// or not a number.
double availableSheetHeight(double contentTop, double visibleBottom);

} // namespace zelmar::settings
