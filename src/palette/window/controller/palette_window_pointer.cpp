// The palette window controller's pointer side: concealing for auto-hide, hover eligibility, the
// pointer events of its three paths (local monitor, global subscription, tracking area), the
// subscription's upkeep, magnification, click-through of the drawing space and the interest
// regions handed to the global pointer monitor.

#include "palette/window/controller/palette_window_controller.h"

#include "palette/window/magnification/magnified_reach.h"
#include "palette/window/pointer/pointer_event_masks.h"
#include "palette/window/pointer/tooltip_pointer_signpost.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <chrono>

namespace zelmar {

namespace {

using platform::EventType;

// Releases, motion and drags of every button: what the local monitor watches.
constexpr platform::EventMask kLocalPointerMask = 0x0C0000F4;
// The global subscription's releases and drags while the local monitor is wanted, and without it.
constexpr std::uint64_t kWantedGlobalMask = 0x0C0000D4;
constexpr std::uint64_t kButtonGlobalMask = 0xD4;
// How long a palette takes to fade out when it cannot slide.
constexpr double kFadeSeconds = 0.075;

// Calls a callback that may be unset. An empty function is skipped, so callers need no check of
// their own.
template <typename Function, typename... Args> void notify(const Function& function, Args&&... args) {
    if (function) {
        function(std::forward<Args>(args)...);
    }
}

// The end of a conceal's fade: the palette stops taking clicks once it is gone.
Task<void> finishFade(std::weak_ptr<PaletteWindowController> controller, Clock& clock, double seconds,
                      std::function<void(PaletteWindowController&)> completion) {
    // The sleep holds just a weak reference, so a pending fade doesn't keep the controller alive.
    // A cancelled sleep ends the task without running `completion`, and a controller that went
    // away during the wait is left alone.
    try {
        co_await sleepFor(clock, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    } catch (const CancellationError&) {
        co_return;
    }
    if (const auto self = controller.lock()) {
        completion(*self);
    }
}

} // namespace

// MARK: Concealing

void PaletteWindowController::conceal(bool animated) {
    // Without active auto-hide this is a no-op, so callers may ask for a conceal at any time.
    if (!isAutoHideActive()) {
        return;
    }
    const double milliseconds = static_cast<double>(model_->configuration().autoHideAnimationMilliseconds);
    // Decided before `isRevealed_` is cleared below, because it reads that flag; computed later it
    // would always be false. A duration of 0 ms, a window that isn't visible or a missing solution
    // leads to the alpha branch instead of a slide.
    const bool slides = animated && isRevealed_ && panel_->window().isVisible() && isPresentable() &&
                        milliseconds > 0 && currentSolution_.has_value();
    // Must come before `updatePointerMonitors`: `wantsLocalPointerMonitor` reads this flag, so
    // clearing it first takes the local monitor away and reduces the global subscription to what
    // quick edit needs, or ends it.
    isRevealed_ = false;
    updatePointerMonitors();
    passesThroughDrawingSpace_ = false;
    clearTooltipPointer();
    updateMagnificationPointer(std::nullopt, std::nullopt, pointerLocation());
    model_->setIsVisibleForTooltips(false);
    tooltipPanel_->orderOut();
    popovers_->hideForConcealment();
    autoHide_->cancelAutoHidePoll();
    if (slides) {
        prepareAutoHideTransition();
        panel_->window().setIgnoresMouseEvents(true);
        if (autoHideTransition_) {
            // The configuration holds milliseconds and the animation takes seconds: 250 ms becomes
            // 0.25.
            panel_->setTargetFrame(autoHideTransition_->hiddenFrame(), true,
                                   ui::Animation::easeIn(milliseconds / 1000));
        }
        notify(onParavelExclusionFrameChanged);
    } else {
        // The window's alpha is what the window server shows: it drops at once, and the palette
        // stops taking clicks when the fade has run.
        panel_->window().setAlphaValue(0);
        // The wait is chosen from `autoHideTransition_` before `finishAutoHideTransition` runs
        // below, so keep this order. With a transition under way the wait is 0; without one it is
        // the 0.075 s of `kFadeSeconds`.
        spawn(*services_.mainExecutor,
              finishFade(weak_from_this(), *services_.clock, autoHideTransition_ ? 0 : kFadeSeconds,
                         [](PaletteWindowController& self) {
                             // The palette may have been revealed again, or its destruction begun,
                             // during the wait. Without this check a late completion would make a
                             // visible palette ignore clicks.
                             if (!self.isRevealed_ && !self.isBeingDestroyed_) {
                                 self.panel_->window().setIgnoresMouseEvents(true);
                                 notify(self.onParavelExclusionFrameChanged);
                             }
                         }));
        finishAutoHideTransition();
    }
    updateGhostWindowFrame();
    updateSnapResistanceWindow();
}

void PaletteWindowController::prepareAutoHideTransition() {
    // Idempotent: a transition already under way keeps the frames it was made with, so a conceal
    // that interrupts a reveal goes on with the same geometry. Without a solution there is nothing
    // to build one from.
    if (autoHideTransition_ || !currentSolution_) {
        return;
    }
    const Rect target = currentSolution_->windowFrame;
    // `contentRect` is relative to the window, while the transition works in screen space, hence
    // the offset by the window's origin. Content at (10, 5) in a window at (400, 0) becomes (410,
    // 5).
    autoHideTransition_ =
        AutoHideTransition{target, currentSolution_->contentRect.offsetBy(target.minX(), target.minY()), screen_.frame,
                           model_->configuration().edge};
    panel_->framePresentation()->setAutoHideTransitionScreenFrame(screen_.frame);
}

bool PaletteWindowController::isPointerHoverEligible(Point point) {
    const std::optional<std::int64_t> ghost =
        ghostWindow_ ? std::optional<std::int64_t>(ghostWindow_->windowNumber()) : std::nullopt;
    return hoverEligibility_.isPointerHoverEligible(point, panel_->window().windowNumber(), ghost, dockMaskFrames_,
                                                    pointerHoverSample_ ? &*pointerHoverSample_ : nullptr);
}

// MARK: Monitors and the subscription

bool PaletteWindowController::wantsLocalPointerMonitor() const {
    // The monitor needs an available, revealed palette and at least one consumer of motion:
    // tooltips, minimized-window hover or magnification. When one of these inputs changes,
    // `updatePointerMonitors` has to run again for the change to take effect.
    if (!isAvailable() || !isRevealed_) {
        return false;
    }
    return model_->configuration().appearance.showToolTips || model_->needsMinimizedWindowPolling() ||
           hostingView_->tracksMagnification;
}

void PaletteWindowController::updatePointerMonitors() {
    if (wantsLocalPointerMonitor()) {
        // Repeated calls keep the monitor that is already installed; a second one would deliver
        // each event twice.
        if (!pointerLocalMonitor_) {
            pointerLocalMonitor_ = services_.pointerInput->addLocalMonitor(
                kLocalPointerMask,
                [weakSelf =
                     weak_from_this()](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
                    if (const auto self = weakSelf.lock()) {
                        self->handleMonitoredPointerEvent(event, PointerEventSource::localMonitor, nullptr);
                    }
                    // The event is passed on unchanged, even when the controller is gone, so that
                    // watching never swallows input meant for a window.
                    return event;
                });
            // A failure is logged and leaves the member empty, so the next call tries again. The
            // global subscription is still updated below.
            if (!pointerLocalMonitor_) {
                Loggers::windows.error("Unable to monitor local palette pointer events for palette %{public}s",
                                       model_->id().uuidString());
            }
        }
    } else {
        removeLocalPointerMonitor();
    }
    // `updateGlobalPointerSubscription` computes and sends the regions just when this cache is
    // empty. Without the reset an existing subscription would keep its old regions.
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
}

void PaletteWindowController::removeLocalPointerMonitor() {
    // The event memory and the tooltip pointer are cleared even when no monitor is installed, so
    // this also serves as a reset for a palette that no longer wants one.
    pointerEventMemory_.forget();
    clearTooltipPointer();
    if (pointerLocalMonitor_) {
        services_.pointerInput->removeMonitor(*pointerLocalMonitor_);
        pointerLocalMonitor_.reset();
    }
}

void PaletteWindowController::unsubscribeGlobalPointer() {
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor) {
        services_.globalPointerMonitor->unsubscribe(*pointerGlobalMonitor_);
    }
    // Local state is cleared even without a monitor or a subscription, so repeated calls are
    // harmless. The event mask and the regions go with it, and a later subscription starts from
    // fresh values.
    pointerGlobalMonitor_.reset();
    globalPointerEvents_ = 0;
    cachedGlobalPointerInterestRegions_.reset();
}

void PaletteWindowController::updateGlobalPointerSubscription(std::optional<Point> point) {
    // Inside a pass the request is just recorded, and a later request replaces an earlier one,
    // including its point. The hover sample's point is copied now because the sample is set only
    // while an event is being judged and may be gone when the deferred update runs.
    if (globalPointerUpdateDepth_ > 0) {
        globalPointerUpdateIsPending_ = true;
        pendingGlobalPointerPoint_ = point                 ? point
                                     : pointerHoverSample_ ? std::optional<Point>(pointerHoverSample_->point)
                                                           : std::nullopt;
        return;
    }
    ++globalPointerSubscriptionUpdates_;
    GlobalPointerMonitor* monitor = services_.globalPointerMonitor.get();
    const bool quickEdit = isQuickEdit();
    const bool wantsLocal = wantsLocalPointerMonitor();
    if (monitor == nullptr || !isAvailable() || !(quickEdit || wantsLocal)) {
        unsubscribeGlobalPointer();
        return;
    }
    // An existing subscription gets the new regions here; a new one receives them with `subscribe`
    // below.
    if (!cachedGlobalPointerInterestRegions_) {
        cachedGlobalPointerInterestRegions_ = pointerInterestRegions();
        if (pointerGlobalMonitor_) {
            monitor->setInterestRegions(cachedGlobalPointerInterestRegions_, *pointerGlobalMonitor_);
        }
    }
    std::uint64_t mask = wantsLocal ? kWantedGlobalMask : kButtonGlobalMask;
    const Point judged = point                 ? *point
                         : pointerHoverSample_ ? pointerHoverSample_->point
                                               : hostingView_->pointerLocation();
    // While a button is held the motion bits stay as they were, so a drag that crosses the edge of
    // a region neither gains nor loses motion events midway. Otherwise motion is asked for when
    // quick edit or magnification needs it everywhere, or when the judged point lies in an
    // interest region.
    if (pointerGlobalMonitor_ && isPointerButtonHeld()) {
        mask |= globalPointerEvents_ & motionEventMask;
    } else if (quickEdit || hostingView_->tracksMagnification ||
               std::any_of(cachedGlobalPointerInterestRegions_->begin(), cachedGlobalPointerInterestRegions_->end(),
                           [&](const Rect& region) { return region.contains(judged); })) {
        mask |= motionEventMask;
    }
    if (!pointerGlobalMonitor_) {
        pointerGlobalMonitor_ = monitor->subscribe(
            mask, model_->id(), cachedGlobalPointerInterestRegions_,
            [weakSelf = weak_from_this()](GlobalPointerSample& sample) {
                if (const auto self = weakSelf.lock()) {
                    self->handleMonitoredPointerEvent(sample.event(), PointerEventSource::globalMonitor, &sample);
                }
            });
    } else if (mask != globalPointerEvents_) {
        monitor->setEvents(mask, *pointerGlobalMonitor_);
    }
    globalPointerEvents_ = mask;
}

// MARK: Pointer events

void PaletteWindowController::emitTooltipPointer(const platform::InputEvent& event, PointerEventSource source,
                                                 Point point) const {
    emitTooltipPointerSignpost(
        event, pointerEventSourceName(source),
        {panel_->window().windowNumber(), panel_->acceptsMouseMovedEvents, uptime(), event.location, point});
}

void PaletteWindowController::handleMonitoredPointerEvent(const platform::InputEvent& event, PointerEventSource source,
                                                          GlobalPointerSample* global,
                                                          const std::function<void(Point)>& continuation) {
    if (isBeingDestroyed_) {
        return;
    }
    // Events from the palette's own windows reset the global monitor's state for this subscription
    // as of the event's time. A global event comes from that monitor itself and is left out.
    if (source != PointerEventSource::globalMonitor && pointerGlobalMonitor_ && services_.globalPointerMonitor) {
        services_.globalPointerMonitor->resetPointerState(*pointerGlobalMonitor_, event.timestamp);
    }
    // One event can reach us by the local monitor and then by the tracking area: it is judged once.
    const PointerEventMemory::Arrival arrival =
        pointerEventMemory_.arrive(event, source, global, hostingView_->pointerLocation());
    const Point point = arrival.sample.point;
    // The sample is current for the length of this call: button state, hover eligibility and the
    // subscription update read it from the member. The previous one is put back at the end, so an
    // event handled within another returns to the outer sample. An early return added in between
    // would leave a stale sample behind.
    const std::optional<PointerHoverSample> kept = std::exchange(pointerHoverSample_, arrival.sample);
    if (continuation) {
        continuation(point);
    }
    if (source != PointerEventSource::trackingArea) {
        hostingView_->resetPointerIfOutside(hostingView_->windowPoint(point));
    }
    // A reused arrival skips the judgement, yet its continuation has already run and the
    // subscription is still brought up to date below.
    if (!arrival.reused) {
        ++judgedPointerEvents_;
        emitTooltipPointer(event, source, point);
        setTooltipPointer(point);
        handlePointerLocation(&event, point);
    }
    // Takes the sample as the judgement left it together with the one that arrived, so this has to
    // run before the previous sample is restored.
    pointerEventMemory_.finish(event, source, pointerHoverSample_, arrival.sample);
    if (source == PointerEventSource::globalMonitor) {
        refreshPointerPresence();
    }
    updateGlobalPointerSubscription();
    pointerHoverSample_ = kept;
}

void PaletteWindowController::refreshPointer(const std::string&) {
    if (isBeingDestroyed_) {
        return;
    }
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor) {
        services_.globalPointerMonitor->resetPointerState(*pointerGlobalMonitor_, uptime());
    }
    // There is no event here, so the pointer's present location is judged under a temporary
    // sample. It bypasses the event memory and doesn't count in `judgedPointerEvents_`. As with a
    // monitored event, the previous sample returns at the end.
    const Point point = hostingView_->pointerLocation();
    PointerHoverSample sample;
    sample.point = point;
    const std::optional<PointerHoverSample> kept = std::exchange(pointerHoverSample_, sample);
    hostingView_->resetPointerIfOutside(hostingView_->windowPoint(point));
    setTooltipPointer(point);
    handlePointerLocation(nullptr, point);
    refreshPointerPresence();
    updateGlobalPointerSubscription();
    pointerHoverSample_ = kept;
}

