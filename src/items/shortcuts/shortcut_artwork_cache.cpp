/*
 * Answers artwork requests from kept results or from a fetch that callers of the same key share. A
 * request looks in entries first, then in pending, starts a fetch when neither has the key, and
 * waits. The first waiter to resume with a valid answer moves the key from pending to entries.
 * State sits behind a shared pointer, so a waiting request can finish after the cache object is
 * gone. It has no lock, which is why requests and their resumed waits must stay on the main
 * executor.
 */
#include "items/shortcuts/shortcut_artwork_cache.h"

#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"

#include <algorithm>

namespace zelmar {

// entries and order hold the same keys, and so do pending and pendingOrder, so each pair has to
// change together. Both queues have the next key to drop at the front. retainedByteCount is the
// sum of the data sizes in entries.
struct ShortcutArtworkCache::State {
    struct Pending {
        // Tells this fetch from a later one for the same key, started after this one was pushed
        // out.
        Uuid id;
        TaskHandle<std::optional<Bytes>> task;
    };

    Executor& mainExecutor;
    std::size_t countLimit;
    std::size_t byteLimit;
    std::map<Key, Entry> entries;
    std::deque<Key> order;
    std::map<Key, Pending> pending;
    std::deque<Key> pendingOrder;
    std::uint64_t generation = 0;
    std::size_t retainedByteCount = 0;

    void touch(const Key& key) {
        std::erase(order, key);
        order.push_back(key);
    }

    void store(const Key& key, std::optional<Bytes> data) {
        const std::size_t size = data ? data->size() : 0;
        if (size > byteLimit) {
            return;
        }
        // With a limit of 32 and 32 keys kept, 32 > 31 evicts one and leaves a place for the new
        // key. Bytes work alike: 2,000,000 kept plus 100,000 new exceeds 2,097,152. An answer
        // without data takes a place but counts as zero bytes.
        while (!order.empty() && (order.size() > countLimit - 1 || retainedByteCount + size > byteLimit)) {
            const Key evicted = order.front();
            order.pop_front();
            if (auto found = entries.find(evicted); found != entries.end()) {
                retainedByteCount -= found->second.data ? found->second.data->size() : 0;
                entries.erase(found);
            }
        }
        entries[key] = Entry{std::move(data)};
        order.push_back(key);
        retainedByteCount += size;
    }

    void cancelAll() {
        for (auto& [key, fetch] : pending) {
            fetch.task.cancel();
        }
        pending.clear();
        pendingOrder.clear();
    }
};

namespace {

// Failure, cancellation and absent artwork all end as an empty optional; the waiter tells
// cancellation apart by asking the task handle.
Task<std::optional<Bytes>> fetchArtwork(ShortcutService service, std::string identifier, std::int64_t pixelDimension) {
    try {
        Expected<std::optional<Bytes>, Error> answer = co_await service.iconData(identifier, pixelDimension);
        if (answer) {
            co_return std::move(*answer);
        }
        if (!isCancellationError(answer.error())) {
            Loggers::items.error("Could not load shortcut artwork for %{public}s: %{public}@", identifier,
                                 answer.error());
        }
    } catch (const CancellationError&) {
    }
    co_return std::nullopt;
}

Task<std::optional<Bytes>> awaitArtwork(std::shared_ptr<ShortcutArtworkCache::State> state,
                                        ShortcutArtworkCache::Key key, ShortcutService service) {
    using State = ShortcutArtworkCache::State;
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (auto hit = state->entries.find(key); hit != state->entries.end()) {
        state->touch(key);
        co_return hit->second.data;
    }
    const std::uint64_t generation = state->generation;
    if (!state->pending.contains(key)) {
        while (state->pendingOrder.size() >= state->countLimit) {
            const ShortcutArtworkCache::Key oldest = state->pendingOrder.front();
            state->pendingOrder.pop_front();
            if (auto found = state->pending.find(oldest); found != state->pending.end()) {
                found->second.task.cancel();
                state->pending.erase(found);
            }
        }
        auto task = spawn(state->mainExecutor, fetchArtwork(std::move(service), key.identifier, key.pixelDimension));
        state->pending.emplace(key, State::Pending{Uuid::random(), std::move(task)});
        state->pendingOrder.push_back(key);
    }
    // Copied because the map entry can be erased during the wait by a reset, an eviction or
    // another waiter.
    const State::Pending fetch = state->pending.at(key);
    std::optional<Bytes> answer;
    try {
        answer = co_await fetch.task;
    } catch (const CancellationError&) {
    }
    if (state->generation != generation || fetch.task.isCancelled()) {
        co_return std::nullopt;
    }
    // Several waiters may resume with the same answer. The first finds its id here and stores; the
    // rest find the key gone, or held by a newer fetch, and leave the cache alone.
    if (auto current = state->pending.find(key); current != state->pending.end() && current->second.id == fetch.id) {
        state->pending.erase(current);
        std::erase(state->pendingOrder, key);
        state->store(key, answer);
    }
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return answer;
}

} // namespace

// The limit is raised to at least one: with zero, countLimit - 1 would wrap around, and the loop
// that makes room for a fetch would read the front of an empty deque.
ShortcutArtworkCache::ShortcutArtworkCache(Executor& mainExecutor, std::size_t countLimit, std::size_t byteLimit)
    : state_(std::make_shared<State>(
          State{mainExecutor, std::max<std::size_t>(countLimit, 1), byteLimit, {}, {}, {}, {}, 0, 0})) {}

ShortcutArtworkCache::~ShortcutArtworkCache() {
    state_->cancelAll();
}

Task<std::optional<Bytes>> ShortcutArtworkCache::artwork(std::string identifier, std::int64_t pixelDimension,
                                                         ShortcutService service) {
    return awaitArtwork(state_, Key{std::move(identifier), std::clamp<std::int64_t>(pixelDimension, 1, 512)},
                        std::move(service));
}

void ShortcutArtworkCache::reset() {
    ++state_->generation;
    state_->cancelAll();
    state_->entries.clear();
    state_->order.clear();
    state_->retainedByteCount = 0;
}

std::size_t ShortcutArtworkCache::entryCount() const {
    return state_->entries.size();
}

std::size_t ShortcutArtworkCache::pendingCount() const {
    return state_->pending.size();
}

std::size_t ShortcutArtworkCache::retainedByteCount() const {
    return state_->retainedByteCount;
}

bool ShortcutArtworkCache::contains(const Key& key) const {
    return state_->entries.contains(key);
}

} // namespace zelmar
