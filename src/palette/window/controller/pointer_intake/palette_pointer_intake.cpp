/*
 * Judges where the pointer is for one palette window and passes the result to the tooltip pointer,
 * magnification and pointer presence. Events come from the local monitor, the global subscription
 * and the tracking area, and meet in `handleMonitoredPointerEvent`; `refresh` judges the current
 * location without needing an event. While a judgement runs, `hoverSample_` holds its sample,
 * which the eligibility tests, the button test and the subscription all read, so they agree on one
 * point. The interest regions built here decide which motion the subscription asks for, and let
 * local motion outside them be passed over.
 */
#include "palette/window/controller/pointer_intake/palette_pointer_intake.h"

#include "palette/window/magnification/magnified_reach.h"
#include "palette/window/pointer/tooltip_pointer_signpost.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>

namespace zelmar {

namespace {

// Releases, motion and drags of every button: what the local monitor watches.
constexpr platform::EventMask kLocalPointerMask = 0x0C0000F4;

// Wraps a window server that may be null. Without one the window number at a point is 0 and the
// window order is nullopt; a failed query also gives nullopt, so it can be told apart from an
// empty list.
PaletteHoverEligibility::Environment
hoverEnvironment(platform::WindowServer* server,
                 std::function<std::optional<std::int64_t>(std::int64_t, Point)> dockMaskRoutedWindowNumber) {
    return {[server](Point point) -> std::int64_t { return server ? server->windowNumberAt(point) : 0; },
            [server]() -> std::optional<std::vector<std::int64_t>> {
                if (!server) {
                    return std::nullopt;
                }
                auto numbers = server->windowNumbers(platform::WindowNumberScope::allApplications);
                if (!numbers) {
                    return std::nullopt;
                }
                return std::vector<std::int64_t>(numbers->begin(), numbers->end());
            },
            std::move(dockMaskRoutedWindowNumber)};
}

// Rect::unionWith, step for step, kept inline for two rects of non-negative size: the interest
// regions unite every tooltip frame of every presented frame.
[[gnu::always_inline]] inline Rect unitedWith(const Rect& united, const Rect& other) {
    // The inline path holds just for plain rects; null or negative sizes go to the general union.
    // For example, x 0 with width 10 united with x 5 with width 10 gives x 0 and width max(10, 15)
    // - 0 = 15.
    if (united.isNull() || other.isNull() || united.size.width < 0 || united.size.height < 0 || other.size.width < 0 ||
        other.size.height < 0) {
        return united.unionWith(other);
    }
    const double x = std::min(united.origin.x, other.origin.x);
    const double y = std::min(united.origin.y, other.origin.y);
    return {x, y, std::max(united.origin.x + united.size.width, other.origin.x + other.size.width) - x,
            std::max(united.origin.y + united.size.height, other.origin.y + other.size.height) - y};
}

} // namespace

// The callbacks given to the subscription capture `this`, so the object must stay where it was
// built. The sample callback also goes through `lifetime_.guard`, since the monitor keeps it and
// may hold it longer than this object lives.
PalettePointerIntake::PalettePointerIntake(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                                           PaletteHostingView& hostingView, const PaletteWindowStatus& status,
                                           const PaletteWindowGeometryServices& geometry, Facilities facilities,
                                           OwnerLifetime lifetime, Environment environment)
    : model_(std::move(model)), panel_(panel), hostingView_(hostingView), status_(status), geometry_(geometry),
      pointerInput_(facilities.pointerInput), clock_(facilities.clock), lifetime_(std::move(lifetime)),
      environment_(std::move(environment)),
      hoverEligibility_(model_->id(), hoverEnvironment(facilities.windowServer, facilities.dockMaskRoutedWindowNumber)),
      subscription_(std::move(facilities.globalPointerMonitor), model_->id(), status,
                    PaletteGlobalPointerSubscription::Environment{
                        [this] { return wantsLocalPointerMonitor(); },
                        [this] { return hostingView_.tracksMagnification; }, [this] { return isPointerButtonHeld(); },
                        [this] { return hoverSample_ ? std::optional<Point>(hoverSample_->point) : std::nullopt; },
                        [this] { return hostingView_.pointerLocation(); }, [this] { return interestRegions(); },
                        lifetime_.guard([this](GlobalPointerSample& sample) {
                            handleMonitoredPointerEvent(sample.event(), PointerEventSource::globalMonitor, &sample);
                        })}) {}

// MARK: Monitors

bool PalettePointerIntake::wantsLocalPointerMonitor() const {
    // The availability test upholds what the subscription relies on: it treats a wanted local
    // monitor as proof that the window is available.
    if (!status_.isAvailable() || !status_.isRevealed()) {
        return false;
    }
    return model_->configuration().appearance.showToolTips || model_->needsMinimizedWindowPolling() ||
           hostingView_.tracksMagnification;
}

// Can be called repeatedly: an installed local monitor is kept, and one that could not be added is
// tried again on the next call. The interest is renewed in either case, because the global
// subscription depends on the same conditions.
void PalettePointerIntake::updateMonitors() {
    if (wantsLocalPointerMonitor()) {
        if (!localMonitor_) {
            localMonitor_ = pointerInput_.addLocalMonitor(
                kLocalPointerMask, [guarded = lifetime_.guard([this](const platform::InputEvent& event) {
                    handleMonitoredPointerEvent(event, PointerEventSource::localMonitor, nullptr);
                })](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
                    guarded(event);
                    // The event is handed back unchanged, so watching it doesn't consume it.
                    return event;
                });
            if (!localMonitor_) {
                Loggers::windows.error("Unable to monitor local palette pointer events for palette %{public}s",
                                       model_->id().uuidString());
            }
        }
    } else {
        removeLocalMonitor();
    }
    pointerInterestDidChange();
}

void PalettePointerIntake::stopMonitoring() {
    removeLocalMonitor();
    subscription_.unsubscribe();
}

void PalettePointerIntake::pointerInterestDidChange(std::optional<Point> point) {
    // The regions must be dropped first, or the update would reuse the old ones. Under a deferral
    // the drop still happens at once, and until the update runs there are no regions, so
    // `passesOverOutsideMotion` lets every event through to be judged.
    subscription_.invalidateInterestRegions();
    subscription_.update(point);
}

void PalettePointerIntake::removeLocalMonitor() {
    // The remembered events and the tooltip pointer are cleared even when no monitor was
    // installed, so nothing stays behind from events of the tracking area or the global monitor.
    forgetEvents();
    clearTooltipPointer();
    if (localMonitor_) {
        pointerInput_.removeMonitor(*localMonitor_);
        localMonitor_.reset();
    }
}

std::vector<Rect> PalettePointerIntake::interestRegions() const {
    PointerInterestInputs inputs;
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    // The palette's region is the frame, the interaction frame and every tooltip cell and margin,
    // united here in the order the rule unites them (so to the same bits), without a list of a few
    // hundred frames per presented frame.
    Rect palette = geometry_.presentedFrameOrTransitionTarget().unionWith(panel_.interactionFrame());
    if (geometry) {
        for (const auto& region : geometry->tooltipHitRegions) {
            palette = unitedWith(palette, region.cellFrame);
            if (region.marginFrame) {
                palette = unitedWith(palette, *region.marginFrame);
            }
        }
    }
    inputs.paletteFrame = palette;
    // The interaction frame is already part of `palette`, so a null rect is passed here rather
    // than uniting it twice.
    inputs.interactionFrame = Rect::null();
    inputs.tracksMagnification = hostingView_.tracksMagnification;
    inputs.backgroundFrame = geometry_.backgroundScreenFrame();
    if (geometry && geometry->magnifiedBackgroundFrame) {
        inputs.backgroundFrame = inputs.backgroundFrame.unionWith(*geometry->magnifiedBackgroundFrame);
    }
    inputs.edge = model_->configuration().edge;
    // `storage` must outlive `metrics`, which may refer to it.
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = geometry_.presentedMetrics(storage);
    // The reach is computed from the icon size at its runtime scale: size 48 at scale 0.5 goes in
    // as 24.
    inputs.reach = magnifiedReach(metrics.iconSize * metrics.runtimeScale(),
                                  model_->configuration().appearance.magnificationAmount);
    if (geometry) {
        inputs.magnifiedMarginFrame = geometry->magnifiedMarginFrame;
        if (status_.isEditing()) {
            inputs.magnifiedEditFrame = geometry->magnifiedEditFrame;
        }
    }
    if (const platform::OwnWindow* ghost = environment_.ghostWindow()) {
        inputs.ghostWindowFrame = ghost->frame();
    }
    if (status_.isQuickEdit()) {
        inputs.doneButtonFrame = environment_.visibleDoneButtonFrame();
    }
    return pointerInterestRegions(inputs);
}

// MARK: Pointer events

double PalettePointerIntake::uptime() const {
    return platform::eventTimestamp(clock_.now());
}

void PalettePointerIntake::emitTooltipPointer(const platform::InputEvent& event, PointerEventSource source,
                                              Point point) const {
    // The clock is read only for a signpost that is kept.
    if (!Signposter(Loggers::windows).isEnabled()) {
        return;
    }
    emitTooltipPointerSignpost(
        event, pointerEventSourceName(source),
        {panel_.window().windowNumber(), panel_.acceptsMouseMovedEvents, uptime(), event.location, point});
}

// Judges one event from start to end. `global` is null unless the event came from the global
// monitor, and `continuation` gets the judged point before the tooltip pointer and magnification
// follow it.
void PalettePointerIntake::handleMonitoredPointerEvent(const platform::InputEvent& event, PointerEventSource source,
                                                       GlobalPointerSample* global,
                                                       const std::function<void(Point)>& continuation) {
    if (status_.isBeingDestroyed()) {
        return;
    }
    // An event that arrived by another way makes the global monitor's remembered pointer state out
    // of date, so it is reset as of this event's time. This comes before the shortcut below, so
    // passed-over motion resets it too.
    if (source != PointerEventSource::globalMonitor) {
        subscription_.resetPointerState(event.timestamp);
    }
    if (passesOverOutsideMotion(event, source)) {
        return;
    }
    // One event can reach us by the local monitor and then by the tracking area: it is judged once.
    const PointerEventMemory::Arrival arrival =
        eventMemory_.arrive(event, source, global, hostingView_.pointerLocation());
    const Point point = arrival.sample.point;
    // The sample is installed for the length of this call and the former one is put back at the
    // end, so a judgement started inside another doesn't lose the outer sample. An early return
    // added between the two would leave a stale sample behind.
    const std::optional<PointerHoverSample> kept = std::exchange(hoverSample_, arrival.sample);
    // Runs for a reused arrival too, as the caller waits for the point whether or not the event is
    // judged again.
    if (continuation) {
        continuation(point);
    }
    if (source != PointerEventSource::trackingArea) {
        hostingView_.resetPointerIfOutside(hostingView_.windowPoint(point));
    }
    if (!arrival.reused) {
        ++judgedPointerEvents_;
        emitTooltipPointer(event, source, point);
        setTooltipPointer(point);
        environment_.followPointer(&event, point);
    }
    // `hoverSample_` may have gained or lost results during the judgement, while `arrival.sample`
    // is as it was at the start; the memory is given both.
    eventMemory_.finish(event, source, hoverSample_, arrival.sample);
    if (source == PointerEventSource::globalMonitor) {
        environment_.refreshPointerPresence();
    }
    // Must come before the former sample is put back: without a point of its own, the update asks
    // for the one in `hoverSample_`.
    subscription_.update();
    hoverSample_ = kept;
}

// Returns true when local motion outside every interest region needs no full judgement. The first
// such motion after the regions change is still judged, so that the effects of leaving them are
// carried out. With revision 7, the first outside event stores 7 and is judged, the next ones are
// passed over, and a change to 8 makes the next one judged again.
bool PalettePointerIntake::passesOverOutsideMotion(const platform::InputEvent& event, PointerEventSource source) {
    const std::optional<std::vector<Rect>>& regions = subscription_.interestRegions();
    if (source != PointerEventSource::localMonitor || !platform::isPointerMotion(event.type) || !regions ||
        environment_.autoHideTransition()) {
        // Other event types, missing regions and a running auto-hide transition need the full
        // judgement, and end the run of outside motion.
        outsideJudgedAt_.reset();
        return false;
    }
    const Point point = hostingView_.pointerLocation();
    if (std::any_of(regions->begin(), regions->end(), [&](const Rect& region) { return region.contains(point); })) {
        outsideJudgedAt_.reset();
        return false;
    }
    const std::uint64_t revision = subscription_.interestRevision();
    if (outsideJudgedAt_ != revision) {
        outsideJudgedAt_ = revision;
        return false;
    }
    // The judgement would find this point as it found the last one; only the tooltip pointer moves.
    eventMemory_.forget();
    PaletteWindowFramePresentation& presentation = *panel_.framePresentation();
    // The point is moved only if a tooltip pointer is already set; eligibility isn't tested here,
    // so a cleared pointer must stay cleared.
    if (presentation.tooltipPointerInScreen) {
        presentation.tooltipPointerInScreen = point;
        presentation.tooltipPointerDidChange();
    }
    return true;
}

// Judges the pointer where it is now, for changes that come without a new event. It bypasses the
// event memory and the outside-motion shortcut, so it does the full work each time; `event` and
// `sourceName` serve the signpost, and the event also gives the sample its type.
void PalettePointerIntake::refresh(const std::optional<platform::InputEvent>& event, std::string_view sourceName) {
    if (status_.isBeingDestroyed()) {
        return;
    }
    subscription_.resetPointerState(uptime());
    // Makes the next local motion outside the regions be judged in full, whatever was judged there
    // before.
    outsideJudgedAt_.reset();
    const Point point = hostingView_.pointerLocation();
    PointerHoverSample sample;
    sample.point = point;
    if (event) {
        sample.eventType = event->type;
    }
    // As in event handling, the sample stands in `hoverSample_` until the subscription has been
    // updated, then the former one returns.
    const std::optional<PointerHoverSample> kept = std::exchange(hoverSample_, sample);
    hostingView_.resetPointerIfOutside(hostingView_.windowPoint(point));
    if (event) {
        emitTooltipPointerSignpost(
            *event, sourceName,
            {panel_.window().windowNumber(), panel_.acceptsMouseMovedEvents, uptime(), event->location, point});
    }
    setTooltipPointer(point);
    environment_.followPointer(event ? &*event : nullptr, point);
    environment_.refreshPointerPresence();
    subscription_.update();
    hoverSample_ = kept;
}

void PalettePointerIntake::setIsDraggingPalette(bool dragging) {
    if (dragging == isDraggingPalette_) {
        return;
    }
    // Set before anything is judged below, since `isPointerButtonHeld` takes the drag into
    // account.
    isDraggingPalette_ = dragging;
    forgetEvents();
    setTooltipPointer(hostingView_.pointerLocation());
    if (!dragging) {
        // After a drag the pointer is followed again before the subscription is updated; at the
        // start of one the magnification pointer is just cleared and the subscription keeps its
        // mask.
        environment_.followCurrentPointer();
        subscription_.update();
    } else {
        environment_.clearMagnificationPointer();
    }
}

// MARK: Judgement

bool PalettePointerIntake::isPointerButtonHeld(const platform::InputEvent* event) const {
    std::optional<platform::EventType> type;
    if (event) {
        type = event->type;
    } else if (hoverSample_) {
        type = hoverSample_->eventType;
    }
    const std::uint32_t buttons = hoverSample_ && hoverSample_->global ? hoverSample_->global->pressedMouseButtons()
                                                                       : pointerInput_.pressedMouseButtons();
    return zelmar::isPointerButtonHeld(type, isDraggingPalette_, buttons);
}

// The current sample is passed along so that its results can be shared within one judgement;
// outside of one it is null. A missing ghost window is nullopt rather than a number that might
// match a real window.
bool PalettePointerIntake::isPointerHoverEligible(Point point) {
    const platform::OwnWindow* ghostWindow = environment_.ghostWindow();
    const std::optional<std::int64_t> ghost =
        ghostWindow ? std::optional<std::int64_t>(ghostWindow->windowNumber()) : std::nullopt;
    return hoverEligibility_.isPointerHoverEligible(point, panel_.window().windowNumber(), ghost,
                                                    environment_.dockMaskFrames(),
                                                    hoverSample_ ? &*hoverSample_ : nullptr);
}

bool PalettePointerIntake::isShownForPointer() const {
    return status_.isAvailable() && status_.isRevealed() && panel_.window().isVisible();
}

bool PalettePointerIntake::isViewPointerHoverEligible(Point point) {
    return isShownForPointer() && isPointerHoverEligible(point);
}

std::optional<std::vector<std::int64_t>> PalettePointerIntake::windowOrderForHover() {
    return hoverEligibility_.windowOrderForHover(hoverSample_ ? &*hoverSample_ : nullptr);
}

// Called when something the current sample's answers rest on has changed. With `keepsResult` the
// hover result stays, but the window queries of a global sample are dropped either way. Outside a
// judgement there is nothing to drop.
void PalettePointerIntake::invalidateHoverSample(bool keepsResult) {
    if (!hoverSample_) {
        return;
    }
    if (!keepsResult) {
        hoverSample_->result.reset();
    }
    if (hoverSample_->global) {
        hoverSample_->global->invalidateWindowQueries();
    }
}

// MARK: Tooltip pointer

bool PalettePointerIntake::isTooltipPointerEligible(Point point) {
    const auto& transition = environment_.autoHideTransition();
    // During an auto-hide transition, points outside its screen frame are refused whatever the
    // window's own frame says.
    if (transition && !transition->screenFrame.contains(point)) {
        return false;
    }
    if (!isShownForPointer()) {
        return false;
    }
    if (!model_->configuration().appearance.showToolTips && !model_->needsMinimizedWindowPolling()) {
        return false;
    }
    if (isPointerButtonHeld()) {
        return false;
    }
    const PaletteWindowFramePresentation& presentation = *panel_.framePresentation();
    // Before any geometry is presented there are no tooltip items to test, so the window's frame
    // stands in for them and the hover test is always required.
    if (!presentation.presentedGeometry()) {
        return panel_.window().frame().contains(point) && isPointerHoverEligible(point);
    }
    // A point over no tooltip item is accepted without the hover test, so true doesn't mean that
    // there is an item under the pointer.
    return !presentation.hoveredTooltipItem(point) || isPointerHoverEligible(point);
}

void PalettePointerIntake::setTooltipPointer(Point point) {
    PaletteWindowFramePresentation& presentation = *panel_.framePresentation();
    // An unset predicate counts as eligible. A view that doesn't track the pointer, or a refused
    // point, clears the tooltip pointer instead of keeping the last one.
    const bool eligible = !hostingView_.tooltipPointerIsEligible || hostingView_.tooltipPointerIsEligible(point);
    presentation.tooltipPointerInScreen =
        hostingView_.tracksPointer && eligible ? std::optional<Point>(point) : std::nullopt;
    // Announced even if the value is the same as before, so listeners can't take a call as proof
    // of movement.
    presentation.tooltipPointerDidChange();
}

// Clears without asking for eligibility, so it also works while the monitors are being taken down.
void PalettePointerIntake::clearTooltipPointer() {
    PaletteWindowFramePresentation& presentation = *panel_.framePresentation();
    presentation.tooltipPointerInScreen.reset();
    presentation.tooltipPointerDidChange();
}

} // namespace zelmar
