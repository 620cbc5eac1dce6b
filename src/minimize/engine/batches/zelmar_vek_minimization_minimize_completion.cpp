/*
 * Carries out the native minimize of windows and brings the engine's state in line with the
 * answers. finishMinimize handles one window as a coroutine: command, state update, flight, then
 * the end of the operation. minimizeWithoutAnimation sends a command for each window that is still
 * current and suspends on a shared Countdown, while completeNativeFallback settles each answer as
 * it arrives. Both paths lock the weak batches only for short stretches and test isCurrent again
 * before they touch state.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_minimize_completion.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

// The native batch's answers still to come; its call returns when the last one arrived.
struct ZelmarVekMinimizationMinimizeCompletion::Countdown {
    std::ptrdiff_t remaining = 0;
    // Empty until the wait has suspended, and emptied again by the last answer, so it is resumed
    // at most once.
    std::optional<Continuation<void>> continuation;

    void countDown() {
        if (--remaining == 0 && continuation) {
            // Taken out of the shared state before resuming, because the resumed task may go on at
            // once and must not find a continuation that is already used.
            std::optional<Continuation<void>> done = std::exchange(continuation, std::nullopt);
            done->resume();
        }
    }
};

bool ZelmarVekMinimizationMinimizeCompletion::isCurrent(const MinimizedWindowsState& state, const Snapshot& snapshot,
                                                        const Uuid& token, std::uint64_t epoch) {
    // The token tells this operation from a later one on the same window, and the epoch tells this
    // monitoring period from a later one; either mismatch is enough to drop the work. Callers also
    // rely on the snapshot test when they use snapshots.at.
    return state.monitoring.isCurrent(epoch) && state.owns(snapshot.id, token) &&
           state.snapshots.contains(snapshot.id) && !currentTaskIsCancelled();
}

bool ZelmarVekMinimizationMinimizeCompletion::destinationDisplayIsAttached(
    const MinimizationPlanning& planning, const ZelmarVekMinimizedWindowDestination& where) {
    return planning.isAttached(where.displayFrame);
}

Task<void> ZelmarVekMinimizationMinimizeCompletion::finishMinimize(
    std::weak_ptr<MinimizeBatches> weak, Snapshot snapshot, Uuid token, std::uint64_t epoch,
    std::optional<ZelmarVekMinimizedWindowDestination> destination, double remaining) {
    std::optional<Task<bool>> command;
    if (const auto self = weak.lock(); self && isCurrent(self->state(), snapshot, token, epoch)) {
        // The command is created while the batches are locked but awaited after the lock has gone,
        // so the wait does not keep the engine alive.
        command.emplace(self->nativeCommands().nativeCommand(true, snapshot.id, true));
    } else {
        co_return;
    }
    const bool confirmed = co_await std::move(*command);
    std::shared_ptr<ZelmarVekMinimizationFlights::Flight> flight;
    if (const auto self = weak.lock(); self && isCurrent(self->state(), snapshot, token, epoch)) {
        const MinimizeBatches::AnswerView view = self->answerView();
        if (confirmed) {
            // Set before the flight starts, so the published descriptors already show the window
            // as minimized while its image is still on the way. The snapshot and the record each
            // carry the flag and are updated together; the record may be absent.
            view.state.snapshots.at(snapshot.id).isMinimized = true;
            if (const auto record = view.state.records.find(snapshot.id); record != view.state.records.end()) {
                record->second.descriptor.isMinimized = true;
            }
            view.operations.publishDescriptors();
            if (view.state.monitoring.interceptsEvents() && destination &&
                destinationDisplayIsAttached(view.planning, *destination)) {
                // Stays null when events are no longer intercepted, the window had no destination
                // or its display is detached. The window then skips the flight and goes straight
                // to the end of its operation.
                flight = view.flights.flight(snapshot.id);
            }
        } else {
            Loggers::windows.error("Minimizing window %{public}u failed to confirm native state", snapshot.id.windowID);
        }
    } else {
        co_return;
    }
    if (flight) {
        co_await ZelmarVekMinimizationFlights::fly(std::move(flight), remaining);
    }
    const auto self = weak.lock();
    if (!self || !isCurrent(self->state(), snapshot, token, epoch)) {
        co_return;
    }
    const MinimizeBatches::EndView view = self->endView();
    view.operations.endOperation(snapshot.id);
    // Looked up afresh, because the flag may have changed during the waits. A confirmed window was
    // marked above and normally gets its thumbnail; a refused one is kept only if something else
    // has marked it minimized since.
    if (const ZelmarVekMinimizationWindowSnapshot* latest = view.state.snapshot(snapshot.id);
        latest && latest->isMinimized) {
        view.images.scheduleThumbnailCapture(*latest);
    } else {
        view.operations.forgetWindow(snapshot.id);
    }
    view.operations.publishDescriptors();
}

Task<void> ZelmarVekMinimizationMinimizeCompletion::minimizeWithoutAnimation(std::weak_ptr<MinimizeBatches> weak,
                                                                             std::vector<Snapshot> snapshots,
                                                                             Uuid token, std::uint64_t epoch) {
    std::vector<Snapshot> kept;
    if (const auto self = weak.lock()) {
        for (const Snapshot& snapshot : snapshots) {
            if (isCurrent(self->state(), snapshot, token, epoch)) {
                kept.push_back(snapshot);
            }
        }
    }
    // With nothing to send, no answer would ever count down and the wait below would not end.
    if (kept.empty()) {
        co_return;
    }
    const auto countdown = std::make_shared<Countdown>();
    // The full count is set before the first command goes out. With three windows, two immediate
    // answers leave 1, so the batch cannot resume before the third.
    countdown->remaining = static_cast<std::ptrdiff_t>(kept.size());
    const auto issue = [&weak, &kept, &countdown, &token, epoch](Continuation<void> continuation) {
        countdown->continuation = std::move(continuation);
        for (const Snapshot& snapshot : kept) {
            // Owns copies of the snapshot and token and a share of the countdown, since the answer
            // may come long after this loop step. The window is settled before it is counted, so
            // the resumed batch finds every answer already applied.
            auto answered = [weak, countdown, snapshot, token, epoch](bool confirmed) {
                completeNativeFallback(weak, snapshot, token, epoch, confirmed);
                countdown->countDown();
            };
            if (const auto self = weak.lock()) {
                self->nativeCommands().sendNativeCommand(true, snapshot.id, true, std::move(answered));
            } else {
                // Without the batches no command is sent, but the window must still be counted or
                // the waiting task would never resume; completeNativeFallback then returns without
                // doing anything.
                answered(false);
            }
        }
    };
    co_await withCheckedContinuation<void>(issue);
}

void ZelmarVekMinimizationMinimizeCompletion::completeNativeFallback(const std::weak_ptr<MinimizeBatches>& weak,
                                                                     const Snapshot& snapshot, const Uuid& token,
                                                                     std::uint64_t epoch, bool confirmed) {
    const auto self = weak.lock();
    // A stale answer changes no state here, yet its caller still counts it.
    if (!self || !isCurrent(self->state(), snapshot, token, epoch)) {
        return;
    }
    const MinimizeBatches::EndView view = self->endView();
    if (confirmed) {
        view.state.snapshots.at(snapshot.id).isMinimized = true;
        if (const auto record = view.state.records.find(snapshot.id); record != view.state.records.end()) {
            record->second.descriptor.isMinimized = true;
        }
        view.operations.endOperation(snapshot.id);
        view.images.scheduleThumbnailCapture(view.state.snapshots.at(snapshot.id));
    } else {
        Loggers::windows.error("Native fallback failed for window %{public}u", snapshot.id.windowID);
        view.operations.forgetWindow(snapshot.id);
        view.operations.endOperation(snapshot.id);
    }
    view.operations.publishDescriptors();
}

} // namespace zelmar
