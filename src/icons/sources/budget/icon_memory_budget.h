#pragma once

// IconMemoryBudget: one byte limit shared by the icon caches of one owner, and IconMemoryCache, one
// such cache. Main thread only; nothing here fails.
//
// - Entries are keyed by the cache's identity and the cache's own text key, so the caches of one
//   budget never collide. A stored value is an object; storing the very same object again under
//   its key only marks it as used.
// - Images are charged per representation: a representation held by several entries (of one cache
//   or of several) is charged once and released with its last owner. A bitmap costs its bytes; a
//   drawing costs a rendering at twice its image's point size, four bytes a pixel.
// - A cache's positive count limit removes its least recently used unprotected entries beyond it;
//   then, while the budget holds more than its byte limit, unprotected entries of every cache go,
//   least recently stored or hit first. Protected entries are never evicted: the budget may stay
//   above its limit.
// - Under elevated memory pressure unprotected values are not stored, and a refused store still
//   drops the previous value under its key. A budget that observes pressure follows the reports of
//   the source it is given: warning or critical raises it, normal alone lowers it; nothing stored
//   is purged and no limit changes.
// - Destroying a cache removes its entries.

#include "platform/system/system_info.h"

#include "foundation/image/image.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

class IconMemoryBudget {
public:
    struct Key {
        Uuid cache;
        std::string value;

        bool operator==(const Key&) const = default;
    };
    // A key borrowed from its owner: looking up an entry copies no text.
    struct KeyView {
        const Uuid& cache;
        std::string_view value;

        KeyView(const Uuid& cache, std::string_view value) : cache(cache), value(value) {}
        KeyView(const Key& key) : cache(key.cache), value(key.value) {}
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const KeyView& a, const KeyView& b) const { return a.cache == b.cache && a.value == b.value; }
    };
    // The object an entry holds and its identity: storing an object of the same identity again only
    // marks the entry as used.
    struct StoredValue {
        std::shared_ptr<const void> object;
        const void* identity = nullptr;
    };
    using ImageList = std::function<std::vector<Image>()>;

    // A limit below 0 counts as 0. A budget that observes memory pressure follows `pressure`'s
    // reports while it lives; the source may go first.
    IconMemoryBudget(std::int64_t byteLimit, bool observesMemoryPressure, platform::MemoryPressure* pressure = nullptr);
    IconMemoryBudget(const IconMemoryBudget&) = delete;
    IconMemoryBudget& operator=(const IconMemoryBudget&) = delete;

    // The stored object, counted as a use; null when absent.
    std::shared_ptr<const void> accessValue(const KeyView& key);
    // `images` is called at most once, and only when the value is really charged.
    void store(StoredValue value, const Key& key, const ImageList& images, bool isProtected, std::int64_t countLimit);
    void removeEntry(const KeyView& key);
    // Removes every entry of `cache` whose key is not in `keeping` (all of them for an empty set).
    void pruneCache(const Uuid& cache, const std::unordered_set<std::string>& keeping);
    // Removes every entry of `cache` that `keeps` does not keep, asked with the entry's key and value.
    void keepInCache(const Uuid& cache,
                     const std::function<bool(const std::string& key, const StoredValue& value)>& keeps);
    // What the memory-pressure observation reports; ignored by a budget that does not observe it.
    void setElevatedMemoryPressure(bool elevated);
    // One report of the system's memory pressure.
    void didReportMemoryPressure(platform::MemoryPressureLevels levels);

    std::int64_t byteLimit() const { return byteLimit_; }
    std::int64_t retainedBytes() const { return retainedBytes_; }
    std::size_t entryCount() const { return entries_.size(); }
    std::int64_t entryCount(const Uuid& cache) const;
    bool hasElevatedMemoryPressure() const { return hasElevatedMemoryPressure_; }

    // The cost of each representation of `images`, by identity; one met twice is listed once.
    static std::map<const void*, std::int64_t> representationCosts(const std::vector<Image>& images);

