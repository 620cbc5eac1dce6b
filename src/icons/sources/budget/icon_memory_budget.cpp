/*
 * Keeps the entries of several caches in one map and charges the image representations they hold
 * against a shared byte total. A store replaces the old entry, charges the new one, then trims its
 * own cache by count and finally the whole budget by bytes. Removals, whether asked for, pruned or
 * evicted, go through removeEntry, which keeps the entry map, the per-cache counts, the owner
 * counts and the byte total in agreement. A single access counter, advanced by stores and hits,
 * orders evictions across all caches.
 */
#include "icons/sources/budget/icon_memory_budget.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

// A rendering of `points` at twice the scale, at least one pixel.
std::int64_t doubledPixels(double points) {
    // A size that is not finite or is below 1 counts as one point, giving 2 pixels; 17.3 points
    // give 35. The cap is applied before the cast, so a huge size still converts to a valid
    // integer.
    const double doubled = std::ceil(std::max(std::isfinite(points) ? points : 1.0, 1.0) * 2);
    return static_cast<std::int64_t>(std::min(doubled, static_cast<double>(kMaxImagePixels)));
}

} // namespace

std::size_t IconMemoryBudget::KeyHash::operator()(const KeyView& key) const {
    // A Key converts to a KeyView, so stored keys and borrowed ones hash through the same code and
    // a lookup by view finds the stored entry.
    return std::hash<Uuid>{}(key.cache) * 31 + std::hash<std::string_view>{}(key.value);
}

IconMemoryBudget::IconMemoryBudget(std::int64_t byteLimit, bool observesMemoryPressure,
                                   platform::MemoryPressure* pressure)
    : byteLimit_(std::max<std::int64_t>(byteLimit, 0)), observesMemoryPressure_(observesMemoryPressure) {
    if (observesMemoryPressure && pressure) {
        pressureObservation_ = pressure->reports().connect(
            [this](platform::MemoryPressureLevels levels) { didReportMemoryPressure(levels); });
    }
}

std::map<const void*, std::int64_t> IconMemoryBudget::representationCosts(const std::vector<Image>& images) {
    std::map<const void*, std::int64_t> costs;
    for (const Image& image : images) {
        for (const ImageRepresentation& representation : image.representations()) {
            // The first image to show a representation sets its cost. This matters for a drawing
            // without pixel dimensions, which is measured by the size of that image.
            if (costs.contains(representation.identity())) {
                continue;
            }
            std::int64_t cost = 0;
            if (representation.isBitmap()) {
                cost = static_cast<std::int64_t>(representation.bytesPerRow()) * representation.pixelsHigh();
            } else {
                const std::int64_t wide =
                    representation.pixelsWide() > 0 ? representation.pixelsWide() : doubledPixels(image.size().width);
                const std::int64_t high =
                    representation.pixelsHigh() > 0 ? representation.pixelsHigh() : doubledPixels(image.size().height);
                // A drawing without pixel dimensions in a 16 by 16 point image costs 32 * 32 * 4 =
                // 4096 bytes.
                cost = wide * high * 4;
            }
            costs.emplace(representation.identity(), cost);
        }
    }
    return costs;
}

std::shared_ptr<const void> IconMemoryBudget::accessValue(const KeyView& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    found->second.access = nextAccess();
    return found->second.value.object;
}

void IconMemoryBudget::store(StoredValue value, const Key& key, const ImageList& images, bool isProtected,
                             std::int64_t countLimit) {
    if (const auto found = entries_.find(key);
        found != entries_.end() && found->second.value.identity == value.identity) {
        // The entry keeps its earlier protection and charges; the new arguments are ignored and no
        // limit is enforced on this path.
        found->second.access = nextAccess();
        return;
    }
    // This must precede the pressure check, so that a refused store cannot leave an outdated value
    // under the key. It also releases the old charges before the new ones are added.
    removeEntry(key);
    if (!isProtected && hasElevatedMemoryPressure_) {
        return;
    }
    Entry entry{std::move(value), {}, isProtected, 0};
    const std::vector<Image> charged = images ? images() : std::vector<Image>{};
    const std::map<const void*, std::int64_t> costs = representationCosts(charged);
    for (const Image& image : charged) {
        for (const ImageRepresentation& representation : image.representations()) {
            const void* identity = representation.identity();
            // Each identity is listed once per entry, because removeEntry gives up one owner for
            // each listed identity.
            if (std::find(entry.resources.begin(), entry.resources.end(), identity) != entry.resources.end()) {
                continue;
            }
            entry.resources.push_back(identity);
            if (const auto resource = resources_.find(identity); resource != resources_.end()) {
                // Another entry already pays for this representation, so only its owner count
                // grows and the byte total stays.
                ++resource->second.owners;
                continue;
            }
            const std::int64_t cost = costs.at(identity);
            resources_.emplace(identity, Resource{cost, 1, representation});
            retainedBytes_ += cost;
        }
    }
    entry.access = nextAccess();
    entries_.insert_or_assign(key, std::move(entry));
    const std::int64_t count = ++counts_[key.cache];
    if (countLimit > 0 && count > countLimit) {
        // With a limit of 2, a third entry makes the excess 1, so one entry goes. Fewer go when
        // the cache has too few unprotected ones.
        trimCache(key.cache, count - countLimit);
    }
    if (retainedBytes_ > byteLimit_) {
        // The new entry has the latest access and so comes last, but if unprotected it is evicted
        // too when removing the others is not enough. With a limit of 100 and entries of 60, 30
        // and a new 50, the total of 140 drops to 80 after the oldest goes, and the loop stops.
        // Removing an entry whose representations have other owners frees no bytes, hence the
        // check before every step.
        for (const Key& candidate : evictionCandidates(std::nullopt)) {
            if (retainedBytes_ <= byteLimit_) {
                break;
            }
            removeEntry(candidate);
        }
    }
}

