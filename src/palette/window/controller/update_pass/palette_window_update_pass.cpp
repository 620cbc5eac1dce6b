/*
 * Pushes state outward to the parts of a palette window in passes whose step order matters. A
 * layout solution goes into the geometry part, then the panel, then through the interaction-mode
 * pass; a drag takes a shorter route that skips that pass. The presented-geometry pass refreshes
 * the hit area, pointer and ordering from what is on screen, and compares the frames with the
 * coordinated ones to decide whether to announce a change. Withdrawal and restoration are
 * counterparts, and the interaction-mode pass also withdraws when the palette is hidden or
 * suppressed.
 */
#include "palette/window/controller/update_pass/palette_window_update_pass.h"

#include "layout/geometry/placement/edge_geometry.h"

#include <algorithm>

namespace zelmar {

PaletteWindowUpdatePass::PaletteWindowUpdatePass(std::shared_ptr<PaletteModel> model, PalettePanel& panel,
                                                 PaletteHostingView& hostingView, Parts parts, Environment environment)
    : model_(std::move(model)), panel_(panel), hostingView_(hostingView), parts_(parts),
      environment_(std::move(environment)) {}

void PaletteWindowUpdatePass::updateCompanions() {
    parts_.tooltip.update();
    parts_.popovers.update();
}

void PaletteWindowUpdatePass::updateDockConflictBackground(const Rect& background) {
    model_->dockConflict().setDockConflictBackgroundFrame(background);
    model_->dockConflict().updateBackgroundIntersectsDock();
}

// MARK: Layout

void PaletteWindowUpdatePass::applyLayoutSolution(const PaletteFrameSolution& solution, const DisplaySnapshot& screen,
                                                  bool animated, std::optional<ui::Animation> animation) {
    // Held to the end of the scope. updateInteractionMode, called further down, takes a deferral
    // of its own, and so does updatePointerTracking inside it, so these nest.
    const auto deferred = parts_.pointer.deferSubscriptionUpdates();
    const PaletteEdge edge = model_->configuration().edge;
    // contentRect is relative to the window: a content origin of (10, 5) in a window at (100, 20)
    // gives a background at (110, 25) on screen.
    const Rect background = solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY());
    const auto& transition = parts_.reveal.transition();
    // A running slide survives a solution that matches it in all four values. Otherwise it is
    // finished here, while the geometry part still holds the old screen and solution.
    if (transition && !(transition->targetFrame == solution.windowFrame && transition->backgroundFrame == background &&
                        transition->screenFrame == screen.frame && transition->edge == edge)) {
        parts_.reveal.finishTransition();
    }
    parts_.geometry.setScreen(screen);
    parts_.geometry.setSolution(solution);
    // Neither the window nor its magnified icons reach into the menu bar, whose items must stay
    // clickable.
    panel_.framePresentation()->setDrawingScreenFrame(frameBelowMenuBar(screen));
    if (animated && panel_.window().isVisible()) {
        // Read before setTargetFrame below, while the presented frame is still the one being left.
        // The Dock-conflict background is not set on this branch; handlePresentedGeometryChange
        // sets it as the presented frames come to differ from the coordinated ones.
        if (const auto alignment = contentLengthAlignment(edge, solution.windowFrame,
                                                          parts_.geometry.presentedFrameOrTransitionTarget())) {
            model_->geometry().setContentLengthAlignment(*alignment);
        }
    } else {
        updateDockConflictBackground(background);
    }
    // A slide still running here already heads for this window frame, so the panel is left to it.
    if (!parts_.reveal.transition()) {
        panel_.setTargetFrame(solution.windowFrame, animated, animation);
    }
    hostingView_.refreshTrackingArea();
    parts_.reveal.updateGhostWindowFrame();
    parts_.nameShade.update();
    // The Done button moves as the palette does: with the palette's own animation, or the one an
    // animated change of frame takes without one.
    updateInteractionMode(animated ? std::optional(animation.value_or(PalettePanel::defaultResizeAnimation()))
                                   : std::nullopt);
    updateCompanions();
    environment_.exclusionFrameDidChange();
}

// Applies the frame without the animation and interaction-mode steps of applyLayoutSolution. The
// solution built here carries just the values a drag can derive from the frame and the metrics, so
// that geometry, Dock conflict and companions agree with the dragged window.
void PaletteWindowUpdatePass::applyDragFrame(const Rect& windowFrame) {
    panel_.applyTargetFrame(windowFrame);
    if (!parts_.ordering.dockMaskFrames().empty()) {
        parts_.ordering.updateWindowLevel();
    }
    const PaletteEdge edge = model_->configuration().edge;
    const PaletteMetrics metrics = model_->layoutMetrics();
    const auto division = PaletteFrameSolution::contentAndMarginBand(
        edge, windowFrame.size.width, windowFrame.size.height,
        std::min(PaletteFrameSolution::kLargestClickableBand, metrics.margin), metrics.editMoveTabMetrics().endInset);
    PaletteFrameSolution solution;
    solution.windowFrame = windowFrame;
    solution.contentRect = division.contentRect;
    solution.clickableMarginBand = division.clickableMarginBand;
    solution.editRingThickness = 9;
    solution.editEndInset = metrics.editMoveTabMetrics().endInset;
    parts_.geometry.setSolution(solution);
    updateDockConflictBackground(solution.contentRect.offsetBy(windowFrame.minX(), windowFrame.minY()));
    updateCompanions();
    environment_.exclusionFrameDidChange();
}

