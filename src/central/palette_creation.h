#pragma once

// PaletteCreation: new palettes from a built-in preset, from the items of the macOS Dock or from a
// saved template, given
// their appearance and minimized-window defaults, placed on their display where they cover none
// of the palettes already there, and added to the store. The caller synchronizes the palette
// models afterwards; creation only writes the store.
//
// - A replacement for the macOS Dock hides the Dock (and sets its auto-hide delay) only once the
//   store has really taken the new palette: a refused palette leaves the Dock as it was, so the
//   user is never left without a Dock.
// - Occupied frames are those of the palettes shown on the display that do not ignore palette
//   conflicts, solved together as the window coordination solves them.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "central/central_model_client.h"
#include "display/display_directory.h"
#include "dock/preferences/zelmar_vek_dock_import.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/preferred_palette_location.h"
#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_preset.h"
#include "model/templates/palette_template.h"

namespace zelmar {

class ZelmarStore;

class PaletteCreation {
public:
    // The metrics of a palette on a display when it has a model there.
    using ModelMetrics = std::function<std::optional<PaletteMetrics>(const Uuid& paletteID, const Uuid& displayID)>;

    // New palettes take their minimized-window settings from the model's client.
    PaletteCreation(ZelmarStore& store, const DisplayDirectory& displayDirectory, ModelMetrics modelMetrics,
                    const CentralModelClientHold& client);

    PaletteConfiguration makePaletteFromPreset(std::string_view name, const Uuid& displayRecordID,
                                               const PalettePreset& preset,
                                               const std::vector<PreferredPaletteLocation>& candidates);
    // The palette a preset makes when a palette is added: the two presets built on the macOS Dock
    // start from the Dock's items, sized by the Dock's tile size (64 points when it gives none),
    // when the Dock can be read; otherwise, and for every other preset, the preset alone at its
    // preferred location.
    PaletteConfiguration makeNewPalette(std::string_view name, const Uuid& displayRecordID,
                                        const PalettePreset& preset);
    // The Dock preset's palette with the Dock's items merged in: a copy prefers the Dock's location;
    // a replacement takes the Dock's edge and anchor and the Dock's place.
    PaletteConfiguration makePaletteFromDockImport(std::string_view name, const Uuid& displayRecordID,
                                                   const ZelmarVekDockImport& dockImport, double dockTileSize,
                                                   bool replacesMacOSDock);

    // A saved template's palette with its item customizations; minimized windows stay off until
    // their permissions exist (the minimized-window preparation decides).
    PaletteConfiguration makePaletteFromTemplate(std::string_view name, const Uuid& displayRecordID,
                                                 const PaletteTemplate& paletteTemplate);

    std::vector<OccupiedPaletteFrame> occupiedPaletteFrames(const Uuid& displayRecordID,
                                                            const DisplaySnapshot& snapshot) const;
    // The metrics of a configuration that has no palette model.
    static PaletteMetrics configurationMetrics(const PaletteConfiguration& configuration);
    // The system Dock's icon size as the strip it reserves on the screens implies (bottom, left or
    // right; the menu bar does not count), or `fallback` when there is none or it maps to no size.
    double estimatedDockIconSize(double fallback) const;

    // Where a literal macOS path of a new palette's item (the Dock preset's Finder, the items the
    // Dock's preferences name) lives on this host; installed by the application core.
    std::function<std::string(const std::string&)> systemPath = [](const std::string& path) { return path; };
    // The macOS Dock's items and settings for a new palette; none when the Dock cannot be read.
    // Without the platform the model knows no Dock: the application core installs the reading of
    // the Dock's preferences.
    std::function<std::optional<ZelmarVekDockImport>()> dockImportForNewPalette = [] {
        return std::optional<ZelmarVekDockImport>();
    };

private:
    // A fresh configuration of `name` on the display with `preset`'s changes, its items on this host.
    PaletteConfiguration presetConfiguration(std::string_view name, const Uuid& displayRecordID,
                                             const PalettePreset& preset) const;
    void locateOnThisHost(std::vector<PaletteItem>& items) const;
    void applyMinimizedWindowDefaults(PaletteConfiguration& configuration, PalettePreset::ID preset,
                                      const Uuid& displayRecordID) const;
    void place(PaletteConfiguration& configuration, const Uuid& displayRecordID,
               const std::vector<PreferredPaletteLocation>& candidates, const EdgeAppearanceProvider& appearance) const;
    std::set<Uuid> attachedDisplayRecordIDs() const;

    ZelmarStore& store_;
    const DisplayDirectory& displayDirectory_;
    ModelMetrics modelMetrics_;
    const CentralModelClientHold& client_;
};

} // namespace zelmar
