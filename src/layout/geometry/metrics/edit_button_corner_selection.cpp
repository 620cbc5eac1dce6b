/*
 * Picks the palette corner nearest to the centre of the display and keeps that choice steady while
 * the palette is only resized. Both entry points repair their frames before nearestCorner measures
 * them. The selection object also remembers the last frames, edge and corner, so the result of
 * select depends on the calls before it.
 */
#include "layout/geometry/metrics/edit_button_corner_selection.h"

#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

PaletteScreenCorner nearestCorner(const Rect& paletteFrame, const Rect& displayFrame) {
    const Point centre{displayFrame.midX(), displayFrame.midY()};
    struct Candidate {
        PaletteScreenCorner corner;
        Point point;
    };
    // The y axis points up here: the top corners take maxY.
    const Candidate candidates[] = {
        {PaletteScreenCorner::topLeft, {paletteFrame.minX(), paletteFrame.maxY()}},
        {PaletteScreenCorner::topRight, {paletteFrame.maxX(), paletteFrame.maxY()}},
        {PaletteScreenCorner::bottomLeft, {paletteFrame.minX(), paletteFrame.minY()}},
        {PaletteScreenCorner::bottomRight, {paletteFrame.maxX(), paletteFrame.minY()}},
    };
    const auto distance = [&centre](Point point) { return std::hypot(point.x - centre.x, point.y - centre.y); };
    // Distances within 0.5 count as equal; then the corner further right wins, and after that the
    // lower one. For a palette centred on the display all four distances are equal: top right
    // replaces top left, bottom left loses for lying further left, and bottom right wins as the
    // lower one.
    const Candidate* best = &candidates[0];
    double bestDistance = distance(best->point);
    for (const Candidate& candidate : std::span(candidates).subspan(1)) {
        const double candidateDistance = distance(candidate.point);
        const bool nearer = candidateDistance < bestDistance - 0.5;
        const bool asNear = std::fabs(candidateDistance - bestDistance) <= 0.5;
        const bool righter = candidate.point.x > best->point.x + 0.5;
        const bool asRight = std::fabs(candidate.point.x - best->point.x) <= 0.5;
        const bool lower = candidate.point.y < best->point.y - 0.5;
        if (nearer || (asNear && righter) || (asNear && asRight && lower)) {
            best = &candidate;
            bestDistance = candidateDistance;
        }
    }
    return best->corner;
}

} // namespace

PaletteScreenCorner nearestPaletteCorner(const Rect& paletteFrame, const Rect& displayFrame) {
    GeometryInputRepair repair("PaletteScreenCorner.nearest");
    const Rect palette = repair.rect(paletteFrame, "palette frame");
    return nearestCorner(palette, repair.rect(displayFrame, "display frame"));
}

PaletteScreenCorner EditButtonCornerSelection::select(PaletteEdge newEdge, const Rect& givenPaletteFrame,
                                                      const Rect& givenDisplayFrame) {
    // Repaired before they are stored: a NaN frame never equals itself and would never keep the corner.
    GeometryInputRepair repair("EditButtonCornerSelection.select");
    const Rect newPaletteFrame = repair.rect(givenPaletteFrame, "palette frame");
    const Rect displayFrame = repair.rect(givenDisplayFrame, "display frame");
    const PaletteScreenCorner nearest = nearestCorner(newPaletteFrame, displayFrame);
    // Only a new origin at an unchanged size counts as a move. A 200 by 50 frame going from x 10
    // to x 12 is chosen afresh, but one that grows to 260 by 50 keeps its corner even if its
    // origin shifts.
    const bool moved =
        paletteFrame && paletteFrame->size.width == newPaletteFrame.size.width &&
        paletteFrame->size.height == newPaletteFrame.size.height &&
        (paletteFrame->origin.x != newPaletteFrame.origin.x || paletteFrame->origin.y != newPaletteFrame.origin.y);
    const bool keeps = edge == newEdge && screenFrame == displayFrame && !moved && selectedCorner.has_value();
    const PaletteScreenCorner result = keeps ? *selectedCorner : nearest;
    // The frames are stored even when the corner is kept, so the next call compares with the
    // latest frame and not with the one the corner was chosen for.
    paletteFrame = newPaletteFrame;
    screenFrame = displayFrame;
    edge = newEdge;
    selectedCorner = result;
    return result;
}

} // namespace zelmar
