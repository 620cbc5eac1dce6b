// Palette updates: the normalization every stored palette passes through, the logging of its
// claim-metadata issues and the re-application of all palettes when the global exclusions change.

#include "store/zelmar_store.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <tuple>

namespace zelmar {
namespace {

using Identifier = ApplicationGroupingIdentifier;

// Union of the displays the palette targets and those it holds a configuration for. A
// configuration key that does not parse as a UUID is skipped.
std::set<Uuid> displaysTargetedOrConfigured(const PaletteConfiguration& palette) {
    std::set<Uuid> displays = palette.targetDisplayRecordIDs();
    for (const auto& [key, configuration] : palette.displayConfigurations) {
        if (const auto id = Uuid::fromString(key)) {
            displays.insert(*id);
        }
    }
    return displays;
}

// Only the direct step from show to autoHide counts. A palette that was auto-hiding already, or
// comes from some other visibility, gives false.
bool startsAutoHiding(PaletteVisibility before, PaletteVisibility after) {
    return before == PaletteVisibility::show && after == PaletteVisibility::autoHide;
}

// A palette that starts auto-hiding, anywhere it is shown, no longer reserves space: a reserved
// area beside a hidden palette would stay empty.
void disableSpaceReservationOnAutoHide(PaletteConfiguration& palette, const PaletteConfiguration& stored) {
    if (!palette.reserveSpaceInMacOS) {
        return;
    }
    bool changed = startsAutoHiding(stored.visibility, palette.visibility);
    // Visibility is resolved per display, so an unchanged base value does not settle the question:
    // one display may have gone to auto-hide by itself. Displays of both versions are taken
    // because one may be targeted or configured in only the old or only the new palette.
    std::set<Uuid> displays = displaysTargetedOrConfigured(stored);
    displays.merge(displaysTargetedOrConfigured(palette));
    for (auto display = displays.begin(); !changed && display != displays.end(); ++display) {
        changed = startsAutoHiding(stored.resolvedForDisplay(*display).visibility,
                                   palette.resolvedForDisplay(*display).visibility);
    }
    if (changed) {
        palette.reserveSpaceInMacOS = false;
        Loggers::storage.log(
            "Disabled macOS space reservation for palette %{public}s because visibility changed to Auto-Hide",
            palette.id.uuidString());
    }
}

// Claim metadata and deferred claim exclusions are kept only for keys that still have a position.
template <typename Map> void keepEntriesForPositions(Map& entries, const std::set<std::string>& positionKeys) {
    // The position keys arrive normalized, so each entry key is normalized before the lookup.
    // Comparing it as written would drop entries whose key is merely spelled differently from the
    // position's.
    std::erase_if(entries, [&](const auto& entry) {
        return !positionKeys.contains(Identifier::normalizedClaimKey(entry.first));
    });
}

// Whether the palette is shown on any of `displays`.
bool showsOnAny(const PaletteConfiguration& palette, const std::set<Uuid>& displays) {
    // A palette in this mode has no need of target IDs: a non-empty set is enough. With an empty
    // set both branches give false.
    if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
        return !displays.empty();
    }
    return std::ranges::any_of(palette.targetDisplayRecordIDs(),
                               [&](const Uuid& display) { return displays.contains(display); });
}

std::string joinedUuidTexts(const std::set<Uuid>& ids) {
    std::string text;
    for (const Uuid& id : ids) {
        text += (text.empty() ? "" : ", ") + id.uuidString();
    }
    return text;
}

std::set<Uuid> itemIDs(const PaletteConfiguration& palette) {
    std::set<Uuid> ids;
    for (const PaletteItem& item : palette.items) {
        ids.insert(item.id);
    }
    return ids;
}

} // namespace

// Orders by custom identifier, bundle identifier, URL text, presence of a URL and last the
// localized name. The std::set of evidence relies on this order for uniqueness, so two entries
// collapse into one only when all five tie. The presence flag keeps a missing URL apart from one
// whose text is empty; the missing one sorts first, as false is less than true.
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

