/*
 * Changes which displays a palette is shown on. The methods that take a palette id fetch a copy,
 * check it, edit the copy and hand it back whole, so a refusal leaves the stored palette as it
 * was. Removing a display can end in deleting the palette instead of updating it. Forgetting a
 * display record starts from the record list and then walks through the palettes, so its order of
 * steps matters.
 */
#include "store/displays/palette_displays.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {
namespace {

bool isRegistered(const std::vector<DisplayRecord>& records, const Uuid& displayRecordID) {
    return std::ranges::any_of(records, [&](const DisplayRecord& record) { return record.id == displayRecordID; });
}

} // namespace

PaletteDisplays::PaletteDisplays(StoreCore& core, PaletteUpdates& palettes)
    : core_(core), domains_(core.domains()), palettes_(palettes) {}

void PaletteDisplays::setPaletteDisplayMode(PaletteDisplayMode mode, const Uuid& paletteID,
                                            const Uuid& displayRecordID) {
    std::optional<PaletteConfiguration> palette = palettes_.palette(paletteID);
    if (!palette) {
        Loggers::storage.error("Cannot change display mode for missing palette %{public}s", paletteID.uuidString());
        return;
    }
    // The display is both target and source of the seeding, since no other instance takes part in
    // a mode change.
    palette->seedDisplayConfiguration(displayRecordID, displayRecordID);
    palette->displayMode = mode;
    // Fields of the modes not chosen keep their values. Switching to multiple displays therefore
    // adds to the earlier selection: a kept set {A} and a call for B give {A, B}.
    if (mode == PaletteDisplayMode::thisDisplay) {
        palette->singleDisplayRecordID = displayRecordID;
    } else if (mode == PaletteDisplayMode::multipleDisplays) {
        palette->multipleDisplayRecordIDs.insert(displayRecordID);
    }
    palettes_.updatePalette(std::move(*palette));
}

void PaletteDisplays::assignPaletteToDisplay(DisplayAssignment assignment, const Uuid& paletteID,
                                             const Uuid& displayRecordID, const Uuid& sourceDisplayRecordID) {
    std::optional<PaletteConfiguration> palette = palettes_.palette(paletteID);
    // A missing palette and an unregistered display share this refusal and its log line.
    if (!palette || !isRegistered(domains_.displayRecords.get(), displayRecordID)) {
        Loggers::storage.error("Cannot assign palette %{public}s to unknown display %{public}s", paletteID.uuidString(),
                               displayRecordID.uuidString());
        return;
    }
    palette->setDisplayIncluded(assignment, displayRecordID, sourceDisplayRecordID);
    palettes_.updatePalette(std::move(*palette));
}

bool PaletteDisplays::addPaletteToDisplay(const Uuid& paletteID, const Uuid& displayRecordID,
                                          const Uuid& sourceDisplayRecordID) {
    std::optional<PaletteConfiguration> palette = palettes_.palette(paletteID);
    if (!palette || !isRegistered(domains_.displayRecords.get(), displayRecordID)) {
        Loggers::storage.error(
            "Cannot add palette %{public}s to missing display %{public}s, or the palette no longer exists",
            paletteID.uuidString(), displayRecordID.uuidString());
        return false;
    }
    const std::set<Uuid> targets = palette->targetDisplayRecordIDs();
    // Already shown counts as success without an update. With every display chosen, the
    // registration check above is enough and the targets do not matter.
    if (palette->displayMode == PaletteDisplayMode::everyDisplay || targets.contains(displayRecordID)) {
        return true;
    }
    // The source supplies the settings for the new instance, so it must be one of the palette's
    // present targets.
    if (!targets.contains(sourceDisplayRecordID)) {
        Loggers::storage.error(
            "Cannot add palette %{public}s to display %{public}s from missing source instance on display %{public}s",
            paletteID.uuidString(), displayRecordID.uuidString(), sourceDisplayRecordID.uuidString());
        return false;
    }
    // Moving from one display to several overwrites the set instead of extending it, so ids left
    // from an earlier selection do not return. With source A, a leftover {C} and new display B,
    // the set becomes {A} here and {A, B} below.
    if (palette->displayMode == PaletteDisplayMode::thisDisplay) {
        palette->multipleDisplayRecordIDs = {sourceDisplayRecordID};
        palette->seedDisplayConfiguration(sourceDisplayRecordID, sourceDisplayRecordID);
        palette->displayMode = PaletteDisplayMode::multipleDisplays;
    }
    palette->seedDisplayConfiguration(displayRecordID, sourceDisplayRecordID);
    palette->multipleDisplayRecordIDs.insert(displayRecordID);
    palette->multipleDisplayRecordIDs.insert(sourceDisplayRecordID);
    palettes_.updatePalette(std::move(*palette));
    return true;
}

