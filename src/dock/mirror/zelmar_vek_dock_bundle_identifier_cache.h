#pragma once

// ZelmarVekDockBundleIdentifierCache: the bundle identifiers the snapshot source knows for the
// Dock's item URLs, and when each answer is due again. A plain value, read and changed only on the
// snapshot source's queue.
//
// - `generation` rises with every change of the Dock's items and every invalidation; a resolution
//   is applied only for the generation it was computed for, so one computed while the Dock changed
//   is dropped and asked again.
// - A failed answer keeps the identifier known before, so a bundle being rewritten keeps its
//   badge; its observation does not survive a change of the Dock's items, so it is asked again then.
// - A missing answer removes the identifier and, like a found one, stays valid across changes of
//   the Dock's items until its deadline.

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"

#include "foundation/url.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

template <typename T> using DockUrlMap = std::map<Url, T, DockBundleUrlOrder>;

// What one batch of the resolver answered.
struct ZelmarVekDockBundleIdentifierResolution {
    DockBundleUrls resolvedURLs;
    DockUrlMap<std::string> bundleIdentifiersByURL;
    DockBundleUrls missingURLs;
    // Seconds of uptime, one per answered URL.
    DockUrlMap<double> revalidationDeadlines;
};

struct ZelmarVekDockBundleIdentifierCache {
    struct Observation {
        bool survivesTopologyChanges = false;
        // Seconds of uptime; absent: never due by time.
        std::optional<double> revalidationDeadline;

        bool operator==(const Observation&) const = default;
    };

    std::uint64_t generation = 0;
    DockUrlMap<Observation> observations;
    DockUrlMap<std::string> bundleIdentifiersByURL;

    // The candidates without a valid observation at `now`, each once, in order.
    std::vector<Url> urlsNeedingResolution(const std::vector<Url>& candidates, double now) const;
    // False, changing nothing, when the resolution was computed for another generation.
    bool apply(const ZelmarVekDockBundleIdentifierResolution& resolution, std::uint64_t topologyGeneration);
    // Keeps what concerns `urls`; with `dropsTopologySensitive`, failed answers are forgotten too.
    void retainCurrentURLs(const DockBundleUrls& urls, bool dropsTopologySensitive);
    // Makes the answers for `urls` due; their identifiers stay until a new answer replaces them.
    void invalidateObservations(const DockBundleUrls& urls);
    void reset();

    std::optional<std::string> identifier(const Url& url) const;
};

} // namespace zelmar
