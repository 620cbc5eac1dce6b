#pragma once

// The plain map and list operations the running-application monitor's passes share. Each is one
// loop over its input; none keeps state. Main thread only, like the tables they work on.
//
// - `keepEntriesWithKeysIn`: removes every entry whose key is not in the set.
// - `entriesWithTerminatedApplications`: the entries whose application object reports terminated.
// - `mapFirstWins` / `mapSmallestWins`: a map from a list of pairs; on equal keys the first pair,
//   or the smallest value, wins.
// - `groupByProcessIdentifier`: objects grouped by process identifier, each group in list order.
// - `insertAll`: adds every element of a list to a set.

#include "platform/apps/running_applications.h"

#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelmar {

template <typename Map, typename KeySet> void keepEntriesWithKeysIn(Map& map, const KeySet& keys) {
    for (auto entry = map.begin(); entry != map.end();) {
        entry = keys.contains(entry->first) ? std::next(entry) : map.erase(entry);
    }
}

template <typename Map> Map entriesWithTerminatedApplications(const Map& applications) {
    Map terminated;
    for (const auto& [key, application] : applications) {
        if (application && application->isTerminated) {
            terminated.emplace(key, application);
        }
    }
    return terminated;
}

// A map from pairs in list order; a later pair replaces the kept value only when `replaces(later,
// kept)` holds.
template <typename Key, typename Value, typename Replaces>
std::unordered_map<Key, Value> mapFromPairs(const std::vector<std::pair<Key, Value>>& pairs, Replaces replaces) {
    std::unordered_map<Key, Value> map;
    for (const auto& [key, value] : pairs) {
        auto [found, inserted] = map.try_emplace(key, value);
        if (!inserted && replaces(value, found->second)) {
            found->second = value;
        }
    }
    return map;
}

template <typename Key, typename Value>
std::unordered_map<Key, Value> mapFirstWins(const std::vector<std::pair<Key, Value>>& pairs) {
    return mapFromPairs(pairs, [](const Value&, const Value&) { return false; });
}

template <typename Key, typename Value>
std::unordered_map<Key, Value> mapSmallestWins(const std::vector<std::pair<Key, Value>>& pairs) {
    return mapFromPairs(pairs, [](const Value& later, const Value& kept) { return later < kept; });
}

inline std::unordered_map<platform::Pid, std::vector<platform::RunningApplicationRef>>
groupByProcessIdentifier(const std::vector<platform::RunningApplicationRef>& applications) {
    std::unordered_map<platform::Pid, std::vector<platform::RunningApplicationRef>> groups;
    for (const platform::RunningApplicationRef& application : applications) {
        groups[application->processIdentifier].push_back(application);
    }
    return groups;
}

template <typename Set, typename List> void insertAll(Set& set, const List& elements) {
    set.insert(elements.begin(), elements.end());
}

} // namespace zelmar
