/*
 * Carries a live icon-size edit from its start to the placement written back at its end. The
 * slider and the ring gesture both open and close a session through setIconSizeSliderActive.
 * Closing refreshes the layout, saves the placement from the layout history and spawns a task that
 * takes the instance out of the live set in a later turn. endIconSizeInteractions saves and
 * forgets at once instead, with no task.
 */
#include "palette/coordination/sizing/icon_size_sessions.h"

#include "palette/coordination/layout/layout_change_flags.h"
#include "palette/coordination/sizing/resize_ring_sizing.h"
#include "palette_model/icon_sizing_diagnostics.h"

#include "palette/window/controller/palette_window_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

// Modifier changes are included so that pressing or releasing a key recomputes the size while the
// pointer stands still.
constexpr platform::EventMask kResizeRingEvents = platform::eventMask(
    {platform::EventType::leftMouseUp, platform::EventType::leftMouseDragged, platform::EventType::flagsChanged});

} // namespace

// The constructor is private, so std::make_shared cannot reach it. Shared ownership is required,
// because the end task and the finish callback use weak_from_this.
std::shared_ptr<IconSizeSessions> IconSizeSessions::create(Services services) {
    return std::shared_ptr<IconSizeSessions>(new IconSizeSessions(std::move(services)));
}

IconSizeSessions::~IconSizeSessions() {
    for (auto& [instance, task] : endTasks_) {
        task.cancel();
    }
}

void IconSizeSessions::cancelEndTask(const PaletteInstanceID& instance) {
    if (const auto found = endTasks_.find(instance); found != endTasks_.end()) {
        found->second.cancel();
        endTasks_.erase(found);
    }
}

void IconSizeSessions::forget(const PaletteInstanceID& instance) {
    cancelEndTask(instance);
    active_.erase(instance);
}

void IconSizeSessions::setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive) {
    ZelmarModel& model = *services_.model;
    if (isActive) {
        const std::shared_ptr<PaletteModel> palette = model.paletteModel(instance.paletteID, instance.displayRecordID);
        if (!palette || !palette->beginIconSizing()) {
            return;
        }
        // A session begun again before its end task has run must cancel that task, which would
        // otherwise take the instance out of the live set in the middle of the new session.
        cancelEndTask(instance);
        // Holds this object weakly, so the callback neither keeps it alive nor reaches it once it
        // is gone.
        palette->setFinishIconSizingInteraction([weak = weak_from_this(), instance] {
            if (const auto self = weak.lock()) {
                self->setIconSizeSliderActive(instance, false);
            }
        });
        IconSizingDiagnostics::recordArrival("session-began", *palette);
        // Only the first begin refreshes; a repeated begin finds the instance already in the set.
        if (active_.insert(instance).second) {
            services_.refreshLayout();
        }
        return;
    }
    if (!active_.contains(instance)) {
        return;
    }
    // The order matters: the first refresh brings the layout history up to the final size, the
    // save reads that history, and the second refresh lays out from what was saved. The instance
    // is still live during both.
    services_.refreshLayout();
    saveResizedPlacement(instance);
    services_.refreshLayout();
    // A second end can arrive before the first one's task has run, as the instance is still live
    // until then. The old entry has to go first, because emplace keeps an existing one and would
    // drop the new handle.
    cancelEndTask(instance);
    endTasks_.emplace(instance,
                      spawn(*services_.mainExecutor, endSession(weak_from_this(), instance, services_.mainExecutor)));
}

// Static, with its arguments by value, so the coroutine owns all it needs while it waits and
// touches the object only after the lock succeeds.
Task<void> IconSizeSessions::endSession(std::weak_ptr<IconSizeSessions> weak, PaletteInstanceID instance,
                                        Executor* executor) {
    // Lets the rest of the slider's or gesture's event handling finish first.
    co_await resumeOn(*executor);
    const std::shared_ptr<IconSizeSessions> self = weak.lock();
    if (!self || currentTaskIsCancelled()) {
        co_return;
    }
    self->services_.refreshLayout();
    self->active_.erase(instance);
    // Drops the handle of the task that is running here; hasEndTask answers false from now on.
    self->endTasks_.erase(instance);
}

std::optional<Uuid> IconSizeSessions::sessionID(const PaletteModel& model) const {
    const std::shared_ptr<PaletteIconSizingState> state = services_.model->iconSizingState(model.id());
    if (!state) {
        return std::nullopt;
    }
    const auto session = state->session(model.displayRecordID(),
                                        model.configuration().varyByDisplay.contains(PaletteDisplayAttribute::size));
    return session ? std::optional<Uuid>(session->id) : std::nullopt;
}

std::optional<std::pair<PalettePlacement, PaletteRelativePlacement>>
IconSizeSessions::resizedPlacement(const PaletteModel& model) const {
    const auto history = services_.history->find(instanceOf(model));
    if (history == services_.history->end()) {
        return std::nullopt;
    }
    const LayoutHistory& entry = history->second;
    // The edge and the lengths come from the last layout, but the anchor is the one configured
    // now.
    const PalettePlacement placement =
        entry.sourcePlacement.reanchored(model.configuration().anchor, entry.edge, entry.unexpandedLength);
    return std::pair(placement,
                     PaletteRelativePlacement::fromPlacement(placement, entry.unexpandedLength, entry.spanLength));
}

