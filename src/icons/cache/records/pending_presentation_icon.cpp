/*
 * Runs the wait that lets a presentation show a fallback while its preferred icon is still
 * loading. Registering a key starts a deadline task, and the record ends that task when it is
 * destroyed or forced to fall back. Otherwise the task marks the record and then bumps the
 * revisions and the generation, so readers that draw again already find the fallback allowed.
 */
#include "icons/cache/records/pending_presentation_icon.h"

#include "icons/cache/state/icon_cache_state.h"

#include "foundation/async/cancellation.h"
#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

std::string durationText(Duration duration) {
    return doubleDescription(std::chrono::duration<double>(duration).count()) + " seconds";
}

} // namespace

PendingPresentationIcon& PendingPresentationIcon::registerNew(IconCacheState& state, const std::string& key,
                                                              std::string itemDescription) {
    // The record lives on the heap, so the address given to the task stays valid when the pointer
    // moves into the map. Replacing an earlier record of the same key destroys it, which cancels
    // its deadline.
    auto pending = std::make_unique<PendingPresentationIcon>();
    pending->itemDescription = itemDescription;
    PendingPresentationIcon& entry = *pending;
    entry.timeoutTask = spawn(
        state.mainExecutor, deadline(state.weak_from_this(), entry.liveness_, &entry, std::move(itemDescription), key));
    state.pendingPresentationIcons.insert_or_assign(key, std::move(pending));
    return entry;
}

PendingPresentationIcon::~PendingPresentationIcon() {
    if (timeoutTask) {
        timeoutTask->cancel();
    }
}

// Bumps no revision, unlike the deadline, so a caller that needs a redraw has to cause it.
void PendingPresentationIcon::forceFallback() {
    allowsFallback = true;
    if (timeoutTask) {
        timeoutTask->cancel();
        timeoutTask.reset();
    }
}

Task<void> PendingPresentationIcon::deadline(std::weak_ptr<IconCacheState> weakState, std::weak_ptr<Liveness> record,
                                             PendingPresentationIcon* pending, std::string description,
                                             std::string key) {
    Duration timeout{};
    std::function<Task<void>(Duration)> sleep;
    // The strong reference ends with this block, so the sleep does not keep the cache state alive;
    // the timeout and the sleep operation are copied out for that reason.
    if (const std::shared_ptr<IconCacheState> state = weakState.lock()) {
        timeout = state->iconPreparationTimeout;
        sleep = state->sleepForIconPreparation;
    }
    if (!sleep) {
        co_return;
    }
    try {
        co_await sleep(timeout);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        // `pending` is a raw pointer, usable only while `record` is alive; the task's own copy of
        // the description serves once it is gone.
        const std::string shown = record.expired() ? description : pending->itemDescription;
        Loggers::items.error("Icon preparation deadline failed for %{public}s: %{public}s", shown,
                             std::string(error.what()));
    }
    // Catches a sleep that returned normally, or failed with another error, although the task was
    // cancelled.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    const std::shared_ptr<IconCacheState> state = weakState.lock();
    if (!state || record.expired()) {
        co_return;
    }
    pending->allowsFallback = true;
    pending->timeoutTask.reset();
    Loggers::items.error("Preferred icon for %{public}s is still pending after %{public}s. Allowing the best "
                         "available fallback while loading continues",
                         pending->itemDescription, durationText(timeout));
    // Records are keyed by identity and several can share one text key, so the loop does not stop
    // at the first match.
    for (const auto& [identity, presentation] : state->presentationRecords) {
        if (presentation->key == key) {
            presentation->revision->bump();
        }
    }
    state->bumpGeneration();
}

} // namespace zelmar
