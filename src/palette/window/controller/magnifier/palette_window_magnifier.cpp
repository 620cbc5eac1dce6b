/*
 * Turns pointer positions into a magnification point, a click-through flag and a window order for
 * one palette panel. A sample enters through `followPointer`, which tests the region, settles
 * click-through and passes a point or none to `updatePointer`; there the step from none to a point
 * raises the panel and the step back may tell auto-hide. The current point lives in the panel's
 * frame presentation, while this class remembers the flag it applied and the panel it was raised
 * over, which `restoreOrdering` uses to put it back.
 */
#include "palette/window/controller/magnifier/palette_window_magnifier.h"

#include "palette/window/magnification/magnified_reach.h"

#include <algorithm>
#include <iterator>

namespace zelmar {

PaletteWindowMagnifier::PaletteWindowMagnifier(std::shared_ptr<PaletteModel> model, PalettePanel& panel,
                                               PaletteHostingView& hostingView, const PaletteWindowStatus& status,
                                               const PaletteWindowGeometryServices& geometry,
                                               platform::PointerInput& pointerInput, Environment environment)
    : model_(std::move(model)), panel_(panel), hostingView_(hostingView), status_(status), geometry_(geometry),
      pointerInput_(pointerInput), environment_(std::move(environment)) {}

bool PaletteWindowMagnifier::isInMagnificationRegion(Point point) const {
    const Rect panel = panel_.window().frame();
    const PaletteInteractionFrames base = geometry_.baseInteractionFrames();
    const auto& geometry = panel_.framePresentation()->presentedGeometry();
    // Must outlive `metrics`, which may refer into it.
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = geometry_.presentedMetrics(storage);
    const auto& transition = environment_.autoHideTransition();
    MagnificationRegionInputs inputs;
    inputs.transitionScreenFrame = transition ? std::optional<Rect>(transition->screenFrame) : std::nullopt;
    // The base frames are relative to the panel and the point is in screen space: a frame at (10,
    // 5) in a panel at (100, 0) is tested at (110, 5).
    inputs.backgroundFrame = base.background.offsetBy(panel.minX(), panel.minY());
    inputs.marginBand = base.marginBand.offsetBy(panel.minX(), panel.minY());
    inputs.pointerIsMagnifying = panel_.framePresentation()->magnificationPointer().current.has_value();
    if (geometry) {
        inputs.magnifiedBackgroundFrame = geometry->magnifiedBackgroundFrame;
        inputs.magnifiedMarginFrame = geometry->magnifiedMarginFrame;
        if (status_.isEditing()) {
            inputs.magnifiedEditFrame = geometry->magnifiedEditFrame;
        }
    }
    inputs.edge = model_->configuration().edge;
    inputs.iconSize = metrics.iconSize * metrics.runtimeScale();
    inputs.magnificationAmount = model_->configuration().appearance.magnificationAmount;
    // Qualified because the plain name would find this member instead of the free function.
    return zelmar::isInMagnificationRegion(point, inputs);
}

void PaletteWindowMagnifier::followPointer(const platform::InputEvent* event, Point point, bool usesCurrentLocation,
                                           std::optional<ContinuousInstant> instant) {
    if (!status_.isAvailable() || !status_.isRevealed() || !hostingView_.tracksMagnification) {
        return;
    }
    if (usesCurrentLocation) {
        point = hostingView_.pointerLocation();
    }
    // Taken before click-through is settled; a change there invalidates the hover sample, so hover
    // eligibility is asked only afterwards.
    const bool inside = isInMagnificationRegion(point);
    // Available, revealed and tracking magnification: what the click-through rule checks first
    // holds already, and reading it again would ask the model the same questions a second time.
    applyClickThrough(point, environment_.autoHideTransition());
    if (inside && !environment_.isPointerButtonHeld(event) && environment_.isPointerHoverEligible(point)) {
        updatePointer(point, instant, point);
    } else {
        // The point is empty but the location still goes along, since the exit test needs to know
        // where the pointer went.
        updatePointer(std::nullopt, instant, point);
    }
}

void PaletteWindowMagnifier::updateTracking() {
    const bool wanted = model_->configuration().appearance.magnificationEnabled && status_.isPresentable();
    updateDrawingOutset();
    if (hostingView_.tracksMagnification != wanted) {
        hostingView_.tracksMagnification = wanted;
        hostingView_.refreshTrackingArea();
        if (!wanted && hostingView_.onMagnificationPointerChanged) {
            hostingView_.onMagnificationPointerChanged(std::nullopt);
        }
    }
    // The pointer may already rest on the palette when tracking starts, so its present location is
    // sampled without waiting for a move. The empty `Point()` is only a placeholder.
    if (wanted) {
        followPointer(nullptr, Point(), true);
        return;
    }
    clearPointer();
    // Undoes only a pass-through applied here: a revealed panel takes clicks again, a concealed
    // one goes on ignoring them.
    if (passesThroughDrawingSpace_) {
        passesThroughDrawingSpace_ = false;
        panel_.window().setIgnoresMouseEvents(!status_.isRevealed());
    }
}

void PaletteWindowMagnifier::updateDrawingOutset() {
    double outset = 0;
    // Room is kept while a magnification is still presented, even after the setting is switched
    // off, so that it is not cut short.
    if (status_.isPresentable() && (model_->configuration().appearance.magnificationEnabled ||
                                    panel_.framePresentation()->hasPresentedMagnification())) {
        const PaletteMetrics metrics = model_->layoutMetrics();
        outset = magnificationDrawingOutset(metrics.iconSize * metrics.runtimeScale());
    }
    // The same inputs give the same bits, so exact comparison is enough to avoid scheduling a
    // frame update on each call.
    if (panel_.magnificationDrawingOutset() == outset) {
        return;
    }
    panel_.setMagnificationDrawingOutset(outset);
    panel_.setNeedsDrawingEnvelopeUpdate();
    panel_.scheduleFrameUpdate();
}

void PaletteWindowMagnifier::updateClickThrough(Point point) {
    const auto& transition = environment_.autoHideTransition();
    // A running slide also needs the flag kept up to date, even with magnification tracking off.
    if (!(hostingView_.tracksMagnification || transition) || !status_.isRevealed() || !status_.isPresentable()) {
        return;
    }
    applyClickThrough(point, transition);
}

void PaletteWindowMagnifier::applyClickThrough(Point point, const std::optional<AutoHideTransition>& transition) {
    const bool passes = passesClicksThrough(point, panel_.containsInteractivePoint(point),
                                            transition ? std::optional<Rect>(transition->screenFrame) : std::nullopt);
    // The window's own flag is compared too, because it can be set elsewhere: remembered true with
    // the window at false must be applied again.
    if (passesThroughDrawingSpace_ == passes && panel_.window().ignoresMouseEvents() == passes) {
        return;
    }
    passesThroughDrawingSpace_ = passes;
    panel_.window().setIgnoresMouseEvents(passes);
    environment_.invalidateHoverSample(true);
}

// Acts on changes: none to a point is an entry, a point to none an exit, and one point to another
// only moves the magnification. `location` is where the pointer really is, also when `point` is
// empty.
void PaletteWindowMagnifier::updatePointer(std::optional<Point> point, std::optional<ContinuousInstant> instant,
                                           Point location) {
    // A held button counts as no point, so a press ends a running magnification and a drag cannot
    // start one.
    if (environment_.isPointerButtonHeld(nullptr)) {
        point.reset();
    }
    PaletteWindowFramePresentation& presentation = *panel_.framePresentation();
    // Read before the new point is stored, which would overwrite the answer.
    const bool wasMagnifying = presentation.magnificationPointer().current.has_value();
    // Also true when both are empty, so an exit is not reported twice.
    if (presentation.magnificationPointer().current == point) {
        return;
    }
    presentation.setMagnificationPoint(point);
    if (point && !wasMagnifying) {
        const PaletteLayer layer = model_->configuration().layer;
        if (!status_.isEditing() && layer == PaletteLayer::autoRaise) {
            panel_.window().orderFront();
        } else if (status_.isEditing() || layer == PaletteLayer::floating) {
            // Must be looked up before `orderFront`, after which the panel in front would no
            // longer be there to find. One already remembered is kept, so a second entry before
            // `restoreOrdering` does not lose the original place.
            if (!orderingSuccessor_) {
                orderingSuccessor_ = palettePanelInFront();
            }
            panel_.window().orderFront();
        }
        if (status_.isAutoHideActive()) {
            environment_.autoHidePointerEntered(location, instant);
        }
    } else if (!point && wasMagnifying) {
        // The point can be cleared with the pointer still over the palette, as when a button is
        // pressed there. Auto-hide hears of an exit only if the pointer is off both the ghost
        // window and the region.
        const platform::OwnWindow* ghost = environment_.ghostWindow();
        const bool inGhost = ghost && ghost->frame().contains(location);
        const bool inRegion = hostingView_.tracksMagnification && isInMagnificationRegion(location);
        if (status_.isAutoHideActive() && !status_.isEditing() && !inGhost && !inRegion) {
            environment_.autoHidePointerExited(location, instant);
        }
    }
}

void PaletteWindowMagnifier::viewPointerChanged(std::optional<Point> point) {
    if (!status_.isPresentable() || !status_.isRevealed()) {
        return;
    }
    if (point) {
        followPointer(nullptr, *point);
    } else {
        clearPointer();
    }
}

void PaletteWindowMagnifier::clearPointer() {
    // No event carries a location here, so the pointer input is asked for it.
    updatePointer(std::nullopt, std::nullopt, pointerInput_.mouseLocation());
}

// Finds the nearest palette panel in front at the same level. With the order 7, 4, 9, 2 from the
// front and this panel 9, it tries 4, then 7; windows that are not palette panels, or are at
// another level, are skipped.
std::optional<platform::WindowNumber> PaletteWindowMagnifier::palettePanelInFront() {
    const auto order = environment_.windowOrderForHover();
    if (!order) {
        return std::nullopt;
    }
    const auto ours = std::find(order->begin(), order->end(), panel_.window().windowNumber());
    if (ours == order->end()) {
        return std::nullopt;
    }
    // From the window directly in front of this panel towards the front.
    for (auto in = std::make_reverse_iterator(ours); in != order->rend(); ++in) {
        const PalettePanel* other = PalettePanel::livePanel(static_cast<platform::WindowNumber>(*in));
        if (other && other->window().level() == panel_.window().level()) {
            return other->window().windowNumber();
        }
    }
    return std::nullopt;
}

void PaletteWindowMagnifier::restoreOrdering() {
    // The exchange forgets the successor even if the checks below fail, so a second call does
    // nothing.
    if (const auto successor = std::exchange(orderingSuccessor_, std::nullopt)) {
        const PalettePanel* other = PalettePanel::livePanel(*successor);
        // The successor may have closed, been hidden or changed level since it was remembered; the
        // present order is then left alone.
        if (other && other->window().isVisible() && other->window().level() == panel_.window().level() &&
            panel_.window().isVisible()) {
            panel_.window().order(platform::WindowOrdering::below, *successor);
            environment_.invalidateHoverSample(false);
        }
    }
}

} // namespace zelmar
