#include "layout/content/fresh_application_ownership.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/text/text.h"
#include "model/applications/application_identity_matching.h"

namespace zelmar {

namespace {

using Application = RunningApplicationDescriptor;
using Identifier = ApplicationGroupingIdentifier;

// The application items that take part, in configuration order, resolved items that are not
// configured after them.
std::vector<const ResolvedItem*> applicationItems(const PaletteConfiguration& configuration,
                                                  const std::vector<const ResolvedItem*>& resolvedItems) {
    std::unordered_map<Uuid, std::size_t> configuredIndex;
    for (std::size_t index = 0; index < configuration.items.size(); ++index) {
        configuredIndex.try_emplace(configuration.items[index].id, index);
    }
    std::vector<std::pair<std::size_t, const ResolvedItem*>> ranked;
    for (std::size_t index = 0; index < resolvedItems.size(); ++index) {
        const ResolvedItem* item = resolvedItems[index];
        if (item->item.kind != PaletteItemKind::app || !item->applicationBundleIdentifier) {
            continue;
        }
        const auto configured = configuredIndex.find(item->item.id);
        ranked.emplace_back(
            configured != configuredIndex.end() ? configured->second : configuration.items.size() + index, item);
    }
    std::ranges::stable_sort(ranked, {}, &std::pair<std::size_t, const ResolvedItem*>::first);
    std::vector<const ResolvedItem*> items;
    for (const auto& [rank, item] : ranked) {
        items.push_back(item);
    }
    return items;
}

std::optional<Identifier> itemGroup(const ResolvedItem& item) {
    if (!item.applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    return Identifier::make(item.applicationBundleIdentifier, item.applicationCustomizationOverride);
}

} // namespace

PaletteApplicationOwnershipSnapshot
freshApplicationOwnership(const PaletteConfiguration& configuration,
                          const std::vector<const ResolvedItem*>& resolvedItems,
                          const std::vector<RunningApplicationDescriptor>& running) {
    PaletteApplicationOwnershipSnapshot snapshot;
    if (running.empty()) {
        return snapshot;
    }
    std::vector<const Application*> launches;
    for (const Application& application : running) {
        launches.push_back(&application);
    }
    std::ranges::stable_sort(launches,
                             [](const Application* a, const Application* b) { return precedesInLaunchOrder(*a, *b); });
    // An item only ever shows a launch of its own bundle identifier, so items look only there.
    std::unordered_map<std::string, std::vector<const Application*>> launchesByBundle;
    for (const Application* application : launches) {
        if (application->id.bundleIdentifier) {
            launchesByBundle[lowercased(*application->id.bundleIdentifier)].push_back(application);
        }
    }
    std::unordered_set<RunningApplicationIdentity> claimed;
    const auto take = [&](const std::vector<const Application*>& candidates, const auto& fits) -> const Application* {
        const auto found = std::ranges::find_if(candidates, [&](const Application* application) {
            return !claimed.contains(application->id) && fits(*application);
        });
        if (found == candidates.end()) {
            return nullptr;
        }
        claimed.insert((*found)->id);
        return *found;
    };

    std::unordered_set<Identifier> pinnedGroups;
    const std::vector<const ResolvedItem*> items = applicationItems(configuration, resolvedItems);
    for (const ResolvedItem* item : items) {
        if (auto group = itemGroup(*item)) {
            pinnedGroups.insert(std::move(*group));
        }
    }
    for (const ResolvedItem* item : items) {
        const auto sameBundle = launchesByBundle.find(lowercased(*item->applicationBundleIdentifier));
        if (sameBundle == launchesByBundle.end()) {
            continue;
        }
        if (const Application* holder = take(sameBundle->second, [&](const Application& application) {
                return differsFromRunningApplication(*item, application) == false;
            })) {
            snapshot.applicationItemHolders.emplace(item->item.id, RunningApplicationLifetime::of(*holder));
        }
    }

    std::vector<std::string> claims;
    for (const auto& [key, position] : configuration.runningApplicationPositions) {
        if (!pinnedGroups.contains(Identifier::fromClaimKey(key))) {
            claims.push_back(key);
        }
    }
    std::ranges::sort(claims, plainStringLess);
    for (const std::string& key : claims) {
        const Identifier group = Identifier::fromClaimKey(key);
        if (const Application* holder = take(launches, [&](const Application& application) {
                return differsFromRunningApplication(group, application, true) == false;
            })) {
            snapshot.customClaimHolders.emplace(key, RunningApplicationLifetime::of(*holder));
        }
    }
    return snapshot;
}

} // namespace zelmar
