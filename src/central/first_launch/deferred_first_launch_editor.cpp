/*
 * Repeats a readiness test each time something it read changes, until the answer is ready or give
 * up. The stored palette ID is the state of the wait: defer sets it, a finished check or cancel
 * clears it, and a posted re-check compares it, so one left over from a wait for another palette
 * does nothing.
 */
#include "central/first_launch/deferred_first_launch_editor.h"

#include <utility>

#include "foundation/observation/observation_tracking.h"

namespace zelmar {

DeferredFirstLaunchEditor::DeferredFirstLaunchEditor(Executor& executor,
                                                     std::function<Readiness(const PaletteInstanceID&)> readiness,
                                                     std::function<void(const PaletteInstanceID&)> openEditor)
    : executor_(executor), readiness_(std::move(readiness)), openEditor_(std::move(openEditor)) {}

void DeferredFirstLaunchEditor::defer(PaletteInstanceID instance) {
    paletteID_.set(std::move(instance));
    check();
}

void DeferredFirstLaunchEditor::check() {
    const std::optional<PaletteInstanceID> deferred = paletteID();
    if (!deferred) {
        observation_ = {};
        return;
    }
    Readiness readiness = Readiness::giveUp;
    observation_ = withObservationTracking([&] { readiness = readiness_(*deferred); },
                                           [this, alive = std::weak_ptr<int>(alive_), armed = *deferred] {
                                               executor_.post([this, alive, armed] {
                                                   // The lifetime test must come first, since
                                                   // paletteID() reads a member and the object may be
                                                   // gone when the posted task runs.
                                                   if (alive.lock() && paletteID() == armed) {
                                                       check();
                                                   }
                                               });
                                           });
    if (readiness == Readiness::notYet) {
        return;
    }
    // The wait is cleared before the editor is asked for, so a defer made during that call is not
    // wiped out afterwards. The local copy keeps the ID usable.
    observation_ = {};
    paletteID_.set(std::nullopt);
    if (readiness == Readiness::ready) {
        openEditor_(*deferred);
    }
}

void DeferredFirstLaunchEditor::cancel() {
    observation_ = {};
    paletteID_.set(std::nullopt);
}

} // namespace zelmar
