#pragma once

// Migrations of the stored settings, run by the store's loader before anything is decoded: they
// remove keys that earlier versions wrote and the current records no longer have, directly in the
// stored dictionaries.
//
// - `migrateFolderContentsSort` removes "folderContentsSort" from every item of every palette and
//   of every template's settings.
// - `migrateStoredSettings` removes the top-level "formatVersion"; from palettes and from the
//   settings of templates "itemContextMenuIncludesPaletteActions",
//   "runningApplicationFilterBundleIdentifiers" and "iconPaddingPercent" inside "appearance"; from
//   appearance presets only the last one.
// Entries are visited in ascending key order. Values of an unexpected shape are left alone, and a
// migration that finds nothing to remove writes nothing. Everything else stored stays as it was.
//
// The migrations work on StoredRoots, the migrated domains' top-level values read once, so that
// the loader can decode from the same values afterwards instead of reading (and copying) each
// domain again; `writeChanged` stores the roots a migration changed.

#include "foundation/async/parallel_parts.h"
#include "store/defaults/nested_defaults.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

struct StoredRoots {
    // The stored values of "palettes", "paletteTemplates" and "appearancePresets".
    static StoredRoots read(const NestedDefaults& defaults);

    // Stores each root named in `changed`: palettes, then templates, then presets.
    void writeChanged(const NestedDefaults& defaults, const std::set<std::string>& changed) const;
    // Hands the root of `key` over (nothing when it was absent or is not one of the three).
    std::optional<PlistValue> take(const std::string& key);

    std::map<std::string, std::optional<PlistValue>, std::less<>> values;
};

// Each answers the keys of the roots it changed. With helpers, the items are looked through at the
// same time (parallel_parts.h); what is migrated is the same.
std::set<std::string> migrateFolderContentsSort(StoredRoots& roots, const ParallelHelpers& helpers = {});
std::set<std::string> migrateStoredSettings(const NestedDefaults& defaults, StoredRoots& roots);

} // namespace zelmar
