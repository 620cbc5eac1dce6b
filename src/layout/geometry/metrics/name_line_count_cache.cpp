/*
 * Looks up the line counts of a list of names and measures them only when no stored entry has the
 * same key. `counts` advances a use clock, compares every part of the key with each entry, and on
 * a miss measures the names and stores the result, replacing the entry with the oldest clock value
 * once the cache is full.
 */
#include "layout/geometry/metrics/name_line_count_cache.h"

#include <algorithm>

namespace zelmar {
namespace {

// Depends on the order of the names. It only rules out entries quickly; a match still compares the
// names themselves.
std::size_t hashNames(std::span<const std::string> names) {
    std::size_t seed = names.size();
    for (const std::string& name : names) {
        seed ^= std::hash<std::string>()(name) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

} // namespace

bool NameLineCountCache::sameBreaker(const Entry& entry, const std::shared_ptr<const NameLineBreaker>& breaker) {
    if (entry.breakerAddress != breaker.get()) {
        return false;
    }
    // A null breaker has no owner to compare, so equal null addresses are enough.
    if (breaker == nullptr) {
        return true;
    }
    // The same owner and still alive: an address a dead breaker left can be taken by another.
    return !entry.breaker.expired() && !entry.breaker.owner_before(breaker) && !breaker.owner_before(entry.breaker);
}

std::shared_ptr<const NameLineCounts> NameLineCountCache::counts(const std::shared_ptr<const NameLineBreaker>& breaker,
                                                                 std::span<const std::string> names, double width,
                                                                 const NameFont& font, int limit,
                                                                 const MeasureName& measure) {
    const std::size_t namesHash = hashNames(names);
    ++useClock_;
    for (Entry& entry : entries_) {
        // Widths compare exactly (a NaN width never matches, and is measured each time).
        if (entry.namesHash == namesHash && entry.width == width && entry.limit == limit && entry.font == font &&
            sameBreaker(entry, breaker) &&
            std::equal(names.begin(), names.end(), entry.names.begin(), entry.names.end())) {
            entry.lastUse = useClock_;
            return entry.counts;
        }
    }

    auto measured = std::make_shared<NameLineCounts>();
    for (const std::string& name : names) {
        const auto [found, inserted] = measured->byName.try_emplace(name, 1);
        // Empty names keep a count of 1 unmeasured, and a repeated name is measured once.
        if (!inserted || name.empty()) {
            continue;
        }
        found->second = measure(name);
        measured->largest = std::max(measured->largest, found->second);
    }

    // Entry and caller share the counts, so they stay valid for the caller after the entry is
    // replaced.
    Entry entry{breaker,  breaker.get(), width, font, limit, namesHash, {names.begin(), names.end()},
                measured, useClock_};
    if (entries_.size() < kCapacity) {
        entries_.push_back(std::move(entry));
    } else {
        *std::min_element(entries_.begin(), entries_.end(), [](const Entry& left, const Entry& right) {
            return left.lastUse < right.lastUse;
        }) = std::move(entry);
    }
    return measured;
}

NameLineCountCache& NameLineCountCache::forThisThread() {
    thread_local NameLineCountCache cache;
    return cache;
}

} // namespace zelmar
