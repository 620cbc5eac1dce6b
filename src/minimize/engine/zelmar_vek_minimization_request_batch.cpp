#include "minimize/engine/zelmar_vek_minimization_request_batch.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

std::vector<ZelmarVekMinimizationRequestBatch::Candidate> ZelmarVekMinimizationRequestBatch::candidates(
    const ZelmarVekMinimizationRequest& request,
    const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationWindowSnapshot>& snapshots,
    const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation>& operations) {
    const bool allOfProcess = request.modifiers.contains(platform::ModifierFlags::option);
    std::vector<Candidate> found;
    for (const auto& [window, snapshot] : snapshots) {
        const bool qualifies =
            allOfProcess ? window.processIdentifier == request.id.processIdentifier : window == request.id;
        if (qualifies && snapshot.canMinimize && !snapshot.isMinimized && !operations.contains(window)) {
            found.push_back({snapshot, std::nullopt, std::nullopt});
        }
    }
    std::sort(found.begin(), found.end(), [](const Candidate& lhs, const Candidate& rhs) {
        return windowIdentityPrecedes(lhs.snapshot.id, rhs.snapshot.id);
    });
    return found;
}

ZelmarVekMinimizationRequestBatch::ZelmarVekMinimizationRequestBatch(std::vector<Candidate> candidates,
                                                                     ZelmarVekMinimizationRequest request, Uuid token,
                                                                     std::uint64_t epoch,
                                                                     ZelmarVekMinimizedWindows::Tracking tracking)
    : candidates_(std::move(candidates)), request_(std::move(request)), token_(token), epoch_(epoch),
      tracking_(std::move(tracking)) {}

std::shared_ptr<ZelmarVekMinimizedWindows>
ZelmarVekMinimizationRequestBatch::current(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak) const {
    std::shared_ptr<ZelmarVekMinimizedWindows> engine = weak.lock();
    return engine && engine->monitoring_.isCurrent(epoch_) ? engine : nullptr;
}

void ZelmarVekMinimizationRequestBatch::minimizeRestNatively(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak) {
    for (const Candidate& candidate : candidates_) {
        if (tracking_.setMinimized) {
            tracking_.setMinimized(true, candidate.snapshot.id, true, [](bool) {});
        }
        if (const auto engine = weak.lock()) {
            if (engine->owns(candidate.snapshot.id, token_)) {
                engine->operations_[candidate.snapshot.id].nativeCommandInFlight = true;
                engine->finishOperation(candidate.snapshot.id, token_);
            }
        }
    }
    if (const auto engine = weak.lock()) {
        engine->publishDescriptors();
    }
}

Task<void> ZelmarVekMinimizationRequestBatch::captureImages(std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    for (Candidate& candidate : candidates_) {
        // The engine is not held while the batch waits: it owns the batch's task.
        std::optional<Task<std::optional<Image>>> capture;
        if (const auto engine = current(weak)) {
            capture.emplace(engine->captureWindow(candidate.snapshot));
        } else {
            break;
        }
        candidate.image = co_await std::move(*capture);
    }
}

Task<bool> ZelmarVekMinimizationRequestBatch::waitForDestinations(std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    const auto hooks = [weak] {
        const auto self = weak.lock();
        return self ? ZelmarVekMinimizationDestinationWait::Hooks{self->inboundAnimationIsEligible,
                                                                  self->destinationIsPending, self->destination}
                    : ZelmarVekMinimizationDestinationWait::Hooks{};
    };
    const auto isCurrent = [this, weak] { return current(weak) != nullptr; };
    std::optional<Task<ZelmarVekMinimizationDestinationWait::Outcome>> waiting;
    if (const auto engine = current(weak)) {
        std::vector<ZelmarVekMinimizationDestinationWait::Target> targets;
        for (const Candidate& candidate : candidates_) {
            targets.push_back({candidate.snapshot.id, engine->displayOf(candidate.snapshot.frame), std::nullopt});
        }
        waiting.emplace(engine->destinationWait_.wait(std::move(targets), hooks, isCurrent));
    } else {
        co_return false;
    }
    ZelmarVekMinimizationDestinationWait::Outcome outcome = co_await std::move(*waiting);
    for (std::size_t index = 0; index < candidates_.size() && index < outcome.targets.size(); ++index) {
        candidates_[index].destination = std::move(outcome.targets[index].destination);
    }
    co_return outcome.ready;
}

