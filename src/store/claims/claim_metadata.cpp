/*
 * Drops claim data whose position is gone and logs positions that lack a usable saved application.
 * Pruning edits the palette it is given, while reporting only reads it and remembers the issues
 * found per palette. Both match claim keys by equivalence and not by raw text, so differently
 * written forms of one key count as the same.
 */
#include "store/claims/claim_metadata.h"

#include "foundation/logging/loggers.h"
#include "model/applications/application_grouping_identifier.h"

#include <algorithm>
#include <set>

namespace zelmar {
namespace {

using Identifier = ApplicationGroupingIdentifier;

// Keys are normalized only for the comparison; surviving entries keep the key they were stored
// under. `positionKeys` must already be normalized.
template <typename Map> void keepEntriesForPositions(Map& entries, const std::set<std::string>& positionKeys) {
    std::erase_if(entries, [&](const auto& entry) {
        return !positionKeys.contains(Identifier::normalizedClaimKey(entry.first));
    });
}

} // namespace

// A palette without positions loses all entries of both collections.
void pruneClaimData(PaletteConfiguration& palette) {
    std::set<std::string> positionKeys;
    for (const auto& [key, position] : palette.runningApplicationPositions) {
        positionKeys.insert(Identifier::normalizedClaimKey(key));
    }
    keepEntriesForPositions(palette.runningApplicationClaimMetadata, positionKeys);
    keepEntriesForPositions(palette.deferredRunningApplicationClaimExclusions, positionKeys);
}

// If A was unresolved before and now A is invalid and B unresolved, both are returned; a second
// call with the same palette returns nothing. An issue that disappears is forgotten, so it is
// returned again if it comes back.
ClaimMetadataReports::Issues ClaimMetadataReports::changes(const PaletteConfiguration& palette) {
    Issues current;
    for (const std::string& key : palette.claimKeysMissingSavedApplications()) {
        // An entry with an empty bundle identifier makes the issue invalid; without such an entry
        // the key is merely unresolved.
        const bool invalid = std::ranges::any_of(palette.runningApplicationClaimMetadata, [&](const auto& entry) {
            return entry.second.bundleIdentifier.empty() && Identifier::claimKeysAreEquivalent(entry.first, key);
        });
        current.emplace(key, invalid ? Issue::invalid : Issue::unresolved);
    }
    Issues previous;
    if (const auto entry = issuesByPalette_.find(palette.id); entry != issuesByPalette_.end()) {
        previous = std::move(entry->second);
        issuesByPalette_.erase(entry);
    }
    Issues changes;
    for (const auto& [key, issue] : current) {
        const auto before = previous.find(key);
        if (before == previous.end() || before->second != issue) {
            changes.emplace(key, issue);
        }
    }
    // Stored only after the comparison, because the move empties `current`. The old entry was
    // erased above, so `emplace` inserts, and a palette without issues leaves no entry behind.
    if (!current.empty()) {
        issuesByPalette_.emplace(palette.id, std::move(current));
    }
    return changes;
}

void ClaimMetadataReports::report(const PaletteConfiguration& palette) {
    for (const auto& [key, issue] : changes(palette)) {
        if (issue == Issue::invalid) {
            Loggers::storage.error(
                "Palette %{public}s has an empty native bundle identifier for custom application position %{public}s",
                palette.id.uuidString(), key);
        } else {
            Loggers::storage.log(
                "Palette %{public}s is awaiting native bundle metadata for custom application position %{public}s",
                palette.id.uuidString(), key);
        }
    }
}

} // namespace zelmar