void PaletteWindowController::setIsDraggingPalette(bool dragging) {
    if (dragging == isDraggingPalette_) {
        return;
    }
    // Set before the steps below, since `isPointerButtonHeld` reads it and they must see the new
    // state. Ending a drag judges magnification anew at the pointer's present location; starting
    // one clears it.
    isDraggingPalette_ = dragging;
    pointerEventMemory_.forget();
    setTooltipPointer(hostingView_->pointerLocation());
    if (!dragging) {
        handlePointerLocation(nullptr, Point(), true);
        updateGlobalPointerSubscription();
    } else {
        updateMagnificationPointer(std::nullopt, std::nullopt, pointerLocation());
    }
}

bool PaletteWindowController::isPointerButtonHeld(const platform::InputEvent* event) const {
    std::optional<EventType> type;
    if (event) {
        type = event->type;
    } else if (pointerHoverSample_) {
        type = pointerHoverSample_->eventType;
    }
    // A global sample answers with the buttons it carries, so that one event is judged against one
    // button state; otherwise the live state is read.
    const std::uint32_t buttons = pointerHoverSample_ && pointerHoverSample_->global
                                      ? pointerHoverSample_->global->pressedMouseButtons()
                                      : services_.pointerInput->pressedMouseButtons();
    return zelmar::isPointerButtonHeld(type, isDraggingPalette_, buttons);
}

