/*
 * Keeps a sorted, duplicate-free set of what running applications reveal and offers it to
 * palettes. `update` replaces the whole set from the current applications, and `recordInto` walks
 * it in `sortKey` order, where the position decides which application a palette records.
 */
#include "store/claims/claim_evidence.h"

#include "model/applications/application_grouping_identifier.h"

#include <algorithm>
#include <tuple>

namespace zelmar {

// Has to tell apart whatever `==` tells apart, since the set drops elements that neither sort
// before the other. That is why the presence of a URL breaks a tie: an absent URL and one with
// empty text have the same text but remain two elements.
bool RunningApplicationClaimEvidence::operator<(const RunningApplicationClaimEvidence& other) const {
    const auto key = [](const RunningApplicationClaimEvidence& evidence) {
        return std::tie(evidence.customIdentifier, evidence.bundleIdentifier);
    };
    const auto url = [](const RunningApplicationClaimEvidence& evidence) {
        return std::pair(evidence.bundleURL.has_value(),
                         evidence.bundleURL ? evidence.bundleURL->absoluteString() : std::string());
    };
    if (key(*this) != key(other)) {
        return key(*this) < key(other);
    }
    if (url(*this) != url(other)) {
        return url(*this).second != url(other).second ? url(*this).second < url(other).second
                                                      : url(*this).first < url(other).first;
    }
    return localizedName < other.localizedName;
}

std::array<std::string, 4> RunningApplicationClaimEvidence::sortKey() const {
    return {customIdentifier, bundleIdentifier, bundleURL ? bundleURL->absoluteString() : std::string(), localizedName};
}

// Applications with a missing or empty bundle identifier are skipped, and instances alike in all
// four fields collapse into one element. Evidence of applications that have quit disappears,
// because the new set starts empty.
bool ClaimEvidence::update(const std::vector<RunningApplicationDescriptor>& applications) {
    std::set<RunningApplicationClaimEvidence> evidence;
    for (const RunningApplicationDescriptor& application : applications) {
        const std::string* customIdentifier = application.applicationCustomizationOverride.nonEmptyCustomIdentifier();
        const auto& bundleIdentifier = application.id.bundleIdentifier;
        if (customIdentifier && bundleIdentifier && !bundleIdentifier->empty()) {
            evidence.insert({*customIdentifier, *bundleIdentifier, application.bundleURL, application.localizedName});
        }
    }
    if (evidence == evidence_) {
        return false;
    }
    evidence_ = std::move(evidence);
    return true;
}

void ClaimEvidence::recordInto(PaletteConfiguration& palette) const {
    std::vector<const RunningApplicationClaimEvidence*> ordered;
    for (const RunningApplicationClaimEvidence& evidence : evidence_) {
        ordered.push_back(&evidence);
    }
    // The sort is stable so that elements with equal sort keys, such as an absent and an empty
    // URL, keep the order of the set.
    std::ranges::stable_sort(ordered, [](const auto* a, const auto* b) {
        return std::ranges::lexicographical_compare(a->sortKey(), b->sortKey(), plainStringLess);
    });
    for (const RunningApplicationClaimEvidence* evidence : ordered) {
        // If "com.a" and "com.b" share a custom identifier, "com.a" comes first and is recorded,
        // and the later offer of "com.b" finds the claim key taken.
        palette.recordSavedApplicationIfMissing(
            SavedApplicationDescriptor{evidence->bundleIdentifier, evidence->localizedName, evidence->bundleURL},
            ApplicationGroupingIdentifier::custom(evidence->customIdentifier).claimKey());
    }
}

} // namespace zelmar
