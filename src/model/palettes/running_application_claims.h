#pragma once

// RunningApplicationClaims: the part of a palette's settings that remembers applications by claim
// key: the fixed positions of running applications, the saved application each custom key stands
// for, and exclusions that wait until a custom key's application is known.
//
// Claim keys are compared the way ApplicationGroupingIdentifier compares them: equivalent keys
// name one application, and the descriptors are stored under the canonical key. A plain value;
// palettes and templates hold it through PaletteSettings.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/applications/application_grouping_identifier.h"
#include "model/applications/saved_application_descriptor.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

using ClaimMetadata = std::map<std::string, SavedApplicationDescriptor>;
using ClaimExclusions = std::map<std::string, std::set<std::string>>;

struct RunningApplicationClaims {
    ApplicationPositions runningApplicationPositions;
    ClaimMetadata runningApplicationClaimMetadata;
    ClaimExclusions deferredRunningApplicationClaimExclusions;

    std::optional<SavedApplicationDescriptor> savedApplicationDescriptor(std::string_view claimKey) const;
    void setSavedApplicationDescriptor(const SavedApplicationDescriptor& descriptor, std::string_view claimKey);
    void recordSavedApplicationIfMissing(const SavedApplicationDescriptor& descriptor, std::string_view claimKey);
    // Remembers the application a displayed cell shows under a custom claim key, replacing what an
    // equivalent key remembered.
    void recordSavedApplication(const PalettePresentationItem& cell, std::string_view claimKey);
    // Remembers the settled custom applications with fixed positions that have no descriptor yet.
    void recordSavedApplications(const std::vector<PalettePresentationItem>& cells);
    std::optional<std::string> savedApplicationBundleIdentifier(std::string_view claimKey) const;
    std::optional<std::int64_t> fixedPositionForClaimKey(std::string_view claimKey) const;
    static bool claimKeySetContains(const std::set<std::string>& canonicalKeys, std::string_view claimKey);
    std::set<std::string> claimKeysExcludedBy(const std::set<std::string>& excludedBundleIdentifiers);
    std::set<std::string> claimKeysMissingSavedApplications() const;

    bool operator==(const RunningApplicationClaims&) const = default;
};

} // namespace zelmar