std::vector<TaskHandle<void>> ZelmarVekMinimizationRequestBatch::startFlights(ZelmarVekMinimizedWindows& engine) {
    using Direction = ZelmarVekMinimizedWindows::Direction;
    std::vector<TaskHandle<void>> flights;
    const double shiftFactor = request_.modifiers.contains(platform::ModifierFlags::shift) ? 10 : 1;
    for (Candidate& candidate : candidates_) {
        const ZelmarVekMinimizedWindowID id = candidate.snapshot.id;
        if (candidate.image) {
            engine.storeCapture(id, *candidate.image);
        }
        const ZelmarVekMinimizationAnimationStyle style = engine.styleOf(candidate.destination->instanceID);
        const std::optional<Rect> source = engine.screenFrame(candidate.snapshot.frame);
        if (!engine.animates(style.minimizeDuration) || !candidate.image || !source) {
            continue;
        }
        ZelmarVekMinimizedWindows::FlightRequest flight{
            style,
            Direction::minimize,
            *candidate.image,
            *source,
            candidate.destination->artworkFrame,
            candidate.destination->paletteEdge,
            std::nullopt,
            candidate.destination->isHidden ? std::optional(candidate.destination->displayFrame) : std::nullopt,
            request_.frontmostWindowID && *request_.frontmostWindowID == id
                ? std::nullopt
                : std::optional<platform::WindowNumber>(id.windowID)};
        std::shared_ptr<ZelmarVekMinimizedWindows::Flight> made = engine.environment_.makeFlight(std::move(flight));
        if (!made) {
            continue;
        }
        engine.flights_[id] = made;
        engine.inboundDestinations_[id] = *candidate.destination;
        engine.hiddenArtwork_[id] = candidate.destination->instanceID;
        if (engine.setArtworkHidden) {
            engine.setArtworkHidden(id, candidate.destination->instanceID, true);
        }
        flights.push_back(spawn(engine.environment_.main,
                                ZelmarVekMinimizedWindows::fly(made, style.minimizeDuration * shiftFactor)));
    }
    engine.publishDescriptors();
    return flights;
}

Task<void> ZelmarVekMinimizationRequestBatch::minimizeWindows(std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    for (const Candidate& candidate : candidates_) {
        const bool done =
            co_await ZelmarVekMinimizedWindows::setMinimizedIn(tracking_, true, candidate.snapshot.id, false);
        if (!done) {
            Loggers::windows.error("Minimizing window %{public}u through Accessibility failed",
                                   candidate.snapshot.id.windowID);
        }
        if (const auto engine = weak.lock()) {
            engine->finishOperation(candidate.snapshot.id, token_);
        }
    }
}

Task<void> ZelmarVekMinimizationRequestBatch::run(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                                                  std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    co_await batch->captureImages(weak);
    const bool ready = co_await batch->waitForDestinations(weak);
    std::vector<TaskHandle<void>> flights;
    if (const auto engine = batch->current(weak); !engine || !ready) {
        if (engine) {
            Loggers::windows.notice("Palette geometry did not become ready for minimization batch %{public}s within "
                                    "one second, using native minimization",
                                    batch->token_.uuidString());
        }
        batch->minimizeRestNatively(weak);
        co_return;
    } else if (engine->prepareTransition && !engine->prepareTransition()) {
        Loggers::windows.notice("Minimization transition prerequisites changed, using native minimization");
        batch->minimizeRestNatively(weak);
        co_return;
    } else {
        flights = batch->startFlights(*engine);
    }
    for (TaskHandle<void>& flight : flights) {
        try {
            co_await flight;
        } catch (const CancellationError&) {
        }
    }
    co_await batch->minimizeWindows(weak);
    if (const auto again = batch->current(weak)) {
        again->tasks_.erase(batch->token_);
        again->publishDescriptors();
    }
}

} // namespace zelmar
