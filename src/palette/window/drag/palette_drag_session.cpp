/*
 * Turns each drag event into an edge, an offset along it and an anchor, in that order, because the
 * metrics and limits depend on the edge and the anchor on the resolved offset. The wanted offset
 * follows the grabbed point, is snapped, then resolved against the obstacles; the outcome goes to
 * the model, to the stored result, to the window and finally to the marker and cursor. The result
 * is overwritten by each drag event, so the last one before the stop counts.
 */
#include "palette/window/drag/palette_drag_session.h"

#include "layout/geometry/placement/palette_frame_solution.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kTolerance = 0.001;

double alongEdge(PaletteEdge edge, Point point) {
    return isHorizontal(edge) ? point.x : point.y;
}

} // namespace

PaletteDragSession::PaletteDragSession(Inputs inputs, std::unique_ptr<AnchorMarkerPanelController> markers,
                                       platform::PointerInput& pointerInput)
    : inputs_(std::move(inputs)), markers_(std::move(markers)), pointerInput_(pointerInput),
      startCursor_(pointerInput.currentCursor()) {}

PaletteDragSession::~PaletteDragSession() {
    finish();
}

double PaletteDragSession::grabFraction(PaletteEdge edge, Point pressLocation, const DisplaySnapshot& display,
                                        double resolvedOffset, double contentLength) {
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones.
    if (!(contentLength > 0)) {
        return 0;
    }
    const double spanStart = edgeCoordinate(display, edge, 0);
    // With a span start of 100, an offset of 200 and a length of 200, a press at 350 gives 50 /
    // 200 = 0.25.
    const double fraction = (alongEdge(edge, pressLocation) - spanStart - resolvedOffset) / contentLength;
    // The finite test comes first because clamp would let a NaN through.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
}

void PaletteDragSession::handleEvent(const std::optional<platform::InputEvent>& event, bool& stop) {
    // The mouse-up itself is not placed: a press released without a drag event leaves the result
    // empty.
    if (!event || event->type == platform::EventType::leftMouseUp) {
        stop = true;
        return;
    }
    PaletteModel& model = *inputs_.model;
    const DisplaySnapshot& display = inputs_.displaySnapshot;
    // A drag event's location is the pointer's own: the event stream sets the pointer's state.
    const Point pointer = event->location;

    const PaletteEdge edge =
        paletteEdgeForDragLocation(inputs_.startEdge, pointer, display.frame, inputs_.startPresentedFrame);
    // The model and the callback come before the metrics are read, so everything below is measured
    // for the new edge.
    if (edge != model.configuration().edge) {
        model.setEdge(edge);
        if (inputs_.onEdgeChanged) {
            inputs_.onEdgeChanged();
        }
    }
    PaletteMetrics metrics = model.layoutMetrics();
    model.geometry().updateRenderedMetrics(metrics, metrics.runtimeScale(), metrics.flexibleSpacerExtraLength);
    // Read again so that the length and margin below are those that hold after the update just
    // made.
    metrics = model.layoutMetrics();

    const double spanStart = edgeCoordinate(display, edge, 0);
    const double spanLength = edgeLength(display, edge);
    const double length = metrics.contentLength();
    // Example: pointer at 500, span start 0, fraction 0.25 and length 200 give 500 - 50 = 450,
    // which puts the grabbed point, 50 into the palette, back under the pointer.
    const double desired = alongEdge(edge, pointer) - spanStart - inputs_.grabFraction * length;
    const PaletteDragPlacementContext context =
        inputs_.placementContext ? inputs_.placementContext(edge, length, inputs_.grabFraction * length, desired)
                                 : PaletteDragPlacementContext{};

    const double margin = metrics.margin;
    const double lower = EdgeCornerExclusions::clearance(context.minCornerObstacles, margin, context.minCornerInset);
    const double upperClearance =
        EdgeCornerExclusions::clearance(context.maxCornerObstacles, margin, context.maxCornerInset);
    // Both maxima keep the range from turning inside out. With a span of 1000, clearances of 50
    // and a length of 200, offsets run from 50 to 750; a length of 1000 would give -50, so upper
    // becomes 50 and the range shrinks to one offset.
    const double upperEnd = std::max(spanLength - upperClearance, lower);
    const double upper = std::max(upperEnd - length, lower);

    const bool commandHeld = event->modifierFlags.contains(platform::ModifierFlags::command);
    const Snap snapped = snap(desired, lower, upper, spanLength, length, context, commandHeld);
    const double resolved =
        EdgeObstacle::resolveDragOffset(context.obstacles, snapped.offset, length, lower, upper, margin, kTolerance);

    PaletteAnchor anchor = PaletteAnchor::free;
    // The order of the tests matters: a range shrunk to a point counts as the min corner, although
    // its offset equals the upper limit too.
    if (resolved <= lower + kTolerance || lower + kTolerance >= upper) {
        anchor = PaletteAnchor::cornerMin;
    } else if (std::abs(resolved - snapped.offset) > kTolerance) {
        // An obstacle has pushed the palette off the snapped offset, so it can no longer count as
        // centred; only reaching the upper limit still earns an anchor.
        anchor = resolved >= upper - kTolerance ? PaletteAnchor::cornerMax : PaletteAnchor::free;
    } else if (resolved >= upper - kTolerance) {
        anchor = PaletteAnchor::cornerMax;
    } else if (snapped.toCenter) {
        anchor = PaletteAnchor::center;
    }
    // A corner counts as bumped only when something insets it; centre and free placements never
    // do.
    const bool bumped = anchor == PaletteAnchor::cornerMin   ? context.minCornerInset > kTolerance
                        : anchor == PaletteAnchor::cornerMax ? context.maxCornerInset > kTolerance
                                                             : false;
    model.geometry().setCurrentAnchor(anchor);
    model.geometry().setIsBumpedFromCorner(bumped);

    PalettePlacement placement;
    placement.anchor = anchor;
    placement.offset = std::isfinite(resolved) ? resolved : 0;
    dragResult_ = std::make_pair(edge, placement);

    const PaletteFrameSolution solution = PaletteFrameSolution::solve(edge, metrics, display, resolved);
    if (inputs_.applyFrame) {
        inputs_.applyFrame(solution.windowFrame);
    }
    updateMarker(edge, anchor, bumped, solution.windowFrame, solution.contentRect);
    updateCursor(pointer);
}

