/*
 * Joins the Done button, the hosting view's edit rings and quick edit's exit for one palette
 * window. It reads state through the status, geometry and model and acts through the environment's
 * callbacks. Pointer reports become a present-or-absent answer for `scheduleExit`, and the
 * closures given to quick edit lead back here when it ends. The button is shown from
 * `updateDoneButton` alone, which works out its conditions and placement anew on every call. Where
 * a method both changes the editing mode and calls `updateInteractionMode`, the change comes first
 * so the update sees it.
 */
#include "palette/window/controller/edit_chrome/palette_window_edit_chrome.h"

#include "palette/window/edit/done_button_placement.h"

namespace zelmar {

// `quickEdit_` stays null until `PaletteQuickEdit::create` returns, and `refreshPointerPresence`
// dereferences it, so that closure must not run during creation.
PaletteWindowEditChrome::PaletteWindowEditChrome(std::shared_ptr<PaletteModel> model, PalettePanel& panel,
                                                 PaletteHostingView& hostingView, const PaletteWindowStatus& status,
                                                 const PaletteWindowGeometryServices& geometry,
                                                 std::unique_ptr<DoneEditingButtonPanel> doneButton,
                                                 Facilities facilities, OwnerLifetime lifetime, Environment environment)
    : model_(std::move(model)), panel_(panel), hostingView_(hostingView), status_(status), geometry_(geometry),
      doneButton_(std::move(doneButton)), lifetime_(std::move(lifetime)), environment_(std::move(environment)) {
    // The guards come from the member `lifetime_`, because the parameter was moved from in the
    // initializer list.
    PaletteQuickEdit::Environment quickEdit;
    quickEdit.paletteID = model_->id();
    quickEdit.isQuickEdit = lifetime_.guard([this] { return status_.isQuickEdit(); });
    quickEdit.isPresentable = lifetime_.guard([this] { return status_.isPresentable(); });
    quickEdit.isBeingDestroyed = lifetime_.guard([this] { return status_.isBeingDestroyed(); });
    quickEdit.isHeldOpen = lifetime_.guard([this] { return isQuickEditHeldOpen(); });
    // The caller's own closure, not one over `this`; it is forwarded unwrapped and may be empty.
    quickEdit.isDragSessionActive = std::move(facilities.isDragSessionActive);
    quickEdit.refreshPointerPresence = lifetime_.guard([this] { refreshPointerPresence(); });
    quickEdit.updateGlobalPointerSubscription =
        lifetime_.guard([this] { environment_.updateGlobalPointerSubscription(); });
    quickEdit.endQuickEdit = lifetime_.guard([this] { endQuickEdit(); });
    quickEdit_ = PaletteQuickEdit::create(std::move(quickEdit), facilities.mainExecutor, facilities.clock,
                                          facilities.pointerInput);
    doneButton_->setOnDone(lifetime_.guard([this] { performDone(); }));
}

// MARK: The Done button

std::optional<Rect> PaletteWindowEditChrome::visibleDoneButtonFrame() const {
    return doneButton_->shouldBeVisible() ? doneButton_->visibleFrame() : std::optional<Rect>();
}

// The visible frame is taken before anything changes, and both exits hand it to
// `doneButtonFrameDidChange`. Hiding a shown button therefore reports a change, while hiding an
// already hidden one does not. The hide path ignores `animation`.
void PaletteWindowEditChrome::updateDoneButton(std::optional<ui::Animation> animation) {
    const std::optional<Rect> previous = visibleDoneButtonFrame();
    // Quick move-and-resize needs its own exclusion, as the editing test alone does not rule it
    // out.
    const bool editsWithButton = status_.isEditing() && !status_.isQuickMoveResize();
    if (isDoneButtonTemporarilyHidden_ || !status_.isPresentable() || !editsWithButton || !status_.isRevealed() ||
        !geometry_.solution()) {
        doneButton_->hide();
        doneButtonFrameDidChange(previous);
        return;
    }
    const bool quick = status_.isQuickEdit();
    // Backs the `metrics` reference when the metrics have to be computed, so it must live as long
    // as that reference.
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = geometry_.presentedMetrics(storage);
    DoneButtonPlacementInputs inputs;
    inputs.paletteFrame = geometry_.backgroundScreenFrame();
    inputs.edge = model_->configuration().edge;
    inputs.displayFrame = geometry_.screen().frame;
    inputs.visibleFrame = geometry_.screen().visibleFrame;
    inputs.moveTabOutset = metrics.editMoveTabMetrics().outset;
    inputs.pointerIsInsideWindow = model_->pointerIsInsideWindow();
    inputs.isQuickEdit = quick;
    // Both titles are measured beforehand because the placement returns which one to show.
    inputs.longTitleSize = doneButton_->buttonSize(longDoneButtonTitle(quick));
    inputs.shortTitleSize = doneButton_->buttonSize(shortDoneButtonTitle(quick));
    // `cornerSelection_` carries over from one placement to the next until `dismissDoneButton`
    // resets it.
    const DoneButtonPlacement placement = placeDoneButton(inputs, cornerSelection_);
    doneButton_->show(placement.title, placement.orientation, placement.frame, panel_.window(), std::move(animation));
    doneButtonFrameDidChange(previous);
}

void PaletteWindowEditChrome::close() {
    removeEditRings();
    doneButton_->close();
}

// Hides the button directly, so `pointerInterestDidChange` is not called from here.
void PaletteWindowEditChrome::dismissDoneButton() {
    cornerSelection_ = {};
    doneButton_->hide();
}

// Appearing, vanishing, moving and resizing all make the two optionals differ; an update that
// lands on the same frame reports nothing.
void PaletteWindowEditChrome::doneButtonFrameDidChange(const std::optional<Rect>& previous) {
    if (visibleDoneButtonFrame() == previous) {
        return;
    }
    environment_.pointerInterestDidChange();
}

// In quick edit the button does not report the end of editing: it requests editing of the palette
// and then has the interaction mode worked out again.
void PaletteWindowEditChrome::performDone() {
    if (status_.isQuickEdit()) {
        environment_.editPaletteRequested();
        environment_.updateInteractionMode();
    } else {
        environment_.doneEditing();
    }
}

// MARK: The rings

void PaletteWindowEditChrome::installEditRings() {
    PaletteHostingView& view = hostingView_;
    // The hosting view's window points are y up; the content tests take the flipped space.
    view.editRingContains = lifetime_.guard([this](Point windowPoint) {
        // In a panel 300 high, a window point at y 40 becomes y 260.
        const Point flipped(windowPoint.x, panel_.window().frame().height() - windowPoint.y);
        return geometry_.pointIsOutsidePresentedContent(flipped);
    });
    view.resizeRingContains = lifetime_.guard([this](Point windowPoint) {
        const Point flipped(windowPoint.x, panel_.window().frame().height() - windowPoint.y);
        // The band test takes the unflipped point, because the interaction frames are
        // panel-relative with y up. Both tests must pass, so the resize ring is a part of the edit
        // ring.
        return geometry_.pointIsOutsidePresentedContent(flipped) &&
               isInResizeBand(windowPoint, geometry_.interactionFrames().background, model_->configuration().edge);
    });
    // The edge is read when the cursor is asked for, so a changed edge needs no reinstalling of
    // the rings.
    view.resizeRingCursor = lifetime_.guard([this] { return geometry_.resizeCursor(model_->configuration().edge); });
    view.onEditRingMouseDown =
        lifetime_.guard([this](const platform::InputEvent& event) { environment_.editRingDrag(event); });
    view.onResizeRingMouseDown =
        lifetime_.guard([this](const platform::InputEvent& event) { environment_.editRingResize(event); });
    view.onEditBackgroundClick = lifetime_.guard([this] {
        if (!status_.isQuickEdit()) {
            environment_.raiseEditors();
        }
    });
    view.allowsMoveModifierDrag = true;
    // Runs last, so the refresh finds the new closures in place.
    view.refreshTrackingArea();
}

// Mirrors `installEditRings`: whatever is set there has to be cleared here, or it would outlast
// edit mode. Running it twice does no harm, as it just empties the same members again.
void PaletteWindowEditChrome::removeEditRings() {
    PaletteHostingView& view = hostingView_;
    view.editRingContains = {};
    view.resizeRingContains = {};
    view.resizeRingCursor = {};
    view.onEditRingMouseDown = {};
    view.onResizeRingMouseDown = {};
    view.onEditBackgroundClick = {};
    view.allowsMoveModifierDrag = false;
    view.refreshTrackingArea();
}

// MARK: Quick edit and the pointer

Point PaletteWindowEditChrome::judgedPointer() const {
    // The event being judged wins over the live location, since the pointer may have moved on by
    // the time this runs.
    const auto& sample = environment_.hoverSample();
    return sample ? sample->point : hostingView_.pointerLocation();
}

// Works out two different answers. `present`, for quick edit's exit, also counts the Done button;
// `insideWindow`, for the model, does not, and is false outside edit mode. When the pointer moves
// from the palette onto the button, quick edit sees it as present while the model records it as
// outside.
void PaletteWindowEditChrome::pointerInsideChanged(bool inside) {
    bool present = inside;
    if (!inside && doneButton_->shouldBeVisible()) {
        const Point pointer = judgedPointer();
        const std::optional<Rect> frame = doneButton_->visibleFrame();
        // A button without a panel has no frame, which counts as absent.
        present = frame && frame->contains(pointer);
    }
    quickEdit_->scheduleExit(present);
    const bool insideWindow = status_.isEditing() && inside;
    if (model_->pointerIsInsideWindow() != insideWindow) {
        // Must precede `updateDoneButton`, which reads this flag from the model as a placement
        // input.
        model_->setPointerIsInsideWindow(insideWindow);
        updateDoneButton();
        environment_.updateFirstLaunchPopover();
        environment_.exclusionFrameDidChange();
    }
}

// A request during any kind of editing is dropped, so repeated requests do not restart quick edit.
void PaletteWindowEditChrome::requestQuickEdit() {
    if (!status_.isPresentable() || !status_.isRevealed() || status_.isEditing()) {
        return;
    }
    environment_.quickEditRequested();
    environment_.updateInteractionMode();
}

// A click during quick move-and-resize falls back to normal quick edit; in other modes the mode is
// left alone.
void PaletteWindowEditChrome::quickEditClicked() {
    if (status_.isQuickMoveResize()) {
        model_->setEditingMode(EditingMode::quick(QuickEditMode::normal));
    }
    environment_.updateInteractionMode();
}

// The flag is set first, so the presence check that follows asks `canEnd` with the new state.
void PaletteWindowEditChrome::setQuickEditInteracting(bool interacting) {
    quickEdit_->setIsInteracting(interacting);
    refreshPointerPresence();
}

bool PaletteWindowEditChrome::editDragMouseDown(const platform::InputEvent& event) {
    if (event.type != platform::EventType::leftMouseDown) {
        return false;
    }
    PaletteHostingView& view = hostingView_;
    // An exact comparison: Control alone is refused, while Control together with Shift goes on to
    // the tests below.
    if (view.isQuickMoveResize && event.modifierFlags.keys().rawValue == platform::ModifierFlags::control) {
        return false;
    }
    const Point location = event.locationInWindow;
    // Either test may be unset and then rejects nothing; a press must pass those that are set.
    if ((view.presentedContentFrame && !view.presentedContentFrame->contains(location)) ||
        (view.presentedContentContains && !view.presentedContentContains(location))) {
        return false;
    }
    return view.isQuickMoveResize ? view.quickEditMouseDown(event) : view.ringMouseDown(event);
}

void PaletteWindowEditChrome::refreshPointerPresence() {
    const auto& sample = environment_.hoverSample();
    if (!sample || !sample->global) {
        environment_.resetGlobalPointerState();
    }
    bool present = false;
    // The hit tests run only when quick edit can end, because otherwise their answer would not
    // matter.
    const bool canEnd = quickEdit_->canEnd();
    if (canEnd) {
        const Point point = judgedPointer();
        const std::optional<Rect> doneButton = visibleDoneButtonFrame();
        // Palette content counts only if it is also hover eligible; the Done button needs no such
        // check.
        present = (panel_.containsInteractivePoint(point) && environment_.isPointerHoverEligible(point)) ||
                  (doneButton && doneButton->contains(point));
    }
    // When quick edit cannot end, the pointer is reported as present, whatever its position.
    quickEdit_->scheduleExit(present || !canEnd);
}

// One reason is enough. Hiding the button temporarily is itself a hold, which lasts until the flag
// is cleared.
bool PaletteWindowEditChrome::isQuickEditHeldOpen() const {
    return isDoneButtonTemporarilyHidden_ || status_.openContextMenuCount() > 0 ||
           environment_.hasUndismissedItemCustomization() || environment_.isItemFileSelectionPanelShown();
}

// Ordinary editing keeps its mode, but monitoring ends either way. Unlike `endQuickEdit`, this
// does not call `updateInteractionMode`.
void PaletteWindowEditChrome::leaveQuickEdit() {
    if (status_.isQuickEdit()) {
        model_->setEditingMode(std::nullopt);
    }
    quickEdit_->endMonitoring();
}

void PaletteWindowEditChrome::endQuickEdit() {
    if (status_.isQuickEdit()) {
        model_->setEditingMode(std::nullopt);
    }
    environment_.updateInteractionMode();
}

} // namespace zelmar