// The all-text key recordClaimEvidence sorts by. A missing URL becomes an empty string and, unlike
// in operator<, no flag tells it from a URL with empty text; such a pair compares equal and the
// stable sort leaves it in set order.
std::array<std::string, 4> RunningApplicationClaimEvidence::sortKey() const {
    return {customIdentifier, bundleIdentifier, bundleURL ? bundleURL->absoluteString() : std::string(), localizedName};
}

// Reads the positions as they stand, so it has to run after applyApplicationExclusions has
// produced the palette that will be stored. Both updatePalette and addPalette keep to that order.
void ZelmarStore::pruneClaimData(PaletteConfiguration& palette) {
    std::set<std::string> positionKeys;
    for (const auto& [key, position] : palette.runningApplicationPositions) {
        positionKeys.insert(Identifier::normalizedClaimKey(key));
    }
    keepEntriesForPositions(palette.runningApplicationClaimMetadata, positionKeys);
    keepEntriesForPositions(palette.deferredRunningApplicationClaimExclusions, positionKeys);
}

// When several running applications share a custom identifier, the one whose evidence sorts first
// is recorded; what a palette saved already is never replaced.
void ZelmarStore::recordClaimEvidence(PaletteConfiguration& palette) const {
    // Pointers into the member set spare copying the evidence. They stay valid because this const
    // method leaves the set alone.
    std::vector<const RunningApplicationClaimEvidence*> ordered;
    for (const RunningApplicationClaimEvidence& evidence : runningApplicationClaimEvidence_) {
        ordered.push_back(&evidence);
    }
    std::ranges::stable_sort(ordered, [](const auto* a, const auto* b) {
        return std::ranges::lexicographical_compare(a->sortKey(), b->sortKey(), plainStringLess);
    });
    for (const RunningApplicationClaimEvidence* evidence : ordered) {
        palette.recordSavedApplicationIfMissing(
            SavedApplicationDescriptor{evidence->bundleIdentifier, evidence->localizedName, evidence->bundleURL},
            Identifier::custom(evidence->customIdentifier).claimKey());
    }
}

// Gathers evidence from applications that have both a non-empty custom identifier and a non-empty
// bundle identifier, then passes each stored palette through updatePalette again. The result tells
// whether the stored palettes changed, so new evidence that alters none of them still returns
// false.
bool ZelmarStore::updateRunningApplicationClaimEvidence(const std::vector<RunningApplicationDescriptor>& applications) {
    std::set<RunningApplicationClaimEvidence> evidence;
    for (const RunningApplicationDescriptor& application : applications) {
        const std::string* customIdentifier = application.applicationCustomizationOverride.nonEmptyCustomIdentifier();
        const auto& bundleIdentifier = application.id.bundleIdentifier;
        if (customIdentifier && bundleIdentifier && !bundleIdentifier->empty()) {
            evidence.insert({*customIdentifier, *bundleIdentifier, application.bundleURL, application.localizedName});
        }
    }
    // Sets ignore order and repeats, so the same applications listed in another order stop here
    // and no palette is normalized again.
    if (evidence == runningApplicationClaimEvidence_) {
        return false;
    }
    runningApplicationClaimEvidence_ = std::move(evidence);
    // This must be a copy: updatePalette replaces the stored list while the loop runs. It also
    // serves as the baseline for the returned comparison.
    const std::vector<PaletteConfiguration> before = palettes_.get();
    for (const PaletteConfiguration& palette : before) {
        updatePalette(palette);
    }
    return !(palettes_.get() == before);
}

