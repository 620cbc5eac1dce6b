// The displays a palette is shown on, and deleting palettes.

#include "store/zelmar_store.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {
namespace {

bool isRegistered(const std::vector<DisplayRecord>& records, const Uuid& displayRecordID) {
    return std::ranges::any_of(records, [&](const DisplayRecord& record) { return record.id == displayRecordID; });
}

} // namespace

// Edits a copy of the palette and stores it through updatePalette, so nothing changes when the
// palette is missing. Switching to everyDisplay touches neither singleDisplayRecordID nor
// multipleDisplayRecordIDs, and switching to multipleDisplays adds this display to the identifiers
// already in the set.
void ZelmarStore::setPaletteDisplayMode(PaletteDisplayMode mode, const Uuid& paletteID, const Uuid& displayRecordID) {
    std::optional<PaletteConfiguration> palette = this->palette(paletteID);
    if (!palette) {
        Loggers::storage.error("Cannot change display mode for missing palette %{public}s", paletteID.uuidString());
        return;
    }
    palette->seedDisplayConfiguration(displayRecordID, displayRecordID);
    palette->displayMode = mode;
    if (mode == PaletteDisplayMode::thisDisplay) {
        palette->singleDisplayRecordID = displayRecordID;
    } else if (mode == PaletteDisplayMode::multipleDisplays) {
        palette->multipleDisplayRecordIDs.insert(displayRecordID);
    }
    updatePalette(std::move(*palette));
}

// The display must have a record whether it is being shown or hidden; otherwise the palette stays
// as it was.
void ZelmarStore::assignPaletteToDisplay(bool shown, const Uuid& paletteID, const Uuid& displayRecordID,
                                         const Uuid& sourceDisplayRecordID) {
    std::optional<PaletteConfiguration> palette = this->palette(paletteID);
    if (!palette || !isRegistered(displayRecords_.get(), displayRecordID)) {
        Loggers::storage.error("Cannot assign palette %{public}s to unknown display %{public}s", paletteID.uuidString(),
                               displayRecordID.uuidString());
        return;
    }
    palette->setDisplayIncluded(shown, displayRecordID, sourceDisplayRecordID);
    updatePalette(std::move(*palette));
}

// Returns true when the palette ends up on the display, including when it was there already, in
// which case nothing is stored. Otherwise the source must be one of the palette's current
// displays, since the new display's configuration is seeded from it.
bool ZelmarStore::addPaletteToDisplay(const Uuid& paletteID, const Uuid& displayRecordID,
                                      const Uuid& sourceDisplayRecordID) {
    std::optional<PaletteConfiguration> palette = this->palette(paletteID);
    if (!palette || !isRegistered(displayRecords_.get(), displayRecordID)) {
        Loggers::storage.error(
            "Cannot add palette %{public}s to missing display %{public}s, or the palette no longer exists",
            paletteID.uuidString(), displayRecordID.uuidString());
        return false;
    }
    const std::set<Uuid> targets = palette->targetDisplayRecordIDs();
    // Checked before the source, so a palette already covering the display succeeds whatever
    // source is given.
    if (palette->displayMode == PaletteDisplayMode::everyDisplay || targets.contains(displayRecordID)) {
        return true;
    }
    if (!targets.contains(sourceDisplayRecordID)) {
        Loggers::storage.error(
            "Cannot add palette %{public}s to display %{public}s from missing source instance on display %{public}s",
            paletteID.uuidString(), displayRecordID.uuidString(), sourceDisplayRecordID.uuidString());
        return false;
    }
    if (palette->displayMode == PaletteDisplayMode::thisDisplay) {
        // Assigned rather than inserted, to drop identifiers left in the set while another mode
        // was active. With the palette on A alone and a leftover set of C and D, adding B gives A
        // and B, not all four.
        palette->multipleDisplayRecordIDs = {sourceDisplayRecordID};
        palette->seedDisplayConfiguration(sourceDisplayRecordID, sourceDisplayRecordID);
        palette->displayMode = PaletteDisplayMode::multipleDisplays;
    }
    palette->seedDisplayConfiguration(displayRecordID, sourceDisplayRecordID);
    palette->multipleDisplayRecordIDs.insert(displayRecordID);
    palette->multipleDisplayRecordIDs.insert(sourceDisplayRecordID);
    updatePalette(std::move(*palette));
    return true;
}

void ZelmarStore::setPaletteVariation(bool varies, PaletteDisplayAttribute attribute, const Uuid& paletteID,
                                      const Uuid& displayRecordID) {
    std::optional<PaletteConfiguration> palette = this->palette(paletteID);
    if (!palette) {
        Loggers::storage.error("Cannot change variation for missing palette %{public}s", paletteID.uuidString());
        return;
    }
    // The identifiers of all current display records, handed to setVaryByDisplay together with the
    // display the change was made on.
    std::set<Uuid> known;
    for (const DisplayRecord& record : displayRecords_.get()) {
        known.insert(record.id);
    }
    palette->setVaryByDisplay(varies, attribute, displayRecordID, known);
    updatePalette(std::move(*palette));
}