void PaletteWindowController::invalidateHoverSample(bool keepsResult) {
    if (!pointerHoverSample_) {
        return;
    }
    // With `keepsResult` the sample's result survives and just the global sample's window queries
    // are dropped.
    if (!keepsResult) {
        pointerHoverSample_->result.reset();
    }
    if (pointerHoverSample_->global) {
        pointerHoverSample_->global->invalidateWindowQueries();
    }
}

bool PaletteWindowController::isTooltipPointerEligible(Point point) {
    if (autoHideTransition_ && !autoHideTransition_->screenFrame.contains(point)) {
        return false;
    }
    if (!isAvailable() || !isRevealed_ || !panel_->window().isVisible()) {
        return false;
    }
    if (!model_->configuration().appearance.showToolTips && !model_->needsMinimizedWindowPolling()) {
        return false;
    }
    if (isPointerButtonHeld()) {
        return false;
    }
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    // Before any geometry has been presented there are no cell regions to test, so the whole
    // window frame stands in for them.
    if (!geometry) {
        return panel_->window().frame().contains(point) && isPointerHoverEligible(point);
    }
    for (const PaletteTooltipHitRegion& region : geometry->tooltipHitRegions) {
        if (region.cellFrame.contains(point) || (region.marginFrame && region.marginFrame->contains(point))) {
            return isPointerHoverEligible(point);
        }
    }
    return true;
}

