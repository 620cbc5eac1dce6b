/*
 * Turns a pointer position during an application drag into a drop gap and the position number that
 * gap stands for. A drag first records its starting place and position; each update then rebuilds
 * the list of other cells from the model and drop state and passes it to the geometric step. That
 * step finds the gap, checks that it is allowed and converts it to a position relative to the
 * recorded start. Both ends of the drag use the same test for which cells hold positions, so their
 * counts agree.
 */
#include "palette/item_views/strip/application_position_drags.h"

#include <algorithm>

#include "layout/content/positions/application_position_claims.h"
#include "layout/content/positions/drop_gap_indices.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette_model/palette_model.h"

namespace zelmar {
namespace {

// Whether each of `cells` holds an application position.
std::vector<bool> positionableCells(const PaletteModel& model, const std::vector<PalettePresentationItem>& cells) {
    const std::vector<PalettePresentationItem> ordered = model.orderedPresentationItems();
    const PresentationItemIDs excluded = model.makeContentPlacement().placementExcludedItemIDs;
    std::vector<bool> positionable;
    positionable.reserve(cells.size());
    for (const PalettePresentationItem& cell : cells) {
        // The result keeps one entry per cell, in cell order, so that callers can index it with
        // the same index as `cells`.
        positionable.push_back(!cell.isHandoff() && !excluded.contains(cell.id) &&
                               std::ranges::find(ordered, cell.id, &PalettePresentationItem::id) != ordered.end());
    }
    return positionable;
}

} // namespace

std::int64_t defaultApplicationPosition(std::int64_t index, std::int64_t count, bool palettePlacesFromTheEnd) {
    return applicationPositionForSlot(index, count,
                                      palettePlacesFromTheEnd ? SlotCounting::endAware : SlotCounting::plain);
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
        // Takes the open gap out of the measurement, because the cell walk below knows only closed
        // cells. With a gap starting at 100 and 50 long, 160 becomes 110, 120 becomes 100 and 80
        // stays 80.
        m = m >= gapStart + length ? m - length : std::min(m, gapStart);
    }
    const auto count = static_cast<std::int64_t>(cells.kinds.size());
    std::int64_t gap = count;
    double cellStart = metrics.endPadding();
    for (std::int64_t j = 0; j < count; ++j) {
        const double length = metrics.cellLength(cells.kinds[static_cast<std::size_t>(j)]);
        // A cell's centre decides the side. With end padding 10, cells 40 long and spacing 10, the
        // centres lie at 30 and 80: 29 gives gap 0, while 30 up to just under 80 gives gap 1. Past
        // the last centre the gap stays `count`.
        if (cellStart + length / 2 > m) {
            gap = j;
            break;
        }
        cellStart += length + spacing;
    }
    // A gap that is not allowed ends the update; the nearest allowed one is not looked for.
    if (!cells.allowedGaps.contains(gap)) {
        return std::nullopt;
    }
    // Gaps count all other cells, positions only the positionable ones. For flags true, false,
    // true and gap 2, one positionable cell lies before the gap.
    const auto before =
        std::count(cells.positionable.begin(),
                   cells.positionable.begin() + std::min<std::int64_t>(gap, cells.positionable.size()), true);
    return ApplicationPositionDrop{
        gap, applicationPositionForGap(before, cells.previewedPositions, start.initialPosition, start.initialIndex)};
}

ApplicationPositionDragStart applicationPositionDragStart(PaletteModel& model, const PaletteDropState& drop,
                                                          const PalettePresentationItem& cell) {
    const std::vector<PalettePresentationItem> cells = drop.excludeInsertionPreviewItems(model);
    const std::vector<bool> positionable = positionableCells(model, cells);
    std::int64_t count = 0;
    std::int64_t index = 0;
    // A single negative entry makes the default position count from the end. The loop below also
    // looks for negative previewed positions and stops asking the model once one is found.
    bool placesFromTheEnd = std::ranges::any_of(model.configuration().runningApplicationPositions,
                                                [](const auto& entry) { return entry.second < 0; });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!positionable[i]) {
            continue;
        }
        ++count;
        // `count` has just been raised, so the index is 1-based, and 0 can mean "not found yet"; a
        // later cell with the same ID does not replace the first match.
        if (cells[i].id == cell.id && index == 0) {
            index = count;
        }
        if (!placesFromTheEnd) {
            const std::optional<std::int64_t> previewed = model.previewedApplicationPosition(cells[i]);
            placesFromTheEnd = previewed && *previewed < 0;
        }
    }
    ApplicationPositionDragStart start;
    start.initialIndex = index == 0 ? 1 : index;
    const std::optional<std::int64_t> previewed = model.previewedApplicationPosition(cell);
    // The default needs the final `count`, so it can be worked out only after the loop.
    start.initialPosition =
        previewed ? *previewed : defaultApplicationPosition(start.initialIndex, count, placesFromTheEnd);
    return start;
}

ApplicationPositionDragUpdate applicationPositionUpdate(PaletteModel& model, const PaletteDropState& drop,
                                                        const PalettePresentationItemID& draggedID,
                                                        const ApplicationPositionDragStart& start,
                                                        std::optional<Point> stripPoint,
                                                        const PaletteMetrics& metrics) {
    std::vector<PalettePresentationItem> others = drop.excludeInsertionPreviewItems(model);
    // The dragged tile is removed before kinds, flags and allowed gaps are derived, so all of them
    // index the same shortened list.
    std::erase_if(others, [&](const PalettePresentationItem& cell) { return cell.id == draggedID; });
    ApplicationPositionDragCells cells;
    cells.kinds = stripLayoutItemKinds(others, metrics);
    cells.positionable = positionableCells(model, others);
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (cells.positionable[i]) {
            // This list skips cells without a position, yet keeps an empty entry for a
            // positionable cell that previews none, so its order still matches the count of
            // positionable cells.
            cells.previewedPositions.push_back(model.previewedApplicationPosition(others[i]));
        }
    }
    cells.allowedGaps = sectionGapIndices(model.configuration().runningApplicationSection, others);
    const std::optional<PaletteDropState::GapPresentation>& presentation = drop.gapPresentation();
    // While the gap is still opening or closing it is left out, and the point is measured as it
    // stands.
    const std::optional<GapState> openGap =
        presentation && presentation->scale == 1 ? std::optional(presentation->gap) : std::nullopt;
    const std::optional<ApplicationPositionDrop> drag =
        applicationPositionDragUpdate(stripPoint, model.displayedDividersMatchLayout(), metrics, cells, openGap, start);
    if (!drag) {
        return {};
    }
    return {drag->position, DropMeaning::insert(drag->gapIndex, 1)};
}

std::optional<Point> stripContentPoint(const Rect& windowFrame, Point contentOriginInScreen, Point screenPoint) {
    if (!windowFrame.contains(screenPoint)) {
        return std::nullopt;
    }
    // Only y changes direction: with the content origin at (200, 900), the screen point (250, 880)
    // becomes (50, 20).
    return Point{screenPoint.x - contentOriginInScreen.x, contentOriginInScreen.y - screenPoint.y};
}

} // namespace zelmar