// A missing palette has no targets, so it fails in the same branch as a display the palette is not
// on. True means that the display was removed or, if it was the last one, that the whole palette
// was deleted.
bool ZelmarStore::removeDisplayFromPalette(const Uuid& paletteID, const Uuid& displayRecordID, bool deletionConfirmed) {
    std::optional<PaletteConfiguration> palette = this->palette(paletteID);
    const std::set<Uuid> targets = palette ? palette->targetDisplayRecordIDs() : std::set<Uuid>{};
    if (!targets.contains(displayRecordID)) {
        Loggers::storage.error("Cannot remove missing display %{public}s from palette %{public}s",
                               displayRecordID.uuidString(), paletteID.uuidString());
        return false;
    }
    // A palette is not left without displays: taking away its only one deletes it, which the
    // caller must have confirmed.
    if (targets.size() == 1) {
        if (!deletionConfirmed) {
            Loggers::storage.error(
                "Cannot remove the last display %{public}s from palette %{public}s without deletion confirmation",
                displayRecordID.uuidString(), paletteID.uuidString());
            return false;
        }
        deletePalette(paletteID);
        return true;
    }
    palette->removeDisplay(displayRecordID);
    updatePalette(std::move(*palette));
    return true;
}

// Removes the record first, then goes through every palette: one that loses its last display is
// deleted without confirmation, the others are cleared of the identifier and stored again.
void ZelmarStore::forgetDisplayRecord(const Uuid& displayRecordID) {
    auto records = displayRecords_.get();
    std::erase_if(records, [&](const DisplayRecord& record) { return record.id == displayRecordID; });
    displayRecords_.setAlwaysNotify(std::move(records));
    markDirty({Domain::displays});

    // A copy, because deletePalette and updatePalette change the stored palettes while the loop
    // runs.
    const std::vector<PaletteConfiguration> snapshot = palettes_.get();
    for (PaletteConfiguration palette : snapshot) {
        const std::set<Uuid> targets = palette.targetDisplayRecordIDs();
        std::set<Uuid> remaining;
        if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
            // Reads the list after the removal above, so a palette on every display survives as
            // long as one record is left.
            for (const DisplayRecord& record : displayRecords_.get()) {
                remaining.insert(record.id);
            }
        } else {
            remaining = targets;
        }
        remaining.erase(displayRecordID);
        // Both conditions matter: a palette that was not on the forgotten display is kept even if
        // it has no displays at all. For targets A and B, forgetting A leaves B and the palette
        // stays; for A alone nothing remains and it is deleted.
        if (targets.contains(displayRecordID) && remaining.empty()) {
            deletePalette(palette.id);
            continue;
        }
        palette.multipleDisplayRecordIDs.erase(displayRecordID);
        palette.displayConfigurations.erase(PaletteConfiguration::displayKey(displayRecordID));
        // Moves the single display to the lowest remaining identifier. The check for an empty set
        // guards the dereference of begin; with nothing remaining, the old identifier stays.
        if (palette.singleDisplayRecordID == displayRecordID && !remaining.empty()) {
            // Identifiers order as their canonical texts do.
            palette.singleDisplayRecordID = *remaining.begin();
        }
        updatePalette(std::move(palette));
    }
}

// Deletes the palette together with the customizations of its items and its entry in
// claimMetadataIssuesByPalette_. An unknown identifier is not an error: the palettes are still set
// again and marked dirty.
void ZelmarStore::deletePalette(const Uuid& paletteID) {
    auto palettes = palettes_.get();
    std::erase_if(palettes, [&](const PaletteConfiguration& palette) { return palette.id == paletteID; });
    palettes_.setAlwaysNotify(std::move(palettes));
    claimMetadataIssuesByPalette_.erase(paletteID);
    markDirty({Domain::palettes});

    auto customizations = itemCustomizations_.get();
    const auto removed = std::erase_if(customizations, [&](const ItemCustomization& customization) {
        // The kind is tested first, so paletteID is read only from targets that are palette items;
        // customizations of other kinds outlive the palette.
        return customization.target.kind() == ItemCustomizationTarget::Kind::paletteItem &&
               customization.target.paletteID() == paletteID;
    });
    itemCustomizations_.set(std::move(customizations));
    // The customizations are marked for writing only if some were removed, unlike the palettes,
    // which are marked on every call.
    if (removed > 0) {
        markDirty({Domain::itemCustomizations});
    }
}

} // namespace zelmar
