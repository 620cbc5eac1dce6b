/*
 * Ties a press on a palette to a PaletteDragSession and stores where the drag ended. Constructing
 * PaletteMoveDrag fills the session's inputs from the pressed window, track() hands the session
 * the mouse events and returns its result, and save() takes that result, so the three run in this
 * order. While it tracks, the session calls back into placementContext(), which gathers the
 * display's other palettes anew on each call and turns them into obstacles and corner claims. The
 * callbacks hold this object and the window by reference, so both have to stay in place until the
 * session is gone.
 */
#include "palette/coordination/drag/palette_move_drag.h"

#include "palette/coordination/placement/resolved_placement.h"

#include <algorithm>

namespace zelmar {

namespace {

// track() leaves the stop flag to the session, which sees just the events this mask lets through.
// Without the button release in it the session would not hear of the end of the press.
constexpr platform::EventMask kDragEvents =
    platform::eventMask({platform::EventType::leftMouseDragged, platform::EventType::leftMouseUp});

// The palette's metrics at its current runtime scale: rendered ones when it has them.
PaletteMetrics shownMetrics(const PaletteModel& palette) {
    PaletteMetrics metrics = palette.geometry().renderedMetrics().value_or(palette.computeMetrics());
    // Rendered metrics can date from another scale than the one the geometry holds now, and the
    // lengths taken from them are paired with the geometry's current offset.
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
    // With a frame from 0 to 900 and a visible top at 875 the menu bar takes 900 - 875 - 1 = 24,
    // which leaves 876. With no menu bar the term is -1, and the maximum with 0 keeps the full
    // 900.
    const Rect& frame = screen.frame;
    return frame.size.height - std::max(0.0, frame.maxY() - screen.visibleFrame.maxY() - 1);
}

// The parameter is a copy, so the caller's metrics keep their stretch. Placements are stored
// against this length, because the stretch depends on the room a palette happens to have.
double contentLengthWithoutStretch(PaletteMetrics metrics) {
    metrics.flexibleSpacerExtraLength = 0;
    return metrics.contentLength();
}

} // namespace

PaletteDragPlacementContext DragCandidatePlacement::placementContext() const {
    PaletteDragPlacementContext context;
    context.obstacles = obstacles;
    context.minCornerInset = exclusions.min;
    context.maxCornerInset = exclusions.max;
    context.minCornerObstacles = exclusions.minClaims;
    context.maxCornerObstacles = exclusions.maxClaims;
    return context;
}

// `others` is taken as it comes: neither the palette itself nor palettes that ignore conflicts are
// dropped here, so the caller has to leave them out first, as PaletteMoveDrag::placementContext()
// does.
DragCandidatePlacement dragCandidatePlacement(PaletteEdge edge, const PaletteModel& palette,
                                              const std::vector<std::shared_ptr<PaletteModel>>& others,
                                              const DisplaySnapshot& screen) {
    DragCandidatePlacement candidate;
    // A palette that ignores conflicts gets an empty candidate: no obstacles and no corner claims
    // on whichever edge it is dragged to.
    if (palette.configuration().ignorePaletteConflict) {
        return candidate;
    }
    std::vector<HorizontalCornerIntrusion> intrusions;
    for (const std::shared_ptr<PaletteModel>& other : others) {
        const PaletteMetrics metrics = shownMetrics(*other);
        const double offset = other->geometry().resolvedOffset();
        const PaletteEdge otherEdge = other->configuration().edge;
        // Just palettes on the candidate edge stand in the way along it; one at offset 100 with a
        // content length of 240 blocks 100 to 340. Corner intrusions are gathered from palettes of
        // every edge and sorted out for the candidate edge after the loop.
        if (otherEdge == edge) {
            candidate.obstacles.push_back({ClosedRange{offset, offset + metrics.contentLength()},
                                           other->geometry().currentAnchor(), metrics.margin});
        }
        // The length belongs to the other palette's edge, not to the candidate edge, because its
        // offset runs along its own edge.
        const auto own = HorizontalCornerIntrusion::intrusions(otherEdge, other->geometry().currentAnchor(), metrics,
                                                               offset, obstacleEdgeLength(screen, otherEdge));
        intrusions.insert(intrusions.end(), own.begin(), own.end());
    }
    candidate.exclusions = EdgeCornerExclusions::collectCornerClaims(edge, intrusions);
    return candidate;
}

PaletteMoveDrag::PaletteMoveDrag(Services services, PaletteWindowController& window,
                                 DisplayDirectory::AttachedDisplay display,
                                 const std::vector<DisplaySnapshot>& otherDisplays, Point pointer)
    : services_(std::move(services)), window_(window), display_(std::move(display)) {
    // Without pointer input there is no session: track() then returns an empty result, and
    // session() must not be called.
    if (!services_.pointerInput) {
        return;
    }
    const std::shared_ptr<PaletteModel> palette = window.model();
    PaletteDragSession::Inputs inputs;
    inputs.displaySnapshot = display_.snapshot;
    inputs.startEdge = palette->configuration().edge;
    inputs.model = palette;
    inputs.onEdgeChanged = services_.refreshLayout;
    inputs.startPresentedFrame = window.panel().presentedFrame();
    // Taken from the edge, offset and length the palette has at the press, before the drag moves
    // anything.
    inputs.grabFraction = PaletteDragSession::grabFraction(inputs.startEdge, pointer, display_.snapshot,
                                                           palette->geometry().resolvedOffset(),
                                                           palette->layoutMetrics().contentLength());
    inputs.placementContext = [this](PaletteEdge edge, double, double, double) { return placementContext(edge); };
    inputs.applyFrame = [&window](const Rect& frame) { window.applyDragFrame(frame); };
    inputs.anchorTriangle = services_.anchorTriangle;
    inputs.referenceWindow = &window.panel().window();
    for (const DisplaySnapshot& other : otherDisplays) {
        inputs.otherDisplayFrames.push_back(other.frame);
    }
    std::unique_ptr<AnchorMarkerPanelController> markers;
    if (services_.mainExecutor && services_.surfaces) {
        markers = std::make_unique<AnchorMarkerPanelController>(*services_.mainExecutor, *services_.surfaces);
    }
    session_ = std::make_unique<PaletteDragSession>(std::move(inputs), std::move(markers), *services_.pointerInput);
}

PaletteDragPlacementContext PaletteMoveDrag::placementContext(PaletteEdge edge) const {
    const PaletteModel& palette = *window_.model();
    std::vector<std::shared_ptr<PaletteModel>> others;
    for (const std::shared_ptr<PaletteModel>& other : services_.model->paletteModelsOnDisplay(display_.id())) {
        if (other->id() != palette.id() && !other->configuration().ignorePaletteConflict) {
            others.push_back(other);
        }
    }
    return dragCandidatePlacement(edge, palette, others, display_.snapshot).placementContext();
}

PaletteMoveDrag::Result PaletteMoveDrag::track() {
    if (!session_) {
        return std::nullopt;
    }
    // Without an event loop the tracking is skipped, but the session is still finished before its
    // result is read.
    if (services_.eventLoop) {
        services_.eventLoop->trackEvents(kDragEvents, std::nullopt, RunLoopMode::eventTracking,
                                         [this](const std::optional<platform::InputEvent>& event, bool& stop) {
                                             session_->handleEvent(event, stop);
                                         });
    }
    session_->finish();
    return session_->dragResult();
}

void PaletteMoveDrag::save(const Result& result) {
    // An empty result stores nothing, whether the session reported none or was never made.
    if (!result) {
        if (services_.raiseEditors) {
            services_.raiseEditors();
        }
        return;
    }
    const auto& [edge, dragged] = *result;
    PaletteModel& palette = *window_.model();
    // A copy, because the loop below replaces the configuration of this very model while the id is
    // still being compared.
    const PaletteConfiguration configuration = palette.configuration();
    const PaletteInstanceID instance{configuration.id, palette.displayRecordID()};
    const double length = contentLengthWithoutStretch(palette.layoutMetrics());
    const PalettePlacement placement =
        PalettePlacement{dragged.anchor, dragged.offset, std::nullopt}.reanchored(configuration.anchor, edge, length);
    const PaletteRelativePlacement relative =
        PaletteRelativePlacement::fromPlacement(placement, length, edgeLength(display_.snapshot, edge));
    services_.store->setPalettePosition(placement, edge, relative, instance, resolutionKey(display_.snapshot));
    // Read back from the store, so the models take what it holds now. If the palette is no longer
    // there, they keep their configuration.
    const std::optional<PaletteConfiguration> stored = services_.store->palette(configuration.id);
    if (!stored) {
        return;
    }
    // The loop runs over its own copy of the list, so replacing configurations cannot disturb the
    // iteration.
    for (const std::shared_ptr<PaletteModel>& model : ZelmarModel::PaletteModels(services_.model->paletteModels())) {
        if (model->id() != configuration.id) {
            continue;
        }
        // The same palette can have a model on several displays, and each resolves the stored
        // configuration for its own display record. A model that already matches is left alone.
        PaletteConfiguration resolved = stored->resolvedForDisplay(model->displayRecordID());
        if (resolved != model->configuration()) {
            model->setIsApplyingExternalUpdate(true);
            model->setConfiguration(std::move(resolved));
            // Lowered right after the assignment, or later changes to the model would still be
            // marked as external.
            model->setIsApplyingExternalUpdate(false);
        }
    }
}

} // namespace zelmar
