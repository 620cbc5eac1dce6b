/*
 * Looks up, records and excludes the applications behind claim keys that have fixed positions. A
 * custom key does not itself tell its application, so a descriptor is saved for it, and the
 * lookups compare parsed identifiers so that different spellings of a key meet. Recording takes
 * the descriptor from presentation cells. Exclusion resolves each key to a bundle identifier and,
 * while a custom key has no descriptor, stores the exclusion until one is recorded.
 */
#include "model/palettes/running_application_claims.h"

#include <algorithm>

#include "foundation/text/text.h"

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;

bool isCustomKey(std::string_view claimKey) {
    return Identifier::fromClaimKey(claimKey).isCustom();
}

using Cell = PalettePresentationItem;

// The bundle identifier an application cell carries; nothing for other cells.
std::optional<std::string> cellBundleIdentifier(const Cell& cell) {
    if (const auto* file = std::get_if<Cell::File>(&cell.content.value())) {
        return file->resolved.applicationBundleIdentifier;
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        // The running application's own identifier wins; the backing item's is only a fallback.
        if (running->application->id.bundleIdentifier) {
            return running->application->id.bundleIdentifier;
        }
        return running->backingItem ? running->backingItem->applicationBundleIdentifier : std::nullopt;
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content.value())) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

// The resolved item whose icon path tells an application cell's bundle location.
const ResolvedItem* cellResolvedItem(const Cell& cell) {
    // The result points to data reached through the cell, so it must not be used after the cell is
    // gone.
    if (const auto* file = std::get_if<Cell::File>(&cell.content.value())) {
        return &file->resolved;
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        return running->backingItem ? &*running->backingItem : nullptr;
    }
    return nullptr;
}

// Only an icon source holding a string counts as a path. Other kinds of icon, and cells without a
// resolved item such as saved applications, fall back to the cell's own application URL.
std::optional<Url> cellBundleURL(const Cell& cell) {
    if (const ResolvedItem* resolved = cellResolvedItem(cell); resolved && resolved->iconSource) {
        if (const std::string* path = std::get_if<std::string>(&*resolved->iconSource)) {
            return Url::fileURL(*path);
        }
    }
    return cell.applicationURL();
}

// Whether the cell's customization identity is still unsettled, for running and application cells.
bool hasUnsettledIdentity(const Cell& cell) {
    if (const auto* file = std::get_if<Cell::File>(&cell.content.value())) {
        return file->resolved.item->kind == PaletteItemKind::app &&
               !file->resolved.applicationCustomizationOverride.isSettled();
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        // With a backing item, its override alone decides, even if the application's own override
        // differs.
        const auto& override = running->backingItem ? running->backingItem->applicationCustomizationOverride
                                                    : running->application->applicationCustomizationOverride;
        return !override.isSettled();
    }
    return false;
}

} // namespace

std::optional<SavedApplicationDescriptor>
RunningApplicationClaims::savedApplicationDescriptor(std::string_view claimKey) const {
    const auto canonical = runningApplicationClaimMetadata.find(Identifier::normalizedClaimKey(claimKey));
    // An entry with an empty bundle identifier counts as absent, so the search goes on to other
    // spellings of the key.
    if (canonical != runningApplicationClaimMetadata.end() && !canonical->second.bundleIdentifier.empty()) {
        return canonical->second;
    }
    std::vector<const ClaimMetadata::value_type*> entries;
    for (const auto& entry : runningApplicationClaimMetadata) {
        entries.push_back(&entry);
    }
    // Several stored keys can parse to the same identifier. Sorting makes the first in
    // plainStringLess order win, whatever order the container itself uses.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return plainStringLess(a->first, b->first); });
    const Identifier identifier = Identifier::fromClaimKey(claimKey);
    for (const auto* entry : entries) {
        if (!entry->second.bundleIdentifier.empty() && Identifier::fromClaimKey(entry->first) == identifier) {
            return entry->second;
        }
    }
    return std::nullopt;
}

void RunningApplicationClaims::setSavedApplicationDescriptor(const SavedApplicationDescriptor& descriptor,
                                                             std::string_view claimKey) {
    const Identifier identifier = Identifier::fromClaimKey(claimKey);
    // Removes every spelling of the key before inserting the normalized one, so a single entry
    // remains. The descriptor must not refer into this map, since its entry could be erased before
    // it is copied.
    std::erase_if(runningApplicationClaimMetadata,
                  [&](const auto& entry) { return Identifier::fromClaimKey(entry.first) == identifier; });
    runningApplicationClaimMetadata.insert_or_assign(Identifier::normalizedClaimKey(claimKey), descriptor);
}

void RunningApplicationClaims::recordSavedApplicationIfMissing(const SavedApplicationDescriptor& descriptor,
                                                               std::string_view claimKey) {
    // The key must be custom, hold a fixed position and have no usable descriptor yet; a
    // descriptor without a bundle identifier is ignored.
    if (isCustomKey(claimKey) && fixedPositionForClaimKey(claimKey) && !savedApplicationDescriptor(claimKey) &&
        !descriptor.bundleIdentifier.empty()) {
        setSavedApplicationDescriptor(descriptor, claimKey);
    }
}

