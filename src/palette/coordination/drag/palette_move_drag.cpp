#include "palette/coordination/drag/palette_move_drag.h"

#include "palette/coordination/placement/resolved_placement.h"

#include "layout/geometry/placement/palette_frame_solution.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar {

namespace {

constexpr platform::EventMask kDragEvents =
    platform::eventMask({platform::EventType::leftMouseDragged, platform::EventType::leftMouseUp});
constexpr double kTolerance = 0.001;

// The palette's metrics at its current runtime scale: rendered ones when it has them.
PaletteMetrics shownMetrics(const PaletteModel& palette) {
    PaletteMetrics metrics = palette.geometry().renderedMetrics().value_or(palette.computeMetrics());
    if (metrics.runtimeScale() != palette.geometry().runtimeScale()) {
        metrics.setRuntimeScale(palette.geometry().runtimeScale());
    }
    return metrics;
}

// The edge's length as the other palettes see it: for the side edges from the frame's bottom up to
// the frame's top less what the menu bar takes beyond one point.
double obstacleEdgeLength(const DisplaySnapshot& screen, PaletteEdge edge) {
    if (isHorizontal(edge)) {
        return screen.visibleFrame.size.width;
    }
    const Rect& frame = screen.frame;
    return frame.size.height - std::max(0.0, frame.maxY() - screen.visibleFrame.maxY() - 1);
}

double alongCoordinate(PaletteEdge edge, Point point) {
    return isHorizontal(edge) ? point.x : point.y;
}

double spanStart(const DisplaySnapshot& screen, PaletteEdge edge) {
    return isHorizontal(edge) ? screen.visibleFrame.minX() : screen.frame.minY();
}

double contentLengthWithoutStretch(PaletteMetrics metrics) {
    metrics.flexibleSpacerExtraLength = 0;
    return metrics.contentLength();
}

} // namespace

DragCandidatePlacement dragCandidatePlacement(PaletteEdge edge, const PaletteModel& palette,
                                              const std::vector<std::shared_ptr<PaletteModel>>& others,
                                              const DisplaySnapshot& screen) {
    DragCandidatePlacement candidate;
    if (palette.configuration().ignorePaletteConflict) {
        return candidate;
    }
    std::vector<HorizontalCornerIntrusion> intrusions;
    for (const std::shared_ptr<PaletteModel>& other : others) {
        const PaletteMetrics metrics = shownMetrics(*other);
        const double offset = other->geometry().resolvedOffset();
        const PaletteEdge otherEdge = other->configuration().edge;
        if (otherEdge == edge) {
            candidate.obstacles.push_back({ClosedRange{offset, offset + metrics.contentLength()},
                                           other->geometry().currentAnchor(), metrics.margin});
        }
        const auto own = HorizontalCornerIntrusion::intrusions(otherEdge, other->geometry().currentAnchor(), metrics,
                                                               offset, obstacleEdgeLength(screen, otherEdge));
        intrusions.insert(intrusions.end(), own.begin(), own.end());
    }
    candidate.exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
    return candidate;
}

double grabFraction(const PaletteModel& palette, const DisplaySnapshot& screen, Point pointer) {
    const PaletteEdge edge = palette.configuration().edge;
    const double length = palette.layoutMetrics().contentLength();
    if (!(length > 0)) {
        return 0;
    }
    const double fraction =
        (alongCoordinate(edge, pointer) - spanStart(screen, edge) - palette.geometry().resolvedOffset()) / length;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
}

PaletteMoveDrag::PaletteMoveDrag(Services services, PaletteWindowController& window,
                                 DisplayDirectory::AttachedDisplay display, std::vector<DisplaySnapshot> otherDisplays,
                                 Point pointer)
    : services_(std::move(services)), window_(window), display_(std::move(display)),
      otherDisplays_(std::move(otherDisplays)), frameAtStart_(window.panel().presentedFrame()),
      grabFraction_(zelmar::grabFraction(*window.model(), display_.snapshot, pointer)) {
    if (services_.pointerInput) {
        cursorAtStart_ = services_.pointerInput->currentCursor();
    }
}

PaletteDragOutcome PaletteMoveDrag::track() {
    if (services_.eventLoop) {
        services_.eventLoop->trackEvents(
            kDragEvents, std::nullopt, RunLoopMode::eventTracking,
            [this](const std::optional<platform::InputEvent>& event, bool& stop) { stop = !handle(event); });
    }
    if (services_.pointerInput) {
        services_.pointerInput->setCursor(cursorAtStart_);
    }
    return outcome_;
}