// MARK: Magnification and click-through

bool PaletteWindowController::isInMagnificationRegion(Point point) const {
    const Rect panel = panel_->window().frame();
    const PaletteInteractionFrames base = baseInteractionFrames();
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    // The presented metrics win over the model's, so the region matches what is on screen while a
    // new layout has yet to be presented.
    const PaletteMetrics metrics = geometry && geometry->metrics ? *geometry->metrics : model_->layoutMetrics();
    MagnificationRegionInputs inputs;
    inputs.transitionScreenFrame =
        autoHideTransition_ ? std::optional<Rect>(autoHideTransition_->screenFrame) : std::nullopt;
    // The base frames are relative to the panel and `point` is in screen space: a background at x
    // 20 in a panel at x 400 is tested at x 420.
    inputs.backgroundFrame = base.background.offsetBy(panel.minX(), panel.minY());
    inputs.marginBand = base.marginBand.offsetBy(panel.minX(), panel.minY());
    inputs.pointerIsMagnifying = panel_->framePresentation()->magnificationPointer().current.has_value();
    if (geometry) {
        inputs.magnifiedBackgroundFrame = geometry->magnifiedBackgroundFrame;
        inputs.magnifiedMarginFrame = geometry->magnifiedMarginFrame;
        if (isEditing()) {
            inputs.magnifiedEditFrame = geometry->magnifiedEditFrame;
        }
    }
    inputs.edge = model_->configuration().edge;
    inputs.iconSize = metrics.iconSize * metrics.runtimeScale();
    inputs.magnificationAmount = model_->configuration().appearance.magnificationAmount;
    return zelmar::isInMagnificationRegion(point, inputs);
}

