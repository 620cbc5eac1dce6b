#pragma once

// ApplicationIconInspector: what the native icon lookups found out about application bundles'
// icons, kept under its own lock because the lookups run on the work queue while the icon cache
// resets it from the main thread. Each reset advances the lookup generation, so that an answer
// found before a reset is not stored after it.
//
// Its one finding here is the squircle jailbreak candidate: the icon file of an application whose
// system icon masks it into the rounded square. This system draws application icons from their
// own files unmasked, so it never has one; the table stays empty until such icons exist.

#include "foundation/url.h"
#include "model/customization/squircle_jailbreak_candidate.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ApplicationIconInspector {
public:
    // The candidate of the bundle at `bundleURL`, when its icon is masked. Safe from any thread.
    std::optional<SquircleJailbreakCandidate> squircleJailbreakCandidate(const Url& bundleURL);
    // Forgets every finding.
    void invalidateAll();
    // Forgets the findings of these standardized paths.
    void invalidate(const std::set<std::string>& paths);
    std::uint64_t lookupGeneration() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::map<std::string, std::optional<SquircleJailbreakCandidate>> candidates_;
};

} // namespace zelmar
