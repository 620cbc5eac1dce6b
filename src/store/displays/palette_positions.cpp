/*
 * Saves where a palette sits on a display, with one placement per resolution. Methods find the
 * stored palette through one shared lookup, edit copies and hand the result to the palette
 * updates. If position varies by display, the edit is made on the view resolved for that display
 * and merged back. Otherwise a dragged placement goes into the display's shared position, which
 * remembers the edge and relative placement it was made under.
 */
#include "store/displays/palette_positions.h"

#include "foundation/logging/loggers.h"

namespace zelmar {
namespace {

// The stored palette of an instance that is still shown on its display, where it is stored: valid
// until the palettes are next updated.
const PaletteConfiguration* instancePalette(const PaletteUpdates& palettes, const Uuid& paletteID,
                                            const Uuid& displayRecordID) {
    const PaletteConfiguration* palette = palettes.storedPalette(paletteID);
    // With every display chosen, the display id is not checked. A missing palette falls through
    // and is returned as null.
    if (palette && palette->displayMode != PaletteDisplayMode::everyDisplay &&
        !palette->targetDisplayRecordIDs().contains(displayRecordID)) {
        return nullptr;
    }
    return palette;
}

bool positionVariesByDisplay(const PaletteConfiguration& palette) {
    return palette.varyByDisplay.contains(PaletteDisplayAttribute::position);
}

// Returns a reference into the palette's own map, so edits through it change `palette`; it must
// not outlive that entry.
PaletteDisplayConfiguration& displayConfigurationFor(PaletteConfiguration& palette, const Uuid& displayRecordID) {
    const std::string key = PaletteConfiguration::displayKey(displayRecordID);
    auto found = palette.displayConfigurations.find(key);
    if (found == palette.displayConfigurations.end()) {
        // A new entry starts from the palette's present display settings and its varying
        // attributes, not from an empty configuration.
        found = palette.displayConfigurations
                    .emplace(key, PaletteDisplayConfiguration::withOverriddenAttributes(palette.displaySettings(),
                                                                                        palette.varyByDisplay))
                    .first;
    }
    return found->second;
}

// Records a placement in the display's shared position. A shared position set under the palette's
// present edge and relative placement is extended; any other one is started over.
void recordSharedPlacement(PaletteConfiguration& working, const PalettePlacement& placement,
                           const std::optional<PaletteRelativePlacement>& relativePlacement,
                           const Uuid& displayRecordID, const ResolutionKey& resolution) {
    PaletteDisplayConfiguration& configuration = displayConfigurationFor(working, displayRecordID);
    PalettePlacements placements;
    std::optional<PaletteRelativePlacement> previousRelative;
    // Placements for other resolutions are kept only while edge and source relative placement both
    // match. With R1 and R2 stored, saving R1 replaces R1 and keeps R2; after an edge change only
    // R1 is left.
    if (const auto& shared = configuration.sharedPosition;
        shared && shared->position.edge == working.edge &&
        shared->sourceRelativePlacement == working.relativePlacement) {
        placements = shared->position.placements;
        previousRelative = shared->position.relativePlacement;
    }
    placements.insert_or_assign(resolution, placement);
    // The palette's relative placement is stored as the source that the next save compares
    // against. The position's own relative placement is the one passed in, or else the earlier one
    // if the shared position was extended.
    configuration.sharedPosition = PaletteDisplayConfiguration::SharedPosition{
        working.relativePlacement, PalettePositionSettings{working.edge, std::move(placements),
                                                           relativePlacement ? relativePlacement : previousRelative}};
}

} // namespace

void PalettePositions::setPalettePosition(const PalettePlacement& placement, PaletteEdge edge,
                                          const PaletteRelativePlacement& relativePlacement,
                                          const PaletteInstanceID& instance, const ResolutionKey& resolution) {
    const PaletteConfiguration* stored = instancePalette(palettes_, instance.paletteID, instance.displayRecordID);
    if (!stored) {
        Loggers::storage.error("Cannot position missing palette %{public}s", instance.paletteID.uuidString());
        return;
    }
    // `effective` and `edited` start out equal and differ only in edge, relative placement and
    // this resolution's placement, which confines the merge to position.
    const PaletteConfiguration effective = stored->resolvedForDisplay(instance.displayRecordID);
    PaletteConfiguration edited = effective;
    edited.edge = edge;
    edited.relativePlacement = relativePlacement;
    edited.placements.insert_or_assign(resolution, placement);
    PaletteConfiguration merged = *stored;
    merged.mergingEdits(effective, edited, instance.displayRecordID);

    // With a common position, setting it discards what every display had remembered. If A and B
    // both hold a shared position and A is set at R, B ends with none and A with R alone.
    if (!positionVariesByDisplay(merged)) {
        for (auto& [key, configuration] : merged.displayConfigurations) {
            configuration.sharedPosition.reset();
        }
        const auto entry =
            merged.displayConfigurations.find(PaletteConfiguration::displayKey(instance.displayRecordID));
        // No entry is created here: a display without its own configuration gets no shared
        // position.
        if (entry != merged.displayConfigurations.end()) {
            entry->second.sharedPosition = PaletteDisplayConfiguration::SharedPosition{
                relativePlacement, PalettePositionSettings{edge, {{resolution, placement}}, relativePlacement}};
        }
    }
    palettes_.updatePalette(std::move(merged));
}

PlacementSaveOutcome
PalettePositions::savePalettePlacement(const PalettePlacement& placement,
                                       const std::optional<PaletteRelativePlacement>& relativePlacement,
                                       const PaletteInstanceID& instance, const ResolutionKey& resolution) {
    const PaletteConfiguration* stored = instancePalette(palettes_, instance.paletteID, instance.displayRecordID);
    if (!stored) {
        Loggers::storage.error("Cannot save placement for missing palette %{public}s", instance.paletteID.uuidString());
        return PlacementSaveOutcome::unchanged;
    }
    if (positionVariesByDisplay(*stored)) {
        const PaletteConfiguration effective = stored->resolvedForDisplay(instance.displayRecordID);
        PaletteConfiguration edited = effective;
        edited.placements.insert_or_assign(resolution, placement);
        // Without a new relative placement, the one in effect stays.
        if (relativePlacement) {
            edited.relativePlacement = relativePlacement;
        }
        if (edited == effective) {
            return PlacementSaveOutcome::unchanged;
        }
        PaletteConfiguration merged = *stored;
        merged.mergingEdits(effective, edited, instance.displayRecordID);
        // The merge may still end in the palette already stored, so it is compared as well before
        // an update is sent.
        if (merged == *stored) {
            return PlacementSaveOutcome::unchanged;
        }
        palettes_.updatePalette(std::move(merged));
        return PlacementSaveOutcome::saved;
    }

    // From here position is common to all displays. The palette's own edge and placements stay
    // untouched; the new placement goes only into this display's shared position.
    PaletteConfiguration working = *stored;
    PlacementSaveOutcome outcome = PlacementSaveOutcome::saved;
    // The palette takes over a relative placement only while it has no reference anchor and the
    // new one brings one; afterwards later saves leave it alone. This must precede the recording
    // below, which compares and stores the palette's relative placement: a shared position made
    // under the old one is started over.
    if ((!working.relativePlacement || !working.relativePlacement->referenceAnchor) && relativePlacement &&
        relativePlacement->referenceAnchor) {
        working.relativePlacement = relativePlacement;
        outcome = PlacementSaveOutcome::savedWithRelativePlacement;
    }
    recordSharedPlacement(working, placement, relativePlacement, instance.displayRecordID, resolution);
    // `outcome` is provisional until this comparison; saving the same placement again reports
    // unchanged.
    if (working == *stored) {
        return PlacementSaveOutcome::unchanged;
    }
    palettes_.updatePalette(std::move(working));
    return outcome;
}

// Uses the same lookup as the editing methods, so false means they would refuse this instance.
bool PalettePositions::hasPaletteInstance(const Uuid& paletteID, const Uuid& displayRecordID) const {
    return instancePalette(palettes_, paletteID, displayRecordID) != nullptr;
}

// `original` is the state the caller began editing from, so the merge sees the caller's before and
// after. The palette is chosen by `edited.id`.
void PalettePositions::updatePaletteInstance(const PaletteConfiguration& edited, const PaletteConfiguration& original,
                                             const Uuid& displayRecordID) {
    const PaletteConfiguration* stored = instancePalette(palettes_, edited.id, displayRecordID);
    if (!stored) {
        Loggers::storage.error("Cannot edit missing palette instance %{public}s on display %{public}s",
                               edited.id.uuidString(), displayRecordID.uuidString());
        return;
    }
    // The merge starts from the palette as stored now, which may have changed since `original` was
    // taken.
    PaletteConfiguration merged = *stored;
    merged.mergingEdits(original, edited, displayRecordID);
    palettes_.updatePalette(std::move(merged));
}

} // namespace zelmar