void PaletteWindowController::handlePointerLocation(const platform::InputEvent* event, Point point,
                                                    bool usesCurrentLocation,
                                                    std::optional<ContinuousInstant> instant) {
    if (!isAvailable() || !isRevealed_ || !hostingView_->tracksMagnification) {
        return;
    }
    if (usesCurrentLocation) {
        point = hostingView_->pointerLocation();
    }
    const bool inside = isInMagnificationRegion(point);
    // Runs before the eligibility check because it may change whether the window ignores the
    // mouse, and it then drops window queries that no longer hold.
    updateClickThrough(point);
    if (inside && !isPointerButtonHeld(event) && isPointerHoverEligible(point)) {
        updateMagnificationPointer(point, instant, point);
    } else {
        updateMagnificationPointer(std::nullopt, instant, point);
    }
}

void PaletteWindowController::updateMagnificationTracking() {
    const bool wanted = model_->configuration().appearance.magnificationEnabled && isPresentable();
    updateMagnificationDrawingOutset();
    if (hostingView_->tracksMagnification != wanted) {
        hostingView_->tracksMagnification = wanted;
        hostingView_->refreshTrackingArea();
        if (!wanted && hostingView_->onMagnificationPointerChanged) {
            hostingView_->onMagnificationPointerChanged(std::nullopt);
        }
    }
    if (wanted) {
        handlePointerLocation(nullptr, Point(), true);
        return;
    }
    updateMagnificationPointer(std::nullopt, std::nullopt, pointerLocation());
    // Click-through is undone for a revealed palette, but a concealed one must go on ignoring
    // clicks, hence `!isRevealed_` rather than false.
    if (passesThroughDrawingSpace_) {
        passesThroughDrawingSpace_ = false;
        panel_->window().setIgnoresMouseEvents(!isRevealed_);
    }
}