bool PaletteMoveDrag::handle(const std::optional<platform::InputEvent>& event) {
    if (!event || event->type == platform::EventType::leftMouseUp) {
        return false;
    }
    if (event->type == platform::EventType::leftMouseDragged) {
        place(event->location);
        updateCursor(event->location);
    }
    return true;
}

void PaletteMoveDrag::place(Point pointer) {
    PaletteModel& palette = *window_.model();
    const DisplaySnapshot& screen = display_.snapshot;
    const PaletteEdge current = palette.configuration().edge;
    const PaletteEdge edge = paletteEdgeForDragLocation(current, pointer, screen.frame, frameAtStart_);
    if (edge != current) {
        palette.setEdge(edge);
        if (services_.refreshLayout) {
            services_.refreshLayout();
        }
    }
    std::vector<std::shared_ptr<PaletteModel>> others;
    for (const std::shared_ptr<PaletteModel>& other : services_.model->paletteModelsOnDisplay(display_.id())) {
        if (other->id() != palette.id() && !other->configuration().ignorePaletteConflict) {
            others.push_back(other);
        }
    }
    const DragCandidatePlacement candidate = dragCandidatePlacement(edge, palette, others, screen);
    const PaletteMetrics metrics = palette.layoutMetrics();
    const double length = metrics.contentLength();
    const double span = edgeLength(screen, edge);
    const double lower = candidate.exclusions.lowerClearance(metrics.margin);
    const double upper = std::max(lower, candidate.exclusions.endLimit(metrics.margin, span) - length);
    const double proposed = alongCoordinate(edge, pointer) - spanStart(screen, edge) - grabFraction_ * length;
    double offset = EdgeObstacle::resolveDragOffset(candidate.obstacles, proposed, length, lower, upper, metrics.margin,
                                                    kTolerance);
    if (!std::isfinite(offset)) {
        offset = 0;
    }
    PaletteAnchor anchor = PaletteAnchor::free;
    if (offset <= lower + kTolerance) {
        anchor = PaletteAnchor::cornerMin;
    } else if (offset >= upper - kTolerance) {
        anchor = PaletteAnchor::cornerMax;
    }
    outcome_ = {edge, anchor, offset};
    window_.applyDragFrame(PaletteFrameSolution::solve(edge, metrics, screen, offset).windowFrame);
}

void PaletteMoveDrag::updateCursor(Point pointer) {
    if (!services_.pointerInput) {
        return;
    }
    const bool elsewhere =
        !display_.snapshot.frame.contains(pointer) &&
        std::any_of(otherDisplays_.begin(), otherDisplays_.end(),
                    [pointer](const DisplaySnapshot& other) { return other.frame.contains(pointer); });
    services_.pointerInput->setCursor(elsewhere ? platform::Cursor::operationNotAllowed : cursorAtStart_);
}

void PaletteMoveDrag::save(const PaletteDragOutcome& outcome) {
    if (!outcome.edge) {
        if (services_.raiseEditors) {
            services_.raiseEditors();
        }
        return;
    }
    PaletteModel& palette = *window_.model();
    const PaletteConfiguration configuration = palette.configuration();
    const PaletteInstanceID instance{configuration.id, palette.displayRecordID()};
    const double length = contentLengthWithoutStretch(palette.layoutMetrics());
    const PalettePlacement placement = PalettePlacement{outcome.anchor, outcome.offset, std::nullopt}.reanchored(
        configuration.anchor, *outcome.edge, length);
    const PaletteRelativePlacement relative =
        PaletteRelativePlacement::fromPlacement(placement, length, edgeLength(display_.snapshot, *outcome.edge));
    services_.store->setPalettePosition(placement, *outcome.edge, relative, instance, resolutionKey(display_.snapshot));
    const std::optional<PaletteConfiguration> stored = services_.store->palette(configuration.id);
    if (!stored) {
        return;
    }
    for (const std::shared_ptr<PaletteModel>& model : ZelmarModel::PaletteModels(services_.model->paletteModels())) {
        if (model->id() != configuration.id) {
            continue;
        }
        PaletteConfiguration resolved = stored->resolvedForDisplay(model->displayRecordID());
        if (resolved != model->configuration()) {
            model->setIsApplyingExternalUpdate(true);
            model->setConfiguration(std::move(resolved));
            model->setIsApplyingExternalUpdate(false);
        }
    }
}

} // namespace zelmar