// MARK: Interaction mode

void PaletteWindowUpdatePass::updateInteractionMode(std::optional<ui::Animation> animation) {
    PaletteWindowStatus& status = parts_.status;
    if (status.isBeingDestroyed()) {
        return;
    }
    const auto deferred = parts_.pointer.deferSubscriptionUpdates();
    parts_.pointer.forgetEvents();
    updatePointerTracking();
    parts_.editChrome.updateQuickEditMonitoring();
    const bool quickMoveResize = status.isQuickMoveResize() && status.isPresentable();
    if (hostingView_.isQuickMoveResize != quickMoveResize) {
        hostingView_.isQuickMoveResize = quickMoveResize;
        hostingView_.refreshTrackingArea();
        hostingView_.refreshPointerInside(hostingView_.windowPoint(hostingView_.pointerLocation()));
    }
    panel_.window().setCollectionBehavior(status.isAutoHideActive() ? PalettePanel::kAutoHideCollectionBehavior
                                                                    : PalettePanel::kCollectionBehavior);
    parts_.ordering.updateWindowLevel();
    // Hidden or suppressed overrides editing: the edit chrome is taken down even if the model
    // still has an editing mode.
    const bool hiddenOrSuppressed = status.isPresentationHidden() || model_->isSuppressed();
    if (!status.isEditing() || hiddenOrSuppressed) {
        parts_.editChrome.removeEditRings();
        parts_.popovers.dismissItemCustomization();
        parts_.editChrome.dismissDoneButton();
        if (hiddenOrSuppressed) {
            parts_.reveal.stopForHiddenPresentation();
            setTracksPointer(false);
            withdrawWindows();
        } else {
            if (status.isAutoHideActive()) {
                parts_.reveal.enableAutoHide();
                parts_.reveal.updateAutoHidePin();
            } else {
                parts_.reveal.leaveAutoHide(panel_.containsInteractivePoint(hostingView_.pointerLocation()));
            }
            // Hidden and suppressed are excluded on this branch, so the result is false just while
            // the window is temporarily ordered out.
            setTracksPointer(status.isPresentable());
        }
    } else {
        parts_.editChrome.installEditRings();
        parts_.reveal.pin();
        parts_.editChrome.updateDoneButton(std::move(animation));
    }
    resyncPointerState();
}

void PaletteWindowUpdatePass::updatePointerTracking() {
    const auto deferred = parts_.pointer.deferSubscriptionUpdates();
    parts_.magnifier.updateTracking();
    setTracksPointer(parts_.status.isPresentable());
    parts_.pointer.updateMonitors();
    // Computed last because setTracksPointer has just written one of the two flags. Either kind of
    // tracking needs mouse-moved events.
    panel_.acceptsMouseMovedEvents = hostingView_.tracksPointer || hostingView_.tracksMagnification;
}

void PaletteWindowUpdatePass::setTracksPointer(bool tracks) {
    hostingView_.tracksPointer = tracks;
    hostingView_.refreshTrackingArea();
    if (!tracks) {
        parts_.pointer.clearTooltipPointer();
    }
}

void PaletteWindowUpdatePass::resyncPointerState() {
    parts_.pointer.resetGlobalPointerState();
    // One reading of the pointer serves the steps below, so they agree on the location. The
    // hovered item is read last, after setTooltipPointer has supplied that location.
    const Point location = hostingView_.pointerLocation();
    hostingView_.refreshPointerInside(hostingView_.windowPoint(location));
    parts_.pointer.setTooltipPointer(location);
    parts_.pointer.pointerInterestDidChange(location);
    parts_.tooltip.updateHoveredMinimizedWindow(panel_.framePresentation()->tooltipHoveredItemID());
}

// MARK: Presented geometry