void PaletteWindowController::updateMagnificationDrawingOutset() {
    double outset = 0;
    // Magnification that is switched off while still presented keeps its outset, so the drawing
    // space doesn't shrink under enlarged items. Once nothing magnified is presented, the next
    // call brings it to 0.
    if (isPresentable() && (model_->configuration().appearance.magnificationEnabled ||
                            panel_->framePresentation()->hasPresentedMagnification())) {
        const PaletteMetrics metrics = model_->layoutMetrics();
        outset = magnificationDrawingOutset(metrics.iconSize * metrics.runtimeScale());
    }
    if (panel_->magnificationDrawingOutset() == outset) {
        return;
    }
    panel_->setMagnificationDrawingOutset(outset);
    panel_->setNeedsDrawingEnvelopeUpdate();
    panel_->scheduleFrameUpdate();
}

void PaletteWindowController::updateClickThrough(Point point) {
    if (!(hostingView_->tracksMagnification || autoHideTransition_) || !isRevealed_ || !isPresentable()) {
        return;
    }
    const bool passes =
        passesClicksThrough(point, panel_->containsInteractivePoint(point),
                            autoHideTransition_ ? std::optional<Rect>(autoHideTransition_->screenFrame) : std::nullopt);
    // Both the flag and the window are compared, because `conceal` clears the flag yet makes the
    // window ignore the mouse. The flag alone could match while the window still ignores clicks.
    if (passesThroughDrawingSpace_ == passes && panel_->window().ignoresMouseEvents() == passes) {
        return;
    }
    passesThroughDrawingSpace_ = passes;
    panel_->window().setIgnoresMouseEvents(passes);
    invalidateHoverSample(true);
}

// Gathers the screen areas where the pointer matters to this palette. The subscription caches the
// result, so a change to any input here, such as the geometry, the ghost window or edit mode,
// takes effect only after that cache is reset.
std::vector<Rect> PaletteWindowController::pointerInterestRegions() const {
    PointerInterestInputs inputs;
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    inputs.paletteFrame = presentedFrameOrTransitionTarget();
    inputs.interactionFrame = panel_->interactionFrame();
    if (geometry) {
        for (const auto& region : geometry->tooltipHitRegions) {
            inputs.tooltipFrames.push_back(region.cellFrame);
            if (region.marginFrame) {
                inputs.tooltipFrames.push_back(*region.marginFrame);
            }
        }
    }
    inputs.tracksMagnification = hostingView_->tracksMagnification;
    inputs.backgroundFrame = backgroundScreenFrame();
    // The union covers the background at rest and magnified: x 400 to 1000 joined with x 380 to
    // 1020 gives 380 to 1020.
    if (geometry && geometry->magnifiedBackgroundFrame) {
        inputs.backgroundFrame = inputs.backgroundFrame.unionWith(*geometry->magnifiedBackgroundFrame);
    }
    inputs.edge = model_->configuration().edge;
    const PaletteMetrics metrics = geometry && geometry->metrics ? *geometry->metrics : model_->layoutMetrics();
    inputs.reach = magnifiedReach(metrics.iconSize * metrics.runtimeScale(),
                                  model_->configuration().appearance.magnificationAmount);
    if (geometry) {
        inputs.magnifiedMarginFrame = geometry->magnifiedMarginFrame;
        if (isEditing()) {
            inputs.magnifiedEditFrame = geometry->magnifiedEditFrame;
        }
    }
    if (ghostWindow_) {
        inputs.ghostWindowFrame = ghostWindow_->frame();
    }
    if (isQuickEdit() && doneButton_->shouldBeVisible()) {
        inputs.doneButtonFrame = doneButton_->visibleFrame();
    }
    return zelmar::pointerInterestRegions(inputs);
}

} // namespace zelmar
