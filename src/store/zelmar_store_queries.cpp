/*
 * Looks up stored palettes and item customizations, and updates display records and materials.
 * Lookups hand out copies, so editing a result does not touch the store. The updating methods edit
 * a copy of a stored list and set it only when something differs. A changed display record is then
 * marked dirty, while changed palettes and presets go to writeDomain.
 */
#include "store/zelmar_store.h"

#include "model/placement/normalized_name.h"

#include <algorithm>

namespace zelmar {

namespace {

template <typename R> std::optional<R> findByID(const std::vector<R>& records, const Uuid& id) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const R& record) { return record.id == id; });
    return found == records.end() ? std::nullopt : std::optional<R>(*found);
}

// Without permission for Dock materials, a Dock kind falls back to glassClear; other materials
// pass unchanged.
PaletteMaterial allowedMaterial(PaletteMaterial material, bool allowsDockMaterials) {
    return allowsDockMaterials || !isDockKind(material) ? material : PaletteMaterial::glassClear;
}

} // namespace

std::optional<PaletteConfiguration> ZelmarStore::palette(const Uuid& id) const {
    return findByID(palettes(), id);
}

std::optional<ItemCustomization> ZelmarStore::itemCustomization(const Uuid& id) const {
    return findByID(itemCustomizations(), id);
}

// Results follow the stored order and carry the values resolved for this display, not the stored
// base values.
std::vector<PaletteConfiguration> ZelmarStore::palettesForDisplay(const Uuid& displayRecordID) const {
    std::vector<PaletteConfiguration> shown;
    for (const PaletteConfiguration& palette : palettes()) {
        if (palette.displayMode == PaletteDisplayMode::everyDisplay ||
            palette.targetDisplayRecordIDs().contains(displayRecordID)) {
            shown.push_back(palette.resolvedForDisplay(displayRecordID));
        }
    }
    return shown;
}

void ZelmarStore::upsertDisplayRecord(const DisplayRecord& record) {
    std::vector<DisplayRecord> records = displayRecords();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const DisplayRecord& stored) { return stored.id == record.id; });
    // An identical record is left alone, so nothing is marked dirty. One with the same ID but
    // other contents is replaced in place and keeps its position.
    if (found != records.end() && *found == record) {
        return;
    }
    if (found != records.end()) {
        *found = record;
    } else {
        records.push_back(record);
    }
    setDisplayRecords(std::move(records));
    markDirty({Domain::displays});
}

void ZelmarStore::normalizeDockStyleMaterials(bool allowsDockMaterials) {
    std::vector<PaletteConfiguration> palettes = this->palettes();
    for (PaletteConfiguration& palette : palettes) {
        palette.appearance.material = allowedMaterial(palette.appearance.material, allowsDockMaterials);
        // The overrides need the same treatment as the base appearance, or a single display could
        // keep a disallowed material.
        for (auto& [displayKey, configuration] : palette.displayConfigurations) {
            configuration.overrides.material = allowedMaterial(configuration.overrides.material, allowsDockMaterials);
        }
    }
    if (palettes != this->palettes()) {
        setPalettes(std::move(palettes));
        writeDomain(Domain::palettes);
    }

    std::vector<AppearancePreset> presets = appearancePresets();
    for (AppearancePreset& preset : presets) {
        // Preset names are normalized on the way, so presets can be written even when no material
        // changed.
        preset.name = normalizedName(preset.name, kPaletteNameLimit);
        preset.appearance.material = allowedMaterial(preset.appearance.material, allowsDockMaterials);
    }
    if (presets != appearancePresets()) {
        setAppearancePresets(std::move(presets));
        writeDomain(Domain::appearancePresets);
    }
}

} // namespace zelmar