// Picks the nearest of both limits and the centre within reach, or leaves the wanted offset as it
// is.
PaletteDragSession::Snap PaletteDragSession::snap(double desired, double lower, double upper, double spanLength,
                                                  double length, const PaletteDragPlacementContext& context,
                                                  bool commandHeld) const {
    // Command skips the pull only: the caller still resolves the offset and may find it at a
    // corner, whereas the centre anchor can come only from a snap.
    if (commandHeld) {
        return {desired, false};
    }
    struct Candidate {
        double position;
        PaletteAnchor anchor;
        int priority;
    };
    std::vector<Candidate> candidates{{lower, PaletteAnchor::cornerMin, 0}, {upper, PaletteAnchor::cornerMax, 1}};
    const bool centreTaken =
        std::any_of(context.obstacles.begin(), context.obstacles.end(),
                    [](const EdgeObstacle& obstacle) { return obstacle.anchor == PaletteAnchor::center; });
    // Measured on the whole span, not between the limits: a span of 1000 and a length of 200 give
    // 400 whatever the corners hold. It is offered only strictly inside the limits, so that it
    // never competes with a corner at the same offset.
    const double centre = (spanLength - length) * 0.5;
    if (!centreTaken && centre > lower + kTolerance && centre < upper - kTolerance) {
        candidates.push_back({centre, PaletteAnchor::center, 2});
    }
    const double reach = inputs_.displaySnapshot.pointsPerCentimeter;
    const Candidate* best = nullptr;
    for (const Candidate& candidate : candidates) {
        const double distance = std::abs(candidate.position - desired);
        if (distance > reach) {
            continue;
        }
        // On equal distances the lower priority number wins, so a corner beats the centre and the
        // min corner beats the max one.
        if (!best || distance < std::abs(best->position - desired) ||
            (distance == std::abs(best->position - desired) && candidate.priority < best->priority)) {
            best = &candidate;
        }
    }
    if (!best) {
        return {desired, false};
    }
    return {best->position, best->anchor == PaletteAnchor::center};
}

void PaletteDragSession::updateMarker(PaletteEdge edge, PaletteAnchor anchor, bool bumped, const Rect& windowFrame,
                                      const Rect& contentRect) {
    if (!markers_ || !inputs_.anchorTriangle || !inputs_.referenceWindow) {
        return;
    }
    const Rect& frame = inputs_.displaySnapshot.frame;
    const Rect& visible = inputs_.displaySnapshot.visibleFrame;
    // Screen rectangles (y up) relative to the display's top left (y down).
    const auto fromTopLeft = [&frame](const Rect& rect) {
        return Rect(rect.minX() - frame.minX(), frame.maxY() - rect.maxY(), rect.size.width, rect.size.height);
    };
    // The content rectangle is relative to the window, so it is moved to the screen before the
    // flip. On a display whose top is at 800, a rectangle from y 100 to 150 ends up 650 below the
    // top.
    const Rect content = fromTopLeft(contentRect.offsetBy(windowFrame.minX(), windowFrame.minY()));
    const Rect usable =
        fromTopLeft(Rect(visible.minX(), frame.minY(), visible.size.width, visible.maxY() - frame.minY()));
    markers_->update(inputs_.anchorTriangle(edge, anchor, bumped, usable, content), *inputs_.referenceWindow, frame);
}

void PaletteDragSession::updateCursor(Point pointer) {
    const Rect& frame = inputs_.displaySnapshot.frame;
    // A pointer outside every listed display, such as in a gap between them, keeps the starting
    // cursor.
    const bool onOtherDisplay =
        !frame.contains(pointer) && std::any_of(inputs_.otherDisplayFrames.begin(), inputs_.otherDisplayFrames.end(),
                                                [&pointer](const Rect& other) { return other.contains(pointer); });
    pointerInput_.setCursor(onOtherDisplay ? platform::Cursor::operationNotAllowed : startCursor_);
}

void PaletteDragSession::finish() {
    // Runs once, so the destructor after an explicit finish does not set the cursor a second time.
    if (finished_) {
        return;
    }
    finished_ = true;
    if (markers_) {
        markers_->close();
    }
    pointerInput_.setCursor(startCursor_);
}

} // namespace zelmar