// Replaces a descriptor already saved and does not ask for a fixed position; callers that want
// either condition check it first.
void RunningApplicationClaims::recordSavedApplication(const PalettePresentationItem& cell, std::string_view claimKey) {
    if (!isCustomKey(claimKey)) {
        return;
    }
    const auto bundleIdentifier = cellBundleIdentifier(cell);
    if (!bundleIdentifier || bundleIdentifier->empty()) {
        return;
    }
    setSavedApplicationDescriptor(
        SavedApplicationDescriptor{*bundleIdentifier, cell.defaultTitle(), cellBundleURL(cell)}, claimKey);
}

void RunningApplicationClaims::recordSavedApplications(const std::vector<PalettePresentationItem>& cells) {
    for (const PalettePresentationItem& cell : cells) {
        // An unsettled cell could still end up under another grouping identity, so nothing is
        // saved under its present key.
        if (hasUnsettledIdentity(cell)) {
            continue;
        }
        const auto identity = cell.applicationGroupingIdentifier();
        if (!identity || !identity->isCustom()) {
            continue;
        }
        const std::string claimKey = identity->claimKey();
        const auto bundleIdentifier = cellBundleIdentifier(cell);
        // When two cells share a claim key, the first with a bundle identifier is recorded and the
        // second finds its descriptor here and is skipped.
        if (!Identifier::fixedPositionClaimKey(claimKey, runningApplicationPositions) ||
            savedApplicationDescriptor(claimKey) || !bundleIdentifier || bundleIdentifier->empty()) {
            continue;
        }
        recordSavedApplication(cell, claimKey);
    }
}

std::optional<std::string> RunningApplicationClaims::savedApplicationBundleIdentifier(std::string_view claimKey) const {
    // A key that is not custom serves as the bundle identifier itself and is returned as given,
    // without normalization.
    if (!isCustomKey(claimKey)) {
        return std::string(claimKey);
    }
    const auto descriptor = savedApplicationDescriptor(claimKey);
    return descriptor ? std::optional(descriptor->bundleIdentifier) : std::nullopt;
}

std::optional<std::int64_t> RunningApplicationClaims::fixedPositionForClaimKey(std::string_view claimKey) const {
    return Identifier::fixedPosition(claimKey, runningApplicationPositions);
}

// Only claimKey is normalized, so the set must already hold normalized keys.
bool RunningApplicationClaims::claimKeySetContains(const std::set<std::string>& canonicalKeys,
                                                   std::string_view claimKey) {
    return canonicalKeys.contains(Identifier::normalizedClaimKey(claimKey));
}

// Changes state as well as answering. Say a custom key has no descriptor and "com.Foo" is
// excluded: "com.foo" is deferred and the key is not returned. Once a descriptor with "COM.foo" is
// saved, a call with an empty set returns the key and drops the deferral, so a further such call
// returns nothing.
std::set<std::string>
RunningApplicationClaims::claimKeysExcludedBy(const std::set<std::string>& excludedBundleIdentifiers) {
    std::set<std::string> excluded;
    for (const std::string& identifier : excludedBundleIdentifiers) {
        excluded.insert(lowercased(identifier));
    }
    std::set<std::string> result;
    for (const auto& [key, position] : runningApplicationPositions) {
        const std::string canonical = Identifier::normalizedClaimKey(key);
        const std::optional<std::string> bundleIdentifier = savedApplicationBundleIdentifier(key);
        if (bundleIdentifier && !bundleIdentifier->empty()) {
            std::set<std::string> deferred;
            // Deferred exclusions are used up as soon as the bundle identifier is known, whether
            // or not they match it.
            if (const auto found = deferredRunningApplicationClaimExclusions.find(canonical);
                found != deferredRunningApplicationClaimExclusions.end()) {
                deferred = std::move(found->second);
                deferredRunningApplicationClaimExclusions.erase(found);
            }
            const std::string lowered = lowercased(*bundleIdentifier);
            if (excluded.contains(lowered) || deferred.contains(lowered)) {
                result.insert(canonical);
            }
        } else if (isCustomKey(key) && !excluded.empty()) {
            // Adds to what earlier calls deferred. The check for an empty set above keeps the
            // subscript from creating an empty entry.
            deferredRunningApplicationClaimExclusions[canonical].insert(excluded.begin(), excluded.end());
        }
    }
    return result;
}

std::set<std::string> RunningApplicationClaims::claimKeysMissingSavedApplications() const {
    std::set<std::string> missing;
    for (const auto& [key, position] : runningApplicationPositions) {
        // A descriptor with an empty bundle identifier counts as missing, and two spellings of one
        // key are reported once.
        if (isCustomKey(key) && !savedApplicationDescriptor(key)) {
            missing.insert(Identifier::normalizedClaimKey(key));
        }
    }
    return missing;
}

} // namespace zelmar
