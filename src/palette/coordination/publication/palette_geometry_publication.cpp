/*
 * Works out where the shown palettes stand and tells the listeners about it. A publication passes
 * two holds in turn, the deferral count and then the update gate, before the windows get the mask
 * frames and the signals go out. The frames last told are kept, so that unchanged ones are not
 * sent again. The exclusion query is a path of its own: it refreshes the layout first and also
 * counts palettes that have no window.
 */
#include "palette/coordination/publication/palette_geometry_publication.h"

#include <utility>

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/coordination/layout/layout_change_flags.h"

namespace zelmar {
namespace {

// A palette's frame with its Done button, which stands outside it while the palette is edited.
Rect withDoneButton(Rect frame, const PaletteWindowController& window) {
    if (const std::optional<Rect> doneButton = window.doneButton().visibleFrame()) {
        frame = frame.unionWith(*doneButton);
    }
    return frame;
}

} // namespace

PaletteGeometryPublication::PaletteGeometryPublication(Parts parts, Listeners listeners)
    : parts_(std::move(parts)), listeners_(listeners) {}

bool PaletteGeometryPublication::isPresentationHidden() const {
    return parts_.services.presentation && parts_.services.presentation->mode() == PalettePresentationMode::hidden;
}

std::optional<Rect> PaletteGeometryPublication::presentedFrame(const PaletteWindowController& controller) const {
    const platform::OwnWindow& window = controller.panel().window();
    // A window that ignores the mouse does not count as presented, unless its controller passes
    // through drawing space. paletteExclusionFrames makes no such test, so the two answers can
    // differ for the same window.
    if (controller.isBeingDestroyed() || controller.isTemporarilyOrderedOut() || isPresentationHidden() ||
        controller.model()->isSuppressed() || !window.isVisible() ||
        (window.ignoresMouseEvents() && !controller.passesThroughDrawingSpace())) {
        return std::nullopt;
    }
    if (const auto& transition = controller.autoHideTransition()) {
        return transition->targetFrame;
    }
    return controller.panel().presentedFrame();
}

std::map<PaletteInstanceID, Rect> PaletteGeometryPublication::presentedPaletteFrames() const {
    std::map<PaletteInstanceID, Rect> frames;
    for (const auto& [instance, controller] : parts_.controllers) {
        if (const std::optional<Rect> frame = presentedFrame(*controller)) {
            frames.emplace(instance, *frame);
        }
    }
    return frames;
}

PaletteGeometryPublication::Deferral::~Deferral() {
    // A moved-from Deferral holds null and takes no part in the count. With two held and one
    // request waiting, the first release goes from 2 to 1 and stops; the second goes from 1 to 0,
    // clears the flag and publishes. The count has to reach zero before the call, or
    // publishPaletteGeometry would only set the flag again. The publication must outlive every
    // Deferral made on it.
    if (publication_ && --publication_->deferrals_ == 0 &&
        std::exchange(publication_->hasDeferredPublication_, false)) {
        publication_->publishPaletteGeometry();
    }
}

void PaletteGeometryPublication::publishPaletteGeometry() {
    if (deferrals_ > 0) {
        hasDeferredPublication_ = true;
        return;
    }
    listeners_.minimizationGeometryChanged.emit();
    // Nothing here publishes when the gate opens: endDeferring answers true for this flag, and its
    // caller has to ask for the publication again.
    if (paletteGeometryUpdateGate_.isDeferring) {
        paletteGeometryUpdateGate_.hasDeferredUpdate = true;
        return;
    }
    // Hands the stored frames out again, so a controller that joined since the last call gets them
    // too. The parameter is taken by value, so the member is copied before it is moved back into
    // itself.
    setDockMaskFrames(dockMaskFrames_);
    listeners_.spaceReservationGeometryChanged.emit();
    std::map<PaletteInstanceID, Rect> frames = presentedPaletteFrames();
    // Stands before the early returns below, which concern the companion switcher alone.
    announceChangedDisplays(frames);
    if (listeners_.paravelPaletteFramesChanged.connectionCount() == 0) {
        return;
    }
    // The optional is empty before the first publication and after resetPublishedPaletteFrames, so
    // the next one goes out even when there are no frames at all.
    if (lastPublishedPaletteFrames_ && *lastPublishedPaletteFrames_ == frames) {
        return;
    }
    // Stored before the emit, so a listener that causes another publication is compared with these
    // frames and not with the older ones.
    lastPublishedPaletteFrames_ = frames;
    std::vector<ParavelPaletteFrame> published;
    for (const auto& [instance, frame] : frames) {
        published.push_back({instance.paletteID, frame});
    }
    listeners_.paravelPaletteFramesChanged.emit(published);
}

void PaletteGeometryPublication::announceChangedDisplays(const std::map<PaletteInstanceID, Rect>& frames) {
    if (listeners_.displayPaletteFramesChanged.connectionCount() == 0) {
        return;
    }
    // An editor keeps clear of the Done button too, which shows after the palette's frame settled.
    std::map<Uuid, std::vector<Rect>> byDisplay;
    // The frames come in the map's key order, so a display's list has a stable order and can be
    // compared as a whole.
    for (const auto& [instance, frame] : frames) {
        const auto found = parts_.controllers.find(instance);
        byDisplay[instance.displayRecordID].push_back(
            found == parts_.controllers.end() ? frame : withDoneButton(frame, *found->second));
    }
    std::vector<Uuid> changed;
    for (const auto& [display, shown] : byDisplay) {
        const auto before = lastAnnouncedDisplayFrames_.find(display);
        if (before == lastAnnouncedDisplayFrames_.end() || before->second != shown) {
            changed.push_back(display);
        }
    }
    // A display that lost its last palette has no entry in byDisplay, so the loop above cannot see
    // it. If A and B were announced and now B is unchanged and C is new, the first loop adds C and
    // this one adds A.
    for (const auto& [display, shown] : lastAnnouncedDisplayFrames_) {
        if (!byDisplay.contains(display)) {
            changed.push_back(display);
        }
    }
    lastAnnouncedDisplayFrames_ = std::move(byDisplay);
    for (const Uuid& display : changed) {
        listeners_.displayPaletteFramesChanged.emit(display);
    }
}

void PaletteGeometryPublication::setDockMaskFrames(std::vector<Rect> frames) {
    dockMaskFrames_ = std::move(frames);
    // A copy: a window told of the frames may change the set of windows.
    for (const auto& [instance, controller] : std::map(parts_.controllers)) {
        controller->setDockMaskFrames(dockMaskFrames_);
    }
}

std::vector<Rect> PaletteGeometryPublication::paletteExclusionFrames(const Uuid& displayRecordID) {
    std::vector<Rect> frames;
    if (parts_.isWaitingForDisplayConfiguration) {
        return frames;
    }
    const std::optional<DisplayDirectory::AttachedDisplay> display =
        parts_.displayDirectory.attachedDisplay(displayRecordID);
    if (!display) {
        return frames;
    }
    parts_.refreshLayout();
    // Without a settings store the behavior counts as hide, so a full-screen display does not by
    // itself make its palettes count as auto-hiding below.
    const GlobalSettings::FullScreenBehavior fullScreen = parts_.services.store
                                                              ? parts_.services.store->global().fullScreenBehavior
                                                              : GlobalSettings::FullScreenBehavior::hide;
    for (const std::shared_ptr<PaletteModel>& model : parts_.model.paletteModelsOnDisplay(displayRecordID)) {
        const bool autoHidden =
            parts_.services.presentation &&
            (parts_.services.presentation->mode() == PalettePresentationMode::autoHidden ||
             (parts_.services.presentation->fullScreenDisplayRecordIDs().contains(displayRecordID) &&
              fullScreen == GlobalSettings::FullScreenBehavior::autoHide));
        // Auto-hiding can come from a Dock conflict, from the presentation or from the palette's
        // own configuration; one of them is enough.
        const bool autoHides = model->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide ||
                               autoHidden || model->configuration().visibility == PaletteVisibility::autoHide;
        // Editing outweighs auto-hiding only: a suppressed palette, or one hidden with the whole
        // presentation, is left out even while it is edited.
        if (isPresentationHidden() || model->isSuppressed() || (autoHides && !model->isEditing())) {
            continue;
        }
        const auto found = parts_.controllers.find(instanceOf(*model));
        const PaletteWindowController* window = found == parts_.controllers.end() ? nullptr : found->second.get();
        if (!window) {
            frames.push_back(PaletteFrameSolution::solve(model->configuration().edge, model->layoutMetrics(),
                                                         display->snapshot, model->geometry().resolvedOffset())
                                 .windowFrame);
            continue;
        }
        if (window->isBeingDestroyed() || window->isTemporarilyOrderedOut() || !window->panel().window().isVisible()) {
            continue;
        }
        const Rect frame =
            window->autoHideTransition() ? window->autoHideTransition()->targetFrame : window->panel().presentedFrame();
        frames.push_back(withDoneButton(frame, *window));
    }
    return frames;
}

} // namespace zelmar
