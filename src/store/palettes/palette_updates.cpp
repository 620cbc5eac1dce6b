/*
 * Changes stored palettes and keeps what depends on them in step: item customizations, space
 * reservations, claim reports and dirty marks. Added and updated palettes are normalized by the
 * exclusion filter and pruned before they are stored, and a change of the global exclusions or the
 * claim evidence sends the stored palettes through the same update again. Palette lookups yield
 * pointers into the stored list, so these must not be used once palettes have been stored. Storing
 * customizations can run observers that store palettes themselves, which is why an update checks
 * the revision before it writes.
 */
#include "store/palettes/palette_updates.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <iterator>

namespace zelmar {
namespace {

// Targets and per-display configurations can name different displays, so both are gathered. A
// configuration key that is not a UUID is skipped.
std::set<Uuid> displaysTargetedOrConfigured(const PaletteConfiguration& palette) {
    std::set<Uuid> displays = palette.targetDisplayRecordIDs();
    for (const auto& [key, configuration] : palette.displayConfigurations) {
        if (const auto id = Uuid::fromString(key)) {
            displays.insert(*id);
        }
    }
    return displays;
}

// Only the step from shown to auto-hide counts. A palette that was already auto-hiding gives
// false, so a reservation turned on at that point is left alone.
bool startsAutoHiding(PaletteVisibility before, PaletteVisibility after) {
    return before == PaletteVisibility::show && after == PaletteVisibility::autoHide;
}

// A palette that starts auto-hiding, anywhere it is shown, no longer reserves space: a reserved
// area beside a hidden palette would stay empty.
void disableSpaceReservationOnAutoHide(PaletteConfiguration& palette, const PaletteConfiguration& stored) {
    if (!palette.reserveSpaceInMacOS) {
        return;
    }
    // The palette's own visibility is tested first, then the effective one on each display. If the
    // palette itself stays shown but one display goes from show to auto-hide, that display is
    // enough to turn the reservation off, because the flag belongs to the whole palette.
    bool changed = startsAutoHiding(stored.visibility, palette.visibility);
    std::set<Uuid> displays = displaysTargetedOrConfigured(stored);
    // Displays of both versions are needed, since the edit may have added or dropped a target or a
    // display configuration.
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

// Whether the palette is shown on any of `displays`.
bool showsOnAny(const PaletteConfiguration& palette, const std::set<Uuid>& displays) {
    // A palette on every display is matched without a look at its targets, but an empty set of
    // displays still gives false.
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

// The item identifiers in the palette's order.
std::vector<Uuid> itemIDsInOrder(const PaletteConfiguration& palette) {
    std::vector<Uuid> ids;
    ids.reserve(palette.items.size());
    for (const PaletteItem& item : palette.items) {
        ids.push_back(item.id);
    }
    return ids;
}

// The distinct identifiers, sorted (a list: this runs on every palette update).
std::vector<Uuid> distinctSorted(std::vector<Uuid> ids) {
    // Sorting must come first, because unique drops only neighbouring duplicates and the set
    // operations in the update need sorted input: 3, 1, 3 becomes 1, 3.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<Uuid> itemIDs(const PaletteConfiguration& palette) {
    return distinctSorted(itemIDsInOrder(palette));
}

} // namespace

PaletteUpdates::PaletteUpdates(StoreCore& core, ApplicationExclusionFilter& exclusions, ClaimEvidence& claimEvidence,
                               ClaimMetadataReports& claimReports)
    : core_(core), domains_(core.domains()), exclusions_(exclusions), claimEvidence_(claimEvidence),
      claimReports_(claimReports) {}

// Gives a copy, which stays valid when palettes are stored later.
std::optional<PaletteConfiguration> PaletteUpdates::palette(const Uuid& id) const {
    const PaletteConfiguration* stored = storedPalette(id);
    return stored ? std::optional(*stored) : std::nullopt;
}

// Null means that no palette has this identifier. The revision goes along with the search so that
// positions found in an older list are not reused.
const PaletteConfiguration* PaletteUpdates::storedPalette(const Uuid& id) const {
    const auto& palettes = domains_.palettes.get();
    const std::optional<std::size_t> position = palettePositions_.find(palettes, id, domains_.palettes.revision());
    return position ? &palettes[*position] : nullptr;
}

std::optional<std::size_t> PaletteUpdates::storedItemIndex(const Uuid& paletteID, const Uuid& itemID) const {
    const PaletteConfiguration* palette = storedPalette(paletteID);
    if (!palette) {
        return std::nullopt;
    }
    // Reached only for a stored palette, so unknown identifiers leave no cache entry behind.
    ItemPositions& known = itemPositions_[paletteID];
    // Buffer and length play the part a revision plays for the palette list: when either differs
    // from what was indexed, the version is raised, and the search learns from it that its
    // positions are out of date.
    if (!palette->items.readsBuffer(known.items) || palette->items.size() != known.count) {
        known.items = palette->items.bufferHandle();
        known.count = palette->items.size();
        ++known.version;
    }
    return known.positions.find(palette->items, itemID, known.version);
}

std::uint64_t PaletteUpdates::lookupSteps() const {
    // Deleting a palette drops its item positions and their steps with them, so this sum can fall.
    std::uint64_t steps = palettePositions_.steps();
    for (const auto& [paletteID, positions] : itemPositions_) {
        steps += positions.positions.steps();
    }
    return steps;
}

std::vector<PaletteConfiguration> PaletteUpdates::palettesForDisplay(const Uuid& displayRecordID) const {
    std::vector<PaletteConfiguration> shown;
    for (const PaletteConfiguration& palette : domains_.palettes.get()) {
        if (palette.displayMode == PaletteDisplayMode::everyDisplay ||
            palette.targetDisplayRecordIDs().contains(displayRecordID)) {
            // These are copies resolved for one display, not the stored form. Passing one to
            // updatePalette would write that display's effective values into the palette itself.
            shown.push_back(palette.resolvedForDisplay(displayRecordID));
        }
    }
    return shown;
}

bool PaletteUpdates::updateRunningApplicationClaimEvidence(
    const std::vector<RunningApplicationDescriptor>& applications) {
    if (!claimEvidence_.update(applications)) {
        return false;
    }
    // A copy is walked because each update can edit the stored list. It also serves the final
    // comparison: evidence that changes without altering a palette gives false.
    const std::vector<PaletteConfiguration> before = domains_.palettes.get();
    for (const PaletteConfiguration& palette : before) {
        // Updating a palette with its own stored value is not idle, because normalization reads
        // the new evidence and may come out different.
        updatePalette(palette);
    }
    return !(domains_.palettes.get() == before);
}

void PaletteUpdates::updatePalette(PaletteConfiguration palette) {
    const PaletteConfiguration* position = storedPalette(palette.id);
    if (!position) {
        Loggers::storage.error("Attempted to update unknown palette %{public}s", palette.id.uuidString());
        return;
    }
    // The index outlives the pointer: after an observer has stored palettes the pointer may
    // dangle, while the index can still be checked against the palette's identifier.
    const std::size_t index = static_cast<std::size_t>(position - domains_.palettes.get().data());
    // Read in place: nothing below stores palettes before the comparison with it.
    const std::uint64_t storedRevision = domains_.palettes.revision();
    const PaletteConfiguration& previous = *position;
    // Taken before the palette is moved into the filter, as are the edited item identifiers below.
    const Uuid paletteID = palette.id;

    const std::vector<Uuid> editedOrder = itemIDsInOrder(palette);
    const std::vector<Uuid> editedIDs = distinctSorted(editedOrder);
    std::vector<Uuid> involved;
    // Edited items are included so that one refused on arrival loses its customization too. With A
    // and B stored, A and C edited and C excluded, the union is A, B, C; the normalized palette
    // holds A, so B and C count as removed.
    std::ranges::set_union(itemIDs(previous), editedIDs, std::back_inserter(involved));
    PaletteConfiguration normalized = exclusions_.applyApplicationExclusions(std::move(palette));
    disableSpaceReservationOnAutoHide(normalized, previous);
    // Needed although the filter prunes as well, because the filter returns without pruning when
    // it has nothing to take out. The report and the comparison below then see the final form.
    pruneClaimData(normalized);
    claimReports_.report(normalized);

    // Normalizing mostly keeps every item, and then their sorted identifiers too.
    const bool keptItems = std::ranges::equal(normalized.items, editedOrder, {}, &PaletteItem::id);
    std::vector<Uuid> removed;
    std::ranges::set_difference(involved, keptItems ? editedIDs : itemIDs(normalized), std::back_inserter(removed));
    // Decided while previous still refers to the stored palette; storing customizations below can
    // run observers that replace the list behind it.
    const bool changed = !(normalized == previous);
    for (const Uuid& itemID : removed) {
        const auto target = ItemCustomizationTarget::paletteItem(paletteID, itemID);
        // Fetched again on each pass, since the pass before may have replaced the list.
        const auto& customizations = domains_.itemCustomizations.get();
        const auto found = std::ranges::find(customizations, target, &ItemCustomization::target);
        if (found != customizations.end()) {
            auto remaining = customizations;
            remaining.erase(remaining.begin() + (found - customizations.begin()));
            domains_.itemCustomizations.set(std::move(remaining));
            core_.markDirty({StoreDomain::itemCustomizations});
        }
    }

    if (changed) {
        // Edited where it is stored: copying every other palette for each one changed made a start
        // of a thousand palettes, each saving its placement, grow with their square. Unless an
        // observer stored palettes meanwhile, the result is known to differ from what is stored.
        const bool storedMeanwhile = domains_.palettes.revision() != storedRevision;
        if (storedMeanwhile) {
            const PaletteConfiguration* current = storedPalette(paletteID);
            // A palette that an observer deleted is not brought back, and one that already equals
            // the result needs no second store.
            if (!current || *current == normalized) {
                return;
            }
        }
        domains_.palettes.editInPlace([&](std::vector<PaletteConfiguration>& palettes) {
            // A handler that stored palettes meanwhile may have moved this one.
            if (index >= palettes.size() || palettes[index].id != paletteID) {
                const auto moved = std::ranges::find(palettes, paletteID, &PaletteConfiguration::id);
                if (moved == palettes.end()) {
                    return;
                }
                *moved = std::move(normalized);
                return;
            }
            palettes[index] = std::move(normalized);
        });
        core_.markDirty({StoreDomain::palettes});
    }
}

void PaletteUpdates::addPalette(PaletteConfiguration palette, const std::optional<DisplayRecord>& displayRecord,
                                const std::set<Uuid>& reservationDisplays) {
    // Both refusals come before anything is stored, so a rejected palette leaves the display
    // records and dirty marks as they were.
    if (storedPalette(palette.id)) {
        Loggers::storage.error("Attempted to add duplicate palette %{public}s", palette.id.uuidString());
        return;
    }
    if (displayRecord && palette.displayMode != PaletteDisplayMode::everyDisplay &&
        !palette.targetDisplayRecordIDs().contains(displayRecord->id)) {
        Loggers::storage.error("Attempted to add palette %{public}s with unrelated display record %{public}s",
                               palette.id.uuidString(), displayRecord->id.uuidString());
        return;
    }
    StoreDomainSet domains{StoreDomain::palettes};
    // A record whose identifier is already stored stays as it is; the one passed in is not merged
    // into it.
    if (displayRecord && std::ranges::none_of(domains_.displayRecords.get(), [&](const DisplayRecord& record) {
            return record.id == displayRecord->id;
        })) {
        auto records = domains_.displayRecords.get();
        records.push_back(*displayRecord);
        // Stored ahead of the palette, so that whoever reacts to the new palette list finds the
        // display record in place.
        domains_.displayRecords.set(std::move(records));
        domains.insert(StoreDomain::displays);
    }
    PaletteConfiguration normalized = exclusions_.applyApplicationExclusions(std::move(palette));
    pruneClaimData(normalized);
    claimReports_.report(normalized);

    auto palettes = domains_.palettes.get();
    std::set<Uuid> cleared;
    // The new palette wins over existing reservations. Each palette is tested against the given
    // displays, not against the other palette, and an empty set clears nothing.
    if (normalized.reserveSpaceInMacOS && showsOnAny(normalized, reservationDisplays)) {
        for (PaletteConfiguration& other : palettes) {
            if (other.reserveSpaceInMacOS && showsOnAny(other, reservationDisplays)) {
                other.reserveSpaceInMacOS = false;
                cleared.insert(other.id);
            }
        }
    }
    const Uuid id = normalized.id;
    palettes.push_back(std::move(normalized));
    // The list carries the cleared flags as well, so the addition and the clearing are stored in
    // one step.
    domains_.palettes.set(std::move(palettes));
    core_.markDirty(domains);
    if (!cleared.empty()) {
        Loggers::storage.log(
            "Adding palette %{public}s cleared space reservation requests for palettes [%{public}s] on displays "
            "[%{public}s]",
            id.uuidString(), joinedUuidTexts(cleared), joinedUuidTexts(reservationDisplays));
    }
}

void PaletteUpdates::deletePalette(const Uuid& paletteID) {
    auto palettes = domains_.palettes.get();
    std::erase_if(palettes, [&](const PaletteConfiguration& palette) { return palette.id == paletteID; });
    // The list is stored and marked dirty even when no palette had this identifier.
    domains_.palettes.setAlwaysNotify(std::move(palettes));
    itemPositions_.erase(paletteID);
    claimReports_.forget(paletteID);
    core_.markDirty({StoreDomain::palettes});

    auto customizations = domains_.itemCustomizations.get();
    const auto removed = std::erase_if(customizations, [&](const ItemCustomization& customization) {
        // The kind is tested first, so the palette identifier is read only from targets of palette
        // items, and customizations of other kinds stay.
        return customization.target.kind() == ItemCustomizationTarget::Kind::paletteItem &&
               customization.target.paletteID() == paletteID;
    });
    domains_.itemCustomizations.set(std::move(customizations));
    if (removed > 0) {
        core_.markDirty({StoreDomain::itemCustomizations});
    }
}

void PaletteUpdates::didSetGlobal(const GlobalSettings& previous) {
    // The new settings must already be stored when this is called, because the old value passed in
    // is compared with the current one.
    if (previous.excludedRunningApplicationBundleIdentifiers !=
        domains_.global.get().excludedRunningApplicationBundleIdentifiers) {
        // Walks a copy, as updates edit the stored list. A newly excluded application loses its
        // pinned items and their customizations here, and taking it off the list later does not
        // bring them back.
        const std::vector<PaletteConfiguration> snapshot = domains_.palettes.get();
        for (const PaletteConfiguration& palette : snapshot) {
            updatePalette(palette);
        }
    }
    core_.markDirty({StoreDomain::global});
}

} // namespace zelmar
