/*
 * Holds answers in two maps that move apart on purpose: an observation says whether a URL must be
 * asked again, while the identifier beside it can outlive it. A caller takes the due URLs, has
 * them resolved elsewhere and hands the resolution to `apply` with the generation it started from.
 * Trimming, invalidating and resetting raise the generation, so a resolution begun before them is
 * refused.
 */
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_cache.h"

#include <iterator>

namespace zelmar {

std::vector<Url> ZelmarVekDockBundleIdentifierCache::urlsNeedingResolution(const std::vector<Url>& candidates,
                                                                           double now) const {
    std::vector<Url> due;
    DockBundleUrls seen;
    for (const Url& url : candidates) {
        const auto observation = observations.find(url);
        // The comparison is strict: with a deadline of 120, a URL is skipped at 119.9 and due at
        // 120.
        if (observation != observations.end() &&
            (!observation->second.revalidationDeadline || *observation->second.revalidationDeadline > now)) {
            continue;
        }
        if (seen.insert(url).second) {
            due.push_back(url);
        }
    }
    return due;
}

bool ZelmarVekDockBundleIdentifierCache::apply(const ZelmarVekDockBundleIdentifierResolution& resolution,
                                               std::uint64_t topologyGeneration) {
    if (generation != topologyGeneration) {
        return false;
    }
    for (const Url& url : resolution.resolvedURLs) {
        bool survives = true;
        // A resolved URL that is neither found nor missing has failed: its identifier is left
        // untouched, and only the observation below records the failure.
        if (const auto found = resolution.bundleIdentifiersByURL.find(url);
            found != resolution.bundleIdentifiersByURL.end()) {
            bundleIdentifiersByURL.insert_or_assign(url, found->second);
        } else if (resolution.missingURLs.contains(url)) {
            bundleIdentifiersByURL.erase(url);
        } else {
            survives = false;
        }
        const auto deadline = resolution.revalidationDeadlines.find(url);
        observations.insert_or_assign(url, Observation{survives, deadline != resolution.revalidationDeadlines.end()
                                                                     ? std::optional<double>(deadline->second)
                                                                     : std::nullopt});
    }
    return true;
}

void ZelmarVekDockBundleIdentifierCache::retainCurrentURLs(const DockBundleUrls& urls, bool dropsTopologySensitive) {
    // Rises even when `urls` equals the earlier set, so a resolution still under way is refused by
    // `apply` after any call.
    ++generation;
    std::erase_if(bundleIdentifiersByURL, [&urls](const auto& entry) { return !urls.contains(entry.first); });
    std::erase_if(observations, [&](const auto& entry) {
        return !urls.contains(entry.first) || (dropsTopologySensitive && !entry.second.survivesTopologyChanges);
    });
}

void ZelmarVekDockBundleIdentifierCache::invalidateObservations(const DockBundleUrls& urls) {
    ++generation;
    for (const Url& url : urls) {
        // With no observation the URL counts as due at once, whatever its deadline was.
        observations.erase(url);
    }
}

void ZelmarVekDockBundleIdentifierCache::reset() {
    ++generation;
    observations.clear();
    bundleIdentifiersByURL.clear();
}

std::optional<std::string> ZelmarVekDockBundleIdentifierCache::identifier(const Url& url) const {
    const auto found = bundleIdentifiersByURL.find(url);
    return found != bundleIdentifiersByURL.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace zelmar
