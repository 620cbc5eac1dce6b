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

#include "store/nested_defaults.h"

namespace zelmar {

void migrateFolderContentsSort(const NestedDefaults& defaults);
void migrateStoredSettings(const NestedDefaults& defaults);

} // namespace zelmar
