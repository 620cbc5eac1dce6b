/*
 * Drives the strip's gap, arrival and transition animations, which share one pattern: check that
 * the captured work is still current, change the state inside an animation, and tidy up when the
 * animation ends. A generation number is compared at each stage, so work that outlived its
 * presentation leaves the newer one untouched. Only the transition task waits, for icons, and it
 * repeats its checks afterwards. Completion callbacks hold weak pointers, so a running animation
 * does not keep the model or drop state alive.
 */
#include "palette/item_views/strip/palette_item_strip_tasks.h"

#include "foundation/async/cancellation.h"
#include "foundation/observation/observed_condition_waiter.h"
#include "ui/animation/transaction.h"

namespace zelmar {
namespace {

const ui::Animation kGapSpring = ui::Animation::spring(0.25, 0.85, 0);
const ui::Animation kArrival = ui::Animation::easeOut(0.2);
const ui::Animation kTransition = ui::Animation::easeInOut(0.35);

// The arriving cells of the model's pending transition, in order.
std::vector<PalettePresentationItem> arrivingItems(const PaletteModel& model,
                                                   const ItemTransitionPresentation& pending) {
    std::vector<PalettePresentationItem> arriving;
    const PresentationItemIDs& ids = model.itemTransitions().arrivingItemIDs();
    for (const PalettePresentationItem& item : pending.items) {
        if (ids.contains(item.id)) {
            arriving.push_back(item);
        }
    }
    return arriving;
}

// False once the transition has started, so a second task for the same generation gives up.
bool isPending(const PaletteModel& model, std::uint64_t generation) {
    const auto& pending = model.itemTransitions().presentation();
    return pending && pending->generation == generation && !pending->hasStarted;
}

} // namespace

Task<void> animateGapScale(std::weak_ptr<PaletteDropState> dropState, std::weak_ptr<PaletteModel> model,
                           Executor* executor, std::optional<PaletteDropState::GapPresentation> captured) {
    const std::shared_ptr<PaletteDropState> drop = dropState.lock();
    if (!captured || !drop || currentTaskIsCancelled()) {
        co_return;
    }
    const std::uint64_t generation = captured->generation;
    ui::withAnimation(
        kGapSpring,
        [&] {
            // Read again instead of using `captured`, which may be out of date by the time the
            // task runs.
            std::optional<PaletteDropState::GapPresentation> current = drop->gapPresentation();
            if (!current || current->generation != generation) {
                return;
            }
            // The new scale is stored before the items are arranged, and both happen inside the
            // spring.
            current->scale = current->targetScale;
            drop->setGapPresentation(current);
            if (const std::shared_ptr<PaletteModel> palette = model.lock()) {
                drop->arrangePresentedItems(*palette, true);
            }
        },
        *executor,
        [dropState, generation] {
            const std::shared_ptr<PaletteDropState> state = dropState.lock();
            if (!state) {
                return;
            }
            const auto& current = state->gapPresentation();
            // Only a closed gap is removed: one that grew to a target of 1 stays. If generation 4
            // ends after generation 5 has taken its place, nothing is cleared.
            if (current && current->generation == generation && current->targetScale == 0) {
                state->setGapPresentation(std::nullopt);
            }
        });
}

Task<void> growArrivingIcons(std::weak_ptr<PaletteDropState> dropState, Executor* executor,
                             std::optional<PaletteDropState::ItemArrivalPresentation> captured) {
    const std::shared_ptr<PaletteDropState> drop = dropState.lock();
    if (!captured || !drop || currentTaskIsCancelled()) {
        co_return;
    }
    const std::uint64_t generation = captured->generation;
    ui::withAnimation(
        kArrival,
        [&] {
            const auto& current = drop->itemArrivalPresentation();
            // The generation and item ids are passed back unchanged, so only the scale moves, to
            // 1.
            if (current && current->generation == generation) {
                drop->setItemArrivalPresentation(generation, current->itemIDs, 1.0);
            }
        },
        *executor,
        [dropState, generation] {
            const std::shared_ptr<PaletteDropState> state = dropState.lock();
            // An arrival that began during the animation has another generation and is kept for
            // its own task to clear.
            if (state && state->itemArrivalPresentation() &&
                state->itemArrivalPresentation()->generation == generation) {
                state->clearItemArrivalPresentation();
            }
        });
}

Task<void> startTransitionWhenArtworkIsReady(std::weak_ptr<PaletteModel> model, ItemIconCache* cache,
                                             Executor* executor, TransitionArtworkRequest request,
                                             TransitionStartHandlers handlers) {
    if (!request.generation || currentTaskIsCancelled()) {
        co_return;
    }
    const std::uint64_t generation = *request.generation;
    // The strong pointer ends with this statement, so the wait below does not keep the model
    // alive.
    if (const std::shared_ptr<PaletteModel> palette = model.lock(); !palette || !isPending(*palette, generation)) {
        co_return;
    }
    // No polling: the readiness is evaluated again only when an icon it read changes.
    auto artworkIsReady = [cache, request] {
        // The request is copied into the condition, but the cache is a plain pointer and must
        // outlive the wait.
        return cache->transitionArtworkIsReady(request.items, request.renderingSize, request.preparationSize,
                                               request.appearance);
    };
    const std::shared_ptr<ObservedConditionWaiter> waiter = ObservedConditionWaiter::create(artworkIsReady, *executor);
    const bool ready = co_await ObservedConditionWaiter::waitCancellably(waiter);
    // Locked and checked anew, because the task may have been cancelled, the model released or the
    // transition started or replaced during the wait.
    const std::shared_ptr<PaletteModel> palette = model.lock();
    if (!ready || currentTaskIsCancelled() || !palette || !isPending(*palette, generation)) {
        co_return;
    }
    // A matching generation is not enough: the icons waited for must belong to the cells that
    // arrive now, in the same order, or nothing starts.
    if (arrivingItems(*palette, *palette->itemTransitions().presentation()) != request.items) {
        co_return;
    }
    // The owner takes over here, completion included: this path never calls
    // `completeItemTransition`.
    if (handlers.requestItemTransition) {
        handlers.requestItemTransition(generation);
        co_return;
    }
    ui::withAnimation(
        kTransition, [&] { palette->startItemTransition(generation, handlers.synchronizeItemTransitionLayout); },
        *executor,
        [model, generation] {
            // Completion names the generation it belongs to and is skipped if the model has gone.
            if (const std::shared_ptr<PaletteModel> alive = model.lock()) {
                alive->completeItemTransition(generation);
            }
        });
}

} // namespace zelmar