void IconMemoryBudget::removeEntry(const KeyView& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return;
    }
    // The key may be a view of the entry's own key, which the erase ends.
    const Uuid cache = key.cache;
    // Moving the entry out keeps its resource list usable after the erase and delays the release
    // of its object until the function returns, when the counts and the total are settled.
    const Entry entry = std::move(found->second);
    entries_.erase(found);
    if (const auto count = counts_.find(cache); count != counts_.end() && --count->second <= 0) {
        counts_.erase(count);
    }
    for (const void* identity : entry.resources) {
        const auto resource = resources_.find(identity);
        if (resource == resources_.end()) {
            continue;
        }
        if (resource->second.owners <= 1) {
            retainedBytes_ -= resource->second.cost;
            resources_.erase(resource);
        } else {
            --resource->second.owners;
        }
    }
}

void IconMemoryBudget::pruneCache(const Uuid& cache, const std::unordered_set<std::string>& keeping) {
    prune(cache, [&](const Key& key, const Entry&) { return keeping.contains(key.value); });
}

void IconMemoryBudget::keepInCache(const Uuid& cache,
                                   const std::function<bool(const std::string& key, const StoredValue& value)>& keeps) {
    prune(cache, [&](const Key& key, const Entry& entry) { return keeps(key.value, entry.value); });
}

void IconMemoryBudget::prune(const Uuid& cache, const std::function<bool(const Key& key, const Entry& entry)>& keeps) {
    // Keys are copied first and removed afterwards, since erasing inside the loop would invalidate
    // the iterator it stands on.
    std::vector<Key> removed;
    for (const auto& [key, entry] : entries_) {
        if (key.cache == cache && !keeps(key, entry)) {
            removed.push_back(key);
        }
    }
    for (const Key& key : removed) {
        removeEntry(key);
    }
}

void IconMemoryBudget::setElevatedMemoryPressure(bool elevated) {
    if (observesMemoryPressure_) {
        hasElevatedMemoryPressure_ = elevated;
    }
}

void IconMemoryBudget::didReportMemoryPressure(platform::MemoryPressureLevels levels) {
    using Level = platform::MemoryPressureLevel;
    // A report carrying both normal and warning counts as elevated; one with none of the three
    // levels leaves the state as it was.
    if (levels.contains(Level::warning) || levels.contains(Level::critical)) {
        setElevatedMemoryPressure(true);
    } else if (levels.contains(Level::normal)) {
        setElevatedMemoryPressure(false);
    }
}

std::int64_t IconMemoryBudget::entryCount(const Uuid& cache) const {
    const auto found = counts_.find(cache);
    return found == counts_.end() ? 0 : found->second;
}

std::vector<IconMemoryBudget::Key> IconMemoryBudget::evictionCandidates(const std::optional<Uuid>& cache) const {
    // Returns copies of the keys, so callers can remove entries while walking the list.
    std::vector<std::pair<std::uint64_t, Key>> candidates;
    for (const auto& [key, entry] : entries_) {
        if (!entry.isProtected && (!cache || key.cache == *cache)) {
            candidates.emplace_back(entry.access, key);
        }
    }
    // Every store or hit takes a fresh counter value, so no two entries tie and the order does not
    // depend on the map's iteration.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Key> keys;
    keys.reserve(candidates.size());
    for (auto& candidate : candidates) {
        keys.push_back(std::move(candidate.second));
    }
    return keys;
}

void IconMemoryBudget::trimCache(const Uuid& cache, std::int64_t count) {
    std::int64_t removed = 0;
    for (const Key& key : evictionCandidates(cache)) {
        if (removed++ >= count) {
            break;
        }
        removeEntry(key);
    }
}

} // namespace zelmar
