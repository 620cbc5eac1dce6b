#include "palette/coordination/panels/folder_contents/folder_contents_icon_grid_metrics.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

FolderContentsIconGridMetrics FolderContentsIconGridMetrics::measured(const platform::TextMeasurement& measurement) {
    const double twoLines = std::ceil(measurement.lineHeight(kNameFont) * 2);
    // A typesetter that answers nonsense leaves the smallest name area.
    return FolderContentsIconGridMetrics(std::isfinite(twoLines) ? std::max(twoLines, kSmallestNameArea)
                                                                 : kSmallestNameArea);
}

Size FolderContentsIconGridMetrics::contentSize(std::size_t itemCount, int columnCount) const {
    const std::size_t columns = static_cast<std::size_t>(std::max(columnCount, 1));
    const auto rows = static_cast<double>((itemCount + columns - 1) / columns);
    const auto c = static_cast<double>(columns);
    return {24 + 95 * c + 2 * (c - 1), 50 + rows * cellHeight() + 2 * std::max(0.0, rows - 1)};
}

} // namespace zelmar
