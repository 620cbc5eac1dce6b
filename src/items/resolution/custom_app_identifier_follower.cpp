#include "items/resolution/custom_app_identifier_follower.h"

#include "foundation/async/cancellation.h"

namespace zelmar {

namespace {
using State = ApplicationCustomAppIdentifierCache::Entry::State;
} // namespace

std::shared_ptr<CustomAppIdentifierFollower>
CustomAppIdentifierFollower::create(Executor& main, CurrentEntry currentEntry, IdentifierRead onIdentifierRead) {
    return std::shared_ptr<CustomAppIdentifierFollower>(
        new CustomAppIdentifierFollower(main, std::move(currentEntry), std::move(onIdentifierRead)));
}

void CustomAppIdentifierFollower::cancelAll() {
    for (auto& [id, observation] : observations_) {
        observation.task.cancel();
    }
}

void CustomAppIdentifierFollower::follow(const Uuid& itemID, const std::shared_ptr<Entry>& entry) {
    if (currentEntry_(itemID) != entry) {
        return;
    }
    const State state = entry->snapshot().state;
    if (state == State::unread || state == State::reading) {
        return;
    }
    const auto second = entry->snapshot();
    if (second.state == State::completed) {
        if (auto found = observations_.find(itemID); found != observations_.end()) {
            found->second.task.cancel();
            observations_.erase(found);
        }
        onIdentifierRead_(second.result ? second.result->identifier : std::nullopt, itemID);
        return;
    }
    if (auto found = observations_.find(itemID); found != observations_.end()) {
        if (found->second.entry == entry) {
            return;
        }
        found->second.task.cancel();
    }
    observations_.insert_or_assign(itemID, Observation{entry, spawn(main_, observe(weak_from_this(), itemID, entry))});
}

Task<void> CustomAppIdentifierFollower::observe(std::weak_ptr<CustomAppIdentifierFollower> weak, Uuid itemID,
                                                std::shared_ptr<Entry> entry) {
    const std::optional<ApplicationCustomAppIdentifierCache::ReadResult> result =
        co_await entry->finalResultIfStarted();
    if (!result || currentTaskIsCancelled()) {
        co_return;
    }
    auto strong = weak.lock();
    if (!strong) {
        co_return;
    }
    strong->observations_.erase(itemID);
    if (strong->currentEntry_(itemID) == entry) {
        strong->onIdentifierRead_(result->identifier, itemID);
    }
}

} // namespace zelmar