// Normalizes the palette, stores it in the slot of the palette with the same ID and drops
// customizations of items that did not survive. An unknown ID is logged and changes nothing; new
// palettes have to come through addPalette.
void ZelmarStore::updatePalette(PaletteConfiguration palette) {
    const auto& stored = palettes_.get();
    const auto position = std::ranges::find(stored, palette.id, &PaletteConfiguration::id);
    if (position == stored.end()) {
        Loggers::storage.error("Attempted to update unknown palette %{public}s", palette.id.uuidString());
        return;
    }
    // The index and the copy outlive the stored list, which is replaced at the end of this method;
    // the iterator would not.
    const std::size_t index = static_cast<std::size_t>(position - stored.begin());
    const PaletteConfiguration previous = *position;

    // The argument is kept intact because its item IDs are needed below. Reporting comes last so
    // that it judges the claim metadata left after pruning.
    PaletteConfiguration normalized = applyApplicationExclusions(palette);
    disableSpaceReservationOnAutoHide(normalized, previous);
    pruneClaimData(normalized);
    reportClaimMetadataIssues(normalized);

    // Gone are the items of the old and the incoming palette that normalization did not keep. With
    // A and B stored, B and C incoming and C excluded, the union A, B, C minus B leaves A and C.
    // The incoming items count too, since a customization may exist for one that was just
    // excluded.
    std::set<Uuid> removed = itemIDs(previous);
    removed.merge(itemIDs(palette));
    for (const Uuid& kept : itemIDs(normalized)) {
        removed.erase(kept);
    }
    for (const Uuid& itemID : removed) {
        const auto target = ItemCustomizationTarget::paletteItem(palette.id, itemID);
        const auto& customizations = itemCustomizations_.get();
        const auto found = std::ranges::find(customizations, target, &ItemCustomization::target);
        // The iterator belongs to the stored vector, so its offset is applied to the copy. An item
        // without a customization leaves the domain clean.
        if (found != customizations.end()) {
            auto remaining = customizations;
            remaining.erase(remaining.begin() + (found - customizations.begin()));
            itemCustomizations_.set(std::move(remaining));
            markDirty({Domain::itemCustomizations});
        }
    }

    // An update that normalizes to what is stored already sets nothing and marks nothing, so
    // re-running all palettes is cheap in writes.
    if (!(normalized == previous)) {
        auto palettes = palettes_.get();
        palettes[index] = std::move(normalized);
        palettes_.set(std::move(palettes));
        markDirty({Domain::palettes});
    }
}

// Appends a new palette and, when given one that is not stored yet, its display record. Both
// refusals come before the first change, so a failed call leaves the store as it was. There is no
// earlier version to compare with, so the auto-hide check of updatePalette does not apply.
void ZelmarStore::addPalette(PaletteConfiguration palette, const std::optional<DisplayRecord>& displayRecord,
                             const std::set<Uuid>& reservationDisplays) {
    if (this->palette(palette.id)) {
        Loggers::storage.error("Attempted to add duplicate palette %{public}s", palette.id.uuidString());
        return;
    }
    // A record is accepted only for a display the palette is shown on: one of its targets, or any
    // display in everyDisplay mode.
    if (displayRecord && palette.displayMode != PaletteDisplayMode::everyDisplay &&
        !palette.targetDisplayRecordIDs().contains(displayRecord->id)) {
        Loggers::storage.error("Attempted to add palette %{public}s with unrelated display record %{public}s",
                               palette.id.uuidString(), displayRecord->id.uuidString());
        return;
    }
    DomainSet domains{Domain::palettes};
    if (displayRecord && std::ranges::none_of(displayRecords_.get(), [&](const DisplayRecord& record) {
            return record.id == displayRecord->id;
        })) {
        auto records = displayRecords_.get();
        records.push_back(*displayRecord);
        displayRecords_.set(std::move(records));
        domains.insert(Domain::displays);
    }
    PaletteConfiguration normalized = applyApplicationExclusions(std::move(palette));
    pruneClaimData(normalized);
    reportClaimMetadataIssues(normalized);

    auto palettes = palettes_.get();
    std::set<Uuid> cleared;
    // The newcomer takes over the reservation. If it reserves space on display D1 and
    // reservationDisplays holds D1, a reserving palette that targets D1 or is shown everywhere
    // loses its request, while one targeting only D2 keeps it. The newcomer is not in the list
    // yet, so it cannot clear itself.
    if (normalized.reserveSpaceInMacOS && showsOnAny(normalized, reservationDisplays)) {
        for (PaletteConfiguration& other : palettes) {
            if (other.reserveSpaceInMacOS && showsOnAny(other, reservationDisplays)) {
                other.reserveSpaceInMacOS = false;
                cleared.insert(other.id);
            }
        }
    }
    // Taken before the move below, because the log message still needs it.
    const Uuid id = normalized.id;
    palettes.push_back(std::move(normalized));
    palettes_.set(std::move(palettes));
    markDirty(domains);
    if (!cleared.empty()) {
        Loggers::storage.log(
            "Adding palette %{public}s cleared space reservation requests for palettes [%{public}s] on displays "
            "[%{public}s]",
            id.uuidString(), joinedUuidTexts(cleared), joinedUuidTexts(reservationDisplays));
    }
}