private:
    struct Entry {
        StoredValue value;
        std::vector<const void*> resources;
        bool isProtected = false;
        std::uint64_t access = 0;
    };
    struct Resource {
        std::int64_t cost = 0;
        std::int64_t owners = 0;
        // Holds the representation alive while it is charged, so that its identity stays its own.
        ImageRepresentation representation;
    };

    std::uint64_t nextAccess() { return ++access_; }
    // Unprotected entries (of `cache` alone when given), least recently used first.
    std::vector<Key> evictionCandidates(const std::optional<Uuid>& cache) const;
    void trimCache(const Uuid& cache, std::int64_t count);
    // Removes the entries of `cache` that `keeps` does not keep.
    void prune(const Uuid& cache, const std::function<bool(const Key& key, const Entry& entry)>& keeps);

    std::int64_t byteLimit_;
    bool observesMemoryPressure_;
    bool hasElevatedMemoryPressure_ = false;
    std::int64_t retainedBytes_ = 0;
    std::uint64_t access_ = 0;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
    std::unordered_map<Uuid, std::int64_t> counts_;
    std::unordered_map<const void*, Resource> resources_;
    Connection pressureObservation_;
};

// How a cache's values are held in its budget: an Image by its shared storage, an object by its
// shared pointer.
template <class Value> struct IconMemoryValue;

template <> struct IconMemoryValue<Image> {
    static IconMemoryBudget::StoredValue stored(const Image& image) {
        return {std::make_shared<const Image>(image), image.identity()};
    }
    static std::optional<Image> loaded(const std::shared_ptr<const void>& object) {
        return object ? std::optional<Image>(*std::static_pointer_cast<const Image>(object)) : std::nullopt;
    }
};

template <class Object> struct IconMemoryValue<std::shared_ptr<const Object>> {
    static IconMemoryBudget::StoredValue stored(const std::shared_ptr<const Object>& object) {
        return {object, object.get()};
    }
    static std::shared_ptr<const Object> loaded(const std::shared_ptr<const void>& object) {
        return std::static_pointer_cast<const Object>(object);
    }
};

template <class Value> class IconMemoryCache {
public:
    using Images = std::function<std::vector<Image>(const Value&)>;
    using Loaded = decltype(IconMemoryValue<Value>::loaded(std::shared_ptr<const void>()));

    IconMemoryCache(std::shared_ptr<IconMemoryBudget> budget, bool protectsValues, Images images)
        : budget_(std::move(budget)), identity_(Uuid::random()), protectsValues_(protectsValues),
          images_(std::move(images)) {}
    ~IconMemoryCache() { budget_->pruneCache(identity_, {}); }
    IconMemoryCache(const IconMemoryCache&) = delete;
    IconMemoryCache& operator=(const IconMemoryCache&) = delete;

    // Counted as a use.
    Loaded object(const std::string& key) const {
        return IconMemoryValue<Value>::loaded(budget_->accessValue({identity_, key}));
    }
    void setObject(const Value& value, const std::string& key) {
        budget_->store(
            IconMemoryValue<Value>::stored(value), {identity_, key}, [&] { return images_(value); }, protectsValues_,
            countLimit);
    }
    void removeObject(const std::string& key) { budget_->removeEntry({identity_, key}); }
    // Keeps the entries under `keeping`; an empty set empties the cache.
    void removeAllObjects(const std::unordered_set<std::string>& keeping = {}) {
        budget_->pruneCache(identity_, keeping);
    }
    // Keeps the entries `keeps` keeps, asked with each entry's key and object.
    void keepObjects(const std::function<bool(const std::string& key, const Loaded& object)>& keeps) {
        budget_->keepInCache(identity_, [&](const std::string& key, const IconMemoryBudget::StoredValue& value) {
            return keeps(key, IconMemoryValue<Value>::loaded(value.object));
        });
    }
    std::int64_t count() const { return budget_->entryCount(identity_); }
    const Uuid& identity() const { return identity_; }
    bool protectsValues() const { return protectsValues_; }

    // 0 or less: none. Enforced at the next store.
    std::int64_t countLimit = 0;

private:
    std::shared_ptr<IconMemoryBudget> budget_;
    Uuid identity_;
    bool protectsValues_;
    Images images_;
};

} // namespace zelmar
