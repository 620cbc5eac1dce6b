#include "minimize/engine/batches/zelmar_vek_minimization_minimize_completion.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

// The native batch's answers still to come; its call returns when the last one arrived.
struct ZelmarVekMinimizationMinimizeCompletion::Countdown {
    std::ptrdiff_t remaining = 0;
    std::optional<Continuation<void>> continuation;

    void countDown() {
        if (--remaining == 0 && continuation) {
            std::optional<Continuation<void>> done = std::exchange(continuation, std::nullopt);
            done->resume();
        }
    }
};

bool ZelmarVekMinimizationMinimizeCompletion::isCurrent(const Engine& engine, const Snapshot& snapshot,
                                                        const Uuid& token, std::uint64_t epoch) {
    return engine.state.monitoring.isCurrent(epoch) && engine.state.owns(snapshot.id, token) &&
           engine.state.snapshots.contains(snapshot.id) && !currentTaskIsCancelled();
}

bool ZelmarVekMinimizationMinimizeCompletion::destinationDisplayIsAttached(
    const Engine& engine, const ZelmarVekMinimizedWindowDestination& where) {
    return engine.planning.isAttached(where.displayFrame);
}

Task<bool> ZelmarVekMinimizationMinimizeCompletion::setMinimized(std::weak_ptr<Engine> weak, bool minimized,
                                                                 ZelmarVekMinimizedWindowID window,
                                                                 bool focusOnRestore) {
    const auto send = [&weak, minimized, &window, focusOnRestore](Continuation<bool> continuation) {
        const auto self = weak.lock();
        if (!self) {
            continuation.resume(false);
            return;
        }
        self->ownWindows.sendNativeCommand(minimized, window, focusOnRestore,
                                           [continuation](bool confirmed) { continuation.resume(confirmed); });
    };
    co_return co_await withCheckedContinuation<bool>(send);
}

Task<void> ZelmarVekMinimizationMinimizeCompletion::finishMinimize(
    std::weak_ptr<Engine> weak, Snapshot snapshot, Uuid token, std::uint64_t epoch,
    std::optional<ZelmarVekMinimizedWindowDestination> destination, double remaining) {
    if (const auto self = weak.lock(); !self || !isCurrent(*self, snapshot, token, epoch)) {
        co_return;
    }
    const bool confirmed = co_await setMinimized(weak, true, snapshot.id, true);
    std::shared_ptr<ZelmarVekMinimizationFlights::Flight> flight;
    if (const auto self = weak.lock(); self && isCurrent(*self, snapshot, token, epoch)) {
        if (confirmed) {
            self->state.snapshots.at(snapshot.id).isMinimized = true;
            if (const auto record = self->state.records.find(snapshot.id); record != self->state.records.end()) {
                record->second.descriptor.isMinimized = true;
            }
            self->operations.publishDescriptors();
            if (self->state.monitoring.interceptsEvents() && destination &&
                destinationDisplayIsAttached(*self, *destination)) {
                flight = self->flights.flight(snapshot.id);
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
    if (!self || !isCurrent(*self, snapshot, token, epoch)) {
        co_return;
    }
    self->operations.endOperation(snapshot.id);
    const auto latest = self->state.snapshots.find(snapshot.id);
    if (latest != self->state.snapshots.end() && latest->second.isMinimized) {
        self->images.scheduleThumbnailCapture(latest->second);
    } else {
        self->operations.forgetWindow(snapshot.id);
    }
    self->operations.publishDescriptors();
}

Task<void> ZelmarVekMinimizationMinimizeCompletion::minimizeWithoutAnimation(std::weak_ptr<Engine> weak,
                                                                             std::vector<Snapshot> snapshots,
                                                                             Uuid token, std::uint64_t epoch) {
    std::vector<Snapshot> kept;
    if (const auto self = weak.lock()) {
        for (const Snapshot& snapshot : snapshots) {
            if (isCurrent(*self, snapshot, token, epoch)) {
                kept.push_back(snapshot);
            }
        }
    }
    if (kept.empty()) {
        co_return;
    }
    const auto countdown = std::make_shared<Countdown>();
    countdown->remaining = static_cast<std::ptrdiff_t>(kept.size());
    const auto issue = [&weak, &kept, &countdown, &token, epoch](Continuation<void> continuation) {
        countdown->continuation = std::move(continuation);
        for (const Snapshot& snapshot : kept) {
            auto answered = [weak, countdown, snapshot, token, epoch](bool confirmed) {
                completeNativeFallback(weak, snapshot, token, epoch, confirmed);
                countdown->countDown();
            };
            if (const auto self = weak.lock()) {
                self->ownWindows.sendNativeCommand(true, snapshot.id, true, std::move(answered));
            } else {
                answered(false);
            }
        }
    };
    co_await withCheckedContinuation<void>(issue);
}

void ZelmarVekMinimizationMinimizeCompletion::completeNativeFallback(const std::weak_ptr<Engine>& weak,
                                                                     const Snapshot& snapshot, const Uuid& token,
                                                                     std::uint64_t epoch, bool confirmed) {
    const auto self = weak.lock();
    if (!self || !isCurrent(*self, snapshot, token, epoch)) {
        return;
    }
    if (confirmed) {
        self->state.snapshots.at(snapshot.id).isMinimized = true;
        if (const auto record = self->state.records.find(snapshot.id); record != self->state.records.end()) {
            record->second.descriptor.isMinimized = true;
        }
        self->operations.endOperation(snapshot.id);
        self->images.scheduleThumbnailCapture(self->state.snapshots.at(snapshot.id));
    } else {
        Loggers::windows.error("Native fallback failed for window %{public}u", snapshot.id.windowID);
        self->operations.forgetWindow(snapshot.id);
        self->operations.endOperation(snapshot.id);
    }
    self->operations.publishDescriptors();
}

} // namespace zelmar