// Compares the palette's issues with those remembered from the last call, remembers the new ones
// and returns only what is new or has changed kind. From k1 unresolved to k1 invalid and k2
// unresolved, both are returned; a repeat of the same call returns nothing. An issue that
// disappears is forgotten, so it is returned again if it comes back.
ZelmarStore::ClaimMetadataIssues ZelmarStore::claimMetadataIssueChanges(const PaletteConfiguration& palette) {
    ClaimMetadataIssues current;
    for (const std::string& key : palette.claimKeysMissingSavedApplications()) {
        // Invalid means that metadata exists for an equivalent key but its bundle identifier is
        // empty; otherwise the key counts as unresolved.
        const bool invalid = std::ranges::any_of(palette.runningApplicationClaimMetadata, [&](const auto& entry) {
            return entry.second.bundleIdentifier.empty() && Identifier::claimKeysAreEquivalent(entry.first, key);
        });
        current.emplace(key, invalid ? ClaimMetadataIssue::invalid : ClaimMetadataIssue::unresolved);
    }
    ClaimMetadataIssues previous;
    if (const auto entry = claimMetadataIssuesByPalette_.find(palette.id);
        entry != claimMetadataIssuesByPalette_.end()) {
        previous = std::move(entry->second);
        claimMetadataIssuesByPalette_.erase(entry);
    }
    ClaimMetadataIssues changes;
    for (const auto& [key, issue] : current) {
        const auto before = previous.find(key);
        if (before == previous.end() || before->second != issue) {
            changes.emplace(key, issue);
        }
    }
    // A palette without issues gets no entry, so the map holds only palettes that have some.
    if (!current.empty()) {
        claimMetadataIssuesByPalette_.emplace(palette.id, std::move(current));
    }
    return changes;
}

// Logs changes only, so that frequent palette updates do not repeat the same messages.
void ZelmarStore::reportClaimMetadataIssues(const PaletteConfiguration& palette) {
    for (const auto& [key, issue] : claimMetadataIssueChanges(palette)) {
        if (issue == ClaimMetadataIssue::invalid) {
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

// Expects global_ to hold the new settings already, with the old ones passed in. Palettes are
// normalized again only when the excluded identifiers differ, but the global domain is marked
// dirty on every call.
void ZelmarStore::didSetGlobal(const GlobalSettings& previous) {
    if (previous.excludedRunningApplicationBundleIdentifiers !=
        global_.get().excludedRunningApplicationBundleIdentifiers) {
        const std::vector<PaletteConfiguration> snapshot = palettes_.get();
        for (const PaletteConfiguration& palette : snapshot) {
            updatePalette(palette);
        }
    }
    markDirty({Domain::global});
}

} // namespace zelmar
