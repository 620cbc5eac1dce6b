#include "palette/item_views/strip/application_position_drags.h"

#include <algorithm>

#include "layout/content/positions/application_drop_positions.h"

namespace zelmar {

std::int64_t defaultApplicationPosition(std::int64_t index, std::int64_t count, bool palettePlacesFromTheEnd) {
    return applicationPositionForIndex(index, count, palettePlacesFromTheEnd);
}

std::optional<ApplicationPositionDrop>
applicationPositionDragUpdate(std::optional<Point> stripPoint, bool dividersMatchLayout, const PaletteMetrics& metrics,
                              const ApplicationPositionDragCells& cells, const std::optional<GapState>& openGap,
                              const ApplicationPositionDragStart& start) {
    if (!dividersMatchLayout || !stripPoint) {
        return std::nullopt;
    }
    const double spacing = metrics.scaledSpacing();
    double m = metrics.isHorizontal ? stripPoint->x : stripPoint->y;
    if (openGap) {
        const double gapStart = metrics.leadingLength(openGap->index, cells.kinds);
        const double length =
            (spacing + metrics.cellLength(openGap->layoutItemKind)) * static_cast<double>(openGap->cellCount);
        m = m >= gapStart + length ? m - length : std::min(m, gapStart);
    }
    const auto count = static_cast<std::int64_t>(cells.kinds.size());
    std::int64_t gap = count;
    double cellStart = metrics.endPadding();
    for (std::int64_t j = 0; j < count; ++j) {
        const double length = metrics.cellLength(cells.kinds[static_cast<std::size_t>(j)]);
        if (cellStart + length / 2 > m) {
            gap = j;
            break;
        }
        cellStart += length + spacing;
    }
    if (!cells.allowedGaps.contains(gap)) {
        return std::nullopt;
    }
    const auto before =
        std::count(cells.positionable.begin(),
                   cells.positionable.begin() + std::min<std::int64_t>(gap, cells.positionable.size()), true);
    return ApplicationPositionDrop{gap, applicationPositionForDropIndex(before, cells.previewedPositions,
                                                                        start.initialPosition, start.initialIndex)};
}

} // namespace zelmar
