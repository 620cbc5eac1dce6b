#pragma once

// PaletteEditMoveTabMetrics: the lengths of the tab by which a palette is moved in edit mode, all
// derived from the palette's thickness. The window reaches `endInset` past each end of the body so
// that the tab has room. Every caller that needs these lengths builds them here from a thickness
// (normally `PaletteMetrics::editMoveTabMetrics()`); a thickness that is not finite counts as 0.

namespace zelmar {

struct PaletteEditMoveTabMetrics {
    double outset = 0;
    double endInset = 0;
    double baseSpan = 0;
    double faceSpan = 0;
    double gripLength = 0;
    double gripThickness = 0;
    double gripSpacing = 0;

    static PaletteEditMoveTabMetrics forThickness(double thickness);

    bool operator==(const PaletteEditMoveTabMetrics&) const = default;
};

} // namespace zelmar