void IconSizeSessions::saveResizedPlacement(const PaletteInstanceID& instance) {
    ZelmarModel& model = *services_.model;
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(instance.paletteID, instance.displayRecordID);
    if (!palette || !palette->ownsIconSizingInteraction()) {
        return;
    }
    const auto resized = resizedPlacement(*palette);
    if (!resized) {
        Loggers::windows.error("Cannot save resized placement for palette %{public}s on display %{public}s because "
                               "layout history is unavailable",
                               instance.paletteID.uuidString(), instance.displayRecordID.uuidString());
        // The session is committed even when there is no placement to write, so that it does not
        // stay open.
        palette->commitIconSizing();
        return;
    }
    // The at calls here and for the siblings cannot throw: resizedPlacement gave a value, which it
    // does only when the instance has a history entry.
    const ResolutionKey key = services_.history->at(instance).resolutionKey;
    if (const std::optional<Uuid> session = sessionID(*palette)) {
        // Walks a copy of the list, so a change to the model's own list during the loop does no
        // harm. Siblings are matched by session id before the palette commits, and each is stored
        // under the resolution key of its own display. A palette without a session never matches.
        for (const std::shared_ptr<PaletteModel>& other : ZelmarModel::PaletteModels(model.paletteModels())) {
            if (instanceOf(*other) == instance || sessionID(*other) != session) {
                continue;
            }
            if (const auto sibling = resizedPlacement(*other)) {
                model.synchronizeResolvedPlacement(sibling->first, sibling->second, instanceOf(*other),
                                                   services_.history->at(instanceOf(*other)).resolutionKey);
            }
        }
    }
    const bool sharesPosition = !palette->configuration().varyByDisplay.contains(PaletteDisplayAttribute::position);
    palette->commitIconSizing(std::pair(key, resized->first), resized->second);
    if (sharesPosition) {
        model.synchronizeResolvedPlacement(resized->first, resized->second, instance, key);
    }
}

void IconSizeSessions::endIconSizeInteractions() {
    ZelmarModel& model = *services_.model;
    const ZelmarModel::PaletteModels models = model.paletteModels();
    // With no session open, not even the refresh runs.
    if (std::none_of(models.begin(), models.end(),
                     [](const std::shared_ptr<PaletteModel>& each) { return each->ownsIconSizingInteraction(); })) {
        return;
    }
    services_.refreshLayout();
    for (const std::shared_ptr<PaletteModel>& palette : models) {
        // Asked again for each palette, because the refresh and the earlier saves have run since
        // the first check.
        if (palette->ownsIconSizingInteraction()) {
            const PaletteInstanceID instance = instanceOf(*palette);
            saveResizedPlacement(instance);
            forget(instance);
        }
    }
}

// Runs its own event loop and returns only when the gesture is over. The controller is held by
// reference and used again after the loop, so the caller must keep it alive until then; the
// palette is held by a shared pointer.
void IconSizeSessions::resizeIconsFromEditRing(PaletteWindowController& controller,
                                               const platform::InputEvent& mouseDown) {
    const std::shared_ptr<PaletteModel> palette = controller.model();
    const PaletteInstanceID instance = instanceOf(*palette);
    const PaletteEdge edge = palette->configuration().edge;
    const Point start = mouseDown.location;
    // Taken once at the press. Each size is computed from this start and the current pointer, not
    // from the previous step, so rounding does not add up over a long drag.
    const ResizeRingStart ring = ResizeRingStart::of(palette->configuration().appearance);

    controller.setDoneButtonTemporarilyHidden(true);
    setIconSizeSliderActive(instance, true);

    PaletteAppearance previous = ring.appearance;
    while (services_.eventLoop) {
        const std::optional<platform::InputEvent> event =
            services_.eventLoop->nextEvent(kResizeRingEvents, std::nullopt, RunLoopMode::eventTracking);
        // A missing event ends the gesture just as a release does, so the session is still closed
        // and the Done button comes back.
        if (!event || event->type == platform::EventType::leftMouseUp) {
            break;
        }
        const Point pointer = services_.pointerInput ? services_.pointerInput->mouseLocation() : event->location;
        const double size =
            resizeRingIconSize(unsnappedIconSize(ring.appearance.iconSize, edge, start, pointer), event->modifierFlags);
        const PaletteAppearance next = resizeRingAppearance(ring, size);
        if (next == previous) {
            continue;
        }
        // Asked before every change, so while the model refuses, the shared session values are
        // left alone.
        if (palette->beginIconSizing()) {
            if (const std::shared_ptr<PaletteIconSizingState> state = services_.model->iconSizingState(palette->id())) {
                state->updateSessionValues(next, palette->displayRecordID());
            }
            const std::optional<PaletteAppearance> live = palette->liveIconSizingAppearance();
            IconSizingDiagnostics::recordSessionEvent(*palette, live ? live->iconSize
                                                                     : palette->configuration().appearance.iconSize);
        }
        previous = next;
    }

    setIconSizeSliderActive(instance, false);
    controller.setDoneButtonTemporarilyHidden(false);
}

} // namespace zelmar
