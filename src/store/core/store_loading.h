#pragma once

// StoreLoading: one load of the settings store into a fresh core that nobody else can see yet.
//
// The legacy keys are migrated away, "firstLaunch" is read, and every domain is read in a fixed
// order: global settings first (palette normalization reads the global exclusions), then display
// records, palettes (those within the load's bound, palette_load_bound.h; each through
// `normalizePalette`, then each reported through `reportClaimMetadataIssues`), templates (their
// settings read in full, then kept in their stored form where that is exactly what they write:
// lazy_template_settings.h), presets and item customizations. Clashing template and preset names
// and item customizations that point nowhere are repaired, Dock-style materials are normalized, and
// exactly the repaired domains are written back at the end. Nothing read is ever the reason the
// load stops; every repair is logged. The core is loading throughout, so nothing is marked dirty.
//
// Before anything is written back, the settings as stored are kept beside them (`keptStoredForm`)
// when they could not be read at all, or when writing what was read of a domain would drop or
// replace part of it: a value of the wrong kind, a field read as its default, a duplicate entry, a
// key no version of the records has. Once kept, those domains are written back with the repairs
// (and a "firstLaunch" that is no Boolean removed, which reads the same), so the loss is reported
// once; unless kept, they stay as stored until their next write. The load's own repairs (names made
// unique, palettes normalized, customizations retargeted) are no part of that: they are rules over
// what was read, as are the legacy keys the migrations remove. The composition loads inside one
// batch of the backend, so the file is replaced once, after the copy, which then holds the bytes as
// read.

#include "foundation/async/parallel_parts.h"
#include "model/palettes/appearance_preset.h"
#include "model/palettes/palette_configuration.h"
#include "store/core/store_core.h"
#include "store/core/stored_settings_migrations.h"

#include <functional>
#include <optional>

namespace zelmar {

// Whether palettes and presets may keep the Dock-style background materials.
enum class DockMaterials { allowed, replacedByGlass };

struct FirstLaunchState {
    bool isFirstLaunch = true;
    // True from a first launch until the application has completed its first-launch setup.
    bool isPending = true;
    // Whether completing the first launch is written back.
    bool persistsCompletion = true;
};

class StoreLoading {
public:
    // The repairs of palettes that belong to other parts of the store.
    struct PaletteRepairs {
        // The normalized palette, or nothing when normalization leaves it equal.
        std::function<std::optional<PaletteConfiguration>(const PaletteConfiguration&)> normalizePalette;
        std::function<void(const PaletteConfiguration&)> reportClaimMetadataIssues;
    };

    // `helpers` decode the entries of a domain at the same time (parallel_parts.h).
    StoreLoading(StoreCore& core, PaletteRepairs paletteRepairs, ParallelHelpers helpers = {});

    // Loads every domain; `persistsFirstLaunchCompletion` is decided here when absent.
    FirstLaunchState run(DockMaterials dockMaterials, std::optional<bool> persistsFirstLaunchCompletion);

    // Replaces Dock-style materials (unless allowed) and normalizes appearance preset names, writing
    // back at once the domains that changed.
    static void normalizeDockStyleMaterials(StoreCore& core, DockMaterials dockMaterials);

    // Where `run` kept the settings as stored: they could not be read at all, or what it read
    // replaces or drops part of them (made now, or found kept from an earlier start with these very
    // bytes); nothing when it read them all.
    const std::optional<platform::StoredFormCopy>& keptStoredForm() const { return keptStoredForm_; }

    // The order in which presets are treated one after another: validly named presets first, then
    // by identifier text.
    static bool appearancePresetPrecedes(const AppearancePreset& a, const AppearancePreset& b);

private:
    // The in-memory part of normalizeDockStyleMaterials; answers the domains it changed.
    static StoreDomainSet applyDockStyleMaterials(StoreCore& core, DockMaterials dockMaterials);
    // What of the stored settings a write would now drop or replace.
    struct StoredLosses {
        StoreDomainSet domains;
        // A "firstLaunch" that is no Boolean.
        bool firstLaunch = false;
    };
    // Has the backend keep the stored settings when they could not be read, or when writing what
    // was read of them would drop or replace something (StoreCore::losesStoredEntries, asked of
    // each domain as read, before its repairs; a "firstLaunch" that is no Boolean).
    StoredLosses keepWhatTheReadCannot();
    void noteReadLoss(StoreDomain domain, bool lost);
    std::optional<PlistValue> storedRoot(StoreDomain domain);
    template <typename R> DecodedEntries<R> decode(StoreDomain domain, std::string_view typeName);
    void loadDisplayRecords();
    bool loadPalettes();
    bool loadPaletteTemplates();
    bool loadAppearancePresets();
    bool loadItemCustomizations();

    StoreCore& core_;
    PaletteRepairs paletteRepairs_;
    ParallelHelpers helpers_;
    StoredRoots roots_;
    std::optional<platform::StoredFormCopy> keptStoredForm_;
    // The domains whose reading could not keep all of their stored value.
    StoreDomainSet readLosses_;
};

} // namespace zelmar
