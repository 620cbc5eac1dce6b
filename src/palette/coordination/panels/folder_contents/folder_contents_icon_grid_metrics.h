#pragma once

// FolderContentsIconGridMetrics: the geometry of the icon-style folder-contents popup, a grid of
// cells 95 points wide, each an entry's 64-point icon above a name of up to two lines of the
// 12-point system font. Cells stand 2 points apart; the grid adds 24 points of width and 50 of
// height around them.
//
// - The name area is two lines of that font as the typesetter sets them, rounded up to a whole
//   point and never below 32 points; a cell is the name area plus 72 points tall.
// - The metrics are measured once, as the first popup is made, and kept: the font does not change
//   while the program runs. Without a typesetter the name area is the smallest one.
// A plain value; safe from any thread.

#include "platform/system/text_measurement.h"

#include "foundation/geometry.h"

#include <cstddef>

namespace zelmar {

class FolderContentsIconGridMetrics {
public:
    static constexpr platform::SystemFont kNameFont{12, platform::FontWeight::regular};

    FolderContentsIconGridMetrics() = default;
    static FolderContentsIconGridMetrics measured(const platform::TextMeasurement& measurement);

    double nameAreaHeight() const { return nameAreaHeight_; }
    double cellHeight() const { return nameAreaHeight_ + 66 + 6; }
    // The grid of `itemCount` cells in `columnCount` columns (at least one).
    Size contentSize(std::size_t itemCount, int columnCount) const;

    bool operator==(const FolderContentsIconGridMetrics&) const = default;

private:
    static constexpr double kSmallestNameArea = 32;

    explicit FolderContentsIconGridMetrics(double nameAreaHeight) : nameAreaHeight_(nameAreaHeight) {}

    double nameAreaHeight_ = kSmallestNameArea;
};

} // namespace zelmar