void PaletteWindowUpdatePass::handlePresentedGeometryChange() {
    if (parts_.status.isBeingDestroyed()) {
        return;
    }
    const auto deferred = parts_.pointer.deferSubscriptionUpdates();
    if (!hostingView_.tracksMagnification) {
        parts_.magnifier.updateDrawingOutset();
    }
    parts_.pointer.forgetEvents();
    parts_.pointer.invalidateHoverSample();
    // A reference into the reveal part, so the tests further down see what finishTransition leaves
    // there, not the state at entry.
    const auto& transition = parts_.reveal.transition();
    if (transition) {
        const auto& viewport = panel_.framePresentation()->viewport();
        // A viewport that no longer animates means the slide has arrived. With no viewport yet,
        // the slide goes on.
        if (viewport && !viewport->animation) {
            parts_.reveal.finishTransition();
        }
    }
    Rect content = panel_.interactionFrame();
    if (parts_.status.isEditing()) {
        content = content.unionWith(parts_.geometry.editFrame());
    }
    // A sliding panel can lie partly beyond its edge. On a screen spanning 0 to 1000, content from
    // 980 to 1040 is cut to 980 to 1000. Content wholly outside becomes the zero rect, so that a
    // null rect does not reach the offset below.
    if (transition) {
        content = content.intersection(parts_.geometry.screen().frame);
        if (content.isNull() || content.isEmpty()) {
            content = Rect::zero();
        }
    }
    const Rect window = panel_.window().frame();
    hostingView_.presentedContentFrame = content.offsetBy(-window.minX(), -window.minY());
    hostingView_.refreshTrackingArea();
    const Point pointer = hostingView_.pointerLocation();
    hostingView_.refreshPointerInside(hostingView_.windowPoint(pointer));
    parts_.pointer.setTooltipPointer(pointer);
    parts_.magnifier.updateClickThrough(pointer);
    parts_.editChrome.refreshPointerPresence();
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    // Ordering is restored once there is neither a current magnification pointer nor a magnified
    // background on show; the pointer's absence alone is not enough.
    if (!panel_.framePresentation()->magnificationPointer().current &&
        !(geometry && geometry->magnifiedBackgroundFrame)) {
        parts_.magnifier.restoreOrdering();
    }
    const Rect frame = parts_.geometry.presentedFrameOrTransitionTarget();
    const Rect background = transition ? transition->backgroundFrame : parts_.geometry.backgroundScreenFrame();
    bool announced = false;
    // The first report differs from the empty optionals and so is announced. Both values are
    // stored before the calls below, so a nested pass with the same frames compares equal.
    if (!(coordinatedFrame_ == frame && coordinatedBackgroundFrame_ == background)) {
        coordinatedFrame_ = frame;
        coordinatedBackgroundFrame_ = background;
        updateDockConflictBackground(background);
        parts_.reveal.updateGhostWindowFrame();
        parts_.ordering.updateSnapResistanceWindow();
        parts_.editChrome.updateDoneButton();
        environment_.exclusionFrameDidChange();
        announced = true;
    }
    // Compared where it is held: it is copied only when it changed.
    const bool targetChanged = geometry ? geometry->targetGeometry != coordinatedMinimizationTarget_
                                        : coordinatedMinimizationTarget_.has_value();
    // Without a presented geometry, the target counts as changed just when one was held, and it is
    // then cleared.
    if (targetChanged) {
        coordinatedMinimizationTarget_ = geometry ? geometry->targetGeometry : std::nullopt;
        if (!announced) {
            environment_.exclusionFrameDidChange();
        }
    }
    updateCompanions();
    parts_.pointer.pointerInterestDidChange();
}

// MARK: Withdrawal

void PaletteWindowUpdatePass::withdrawWindows() {
    // What could still act on the window, namely the delayed reveal, the pointer monitors and a
    // running slide, is ended before the window is ordered out. The area change is announced last,
    // when the windows have already been told to leave.
    parts_.reveal.cancelPendingReveal();
    parts_.editChrome.leaveQuickEdit();
    setTracksPointer(false);
    parts_.pointer.stopMonitoring();
    parts_.reveal.finishTransition();
    parts_.magnifier.clearPointer();
    parts_.magnifier.restoreOrdering();
    model_->setIsVisibleForTooltips(false);
    panel_.window().orderOut();
    parts_.tooltip.hide();
    parts_.popovers.hideForWithdrawal();
    parts_.reveal.orderOutGhostWindow();
    parts_.ordering.orderOutSnapResistanceWindow();
    parts_.editChrome.hideDoneButton();
    environment_.exclusionFrameDidChange();
}

void PaletteWindowUpdatePass::restoreWindows() {
    PaletteWindowStatus& status = parts_.status;
    // Cleared first because updatePointerTracking below asks isPresentable, which stays false
    // while the flag is set.
    status.setTemporarilyOrderedOut(false);
    // Ending the temporary order-out does not override a hidden presentation or a suppressed
    // model; the windows are withdrawn again instead.
    if (status.isPresentationHidden() || model_->isSuppressed()) {
        withdrawWindows();
        return;
    }
    updatePointerTracking();
    if (status.isAutoHideActive()) {
        parts_.reveal.updateAutoHidePin();
    }
    // A concealed palette is not ordered to the front here; the ghost window is handled separately
    // below so that the screen edge can still catch the pointer.
    if (status.isRevealed()) {
        panel_.window().orderFront();
        model_->setIsVisibleForTooltips(panel_.window().alphaValue() > 0);
    }
    parts_.reveal.orderFrontGhostWindow();
    parts_.ordering.updateSnapResistanceWindow();
    parts_.editChrome.updateDoneButton();
    parts_.popovers.update();
    parts_.itemFileSelection.update();
    parts_.pointer.setTooltipPointer(hostingView_.pointerLocation());
    environment_.exclusionFrameDidChange();
}

} // namespace zelmar