void PaletteDisplays::setPaletteVariation(DisplayVariation variation, PaletteDisplayAttribute attribute,
                                          const Uuid& paletteID, const Uuid& displayRecordID) {
    std::optional<PaletteConfiguration> palette = palettes_.palette(paletteID);
    if (!palette) {
        Loggers::storage.error("Cannot change variation for missing palette %{public}s", paletteID.uuidString());
        return;
    }
    // A palette does not hold the list of registered displays, so their ids are gathered here for
    // the variation change.
    std::set<Uuid> known;
    for (const DisplayRecord& record : domains_.displayRecords.get()) {
        known.insert(record.id);
    }
    palette->setVaryByDisplay(variation, attribute, displayRecordID, known);
    palettes_.updatePalette(std::move(*palette));
}

bool PaletteDisplays::removeDisplayFromPalette(const Uuid& paletteID, const Uuid& displayRecordID,
                                               PaletteDeletion deletion) {
    std::optional<PaletteConfiguration> palette = palettes_.palette(paletteID);
    // A missing palette yields no targets, so the check below refuses both cases, and after it
    // `palette` is known to hold a value.
    const std::set<Uuid> targets = palette ? palette->targetDisplayRecordIDs() : std::set<Uuid>{};
    if (!targets.contains(displayRecordID)) {
        Loggers::storage.error("Cannot remove missing display %{public}s from palette %{public}s",
                               displayRecordID.uuidString(), paletteID.uuidString());
        return false;
    }
    // The display is known to be a target here, so a size of one means it is the last.
    if (targets.size() == 1) {
        if (deletion != PaletteDeletion::confirmed) {
            Loggers::storage.error(
                "Cannot remove the last display %{public}s from palette %{public}s without deletion confirmation",
                displayRecordID.uuidString(), paletteID.uuidString());
            return false;
        }
        palettes_.deletePalette(paletteID);
        return true;
    }
    palette->removeDisplay(displayRecordID);
    palettes_.updatePalette(std::move(*palette));
    return true;
}

void PaletteDisplays::forgetDisplayRecord(const Uuid& displayRecordID) {
    auto records = domains_.displayRecords.get();
    std::erase_if(records, [&](const DisplayRecord& record) { return record.id == displayRecordID; });
    // The shortened list must be stored before the loop, which reads it again to find what remains
    // for palettes shown on every display.
    domains_.displayRecords.setAlwaysNotify(std::move(records));
    core_.markDirty({StoreDomain::displays});

    // The loop updates and deletes palettes, so it walks a copy rather than the list being
    // changed.
    const std::vector<PaletteConfiguration> snapshot = domains_.palettes.get();
    for (PaletteConfiguration palette : snapshot) {
        const std::set<Uuid> targets = palette.targetDisplayRecordIDs();
        std::set<Uuid> remaining;
        if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
            for (const DisplayRecord& record : domains_.displayRecords.get()) {
                remaining.insert(record.id);
            }
        } else {
            remaining = targets;
        }
        remaining.erase(displayRecordID);
        // Both conditions are needed: targets {A} with A forgotten deletes the palette, targets
        // {A, B} leave {B} and keep it, and a palette that was not shown on the display is not
        // deleted even if nothing remains.
        if (targets.contains(displayRecordID) && remaining.empty()) {
            palettes_.deletePalette(palette.id);
            continue;
        }
        // Done in every mode, so a later mode change does not bring the forgotten display back
        // from a set kept in the background.
        palette.multipleDisplayRecordIDs.erase(displayRecordID);
        palette.displayConfigurations.erase(PaletteConfiguration::displayKey(displayRecordID));
        // The single display is replaced even when another mode is active. If it was A and {B, C}
        // remain, it becomes B, the first in the set's order; with nothing remaining it stays.
        if (palette.singleDisplayRecordID == displayRecordID && !remaining.empty()) {
            // Identifiers order as their canonical texts do.
            palette.singleDisplayRecordID = *remaining.begin();
        }
        palettes_.updatePalette(std::move(palette));
    }
}

} // namespace zelmar
