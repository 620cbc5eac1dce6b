#pragma once

// ZelmarVekDockImport: the macOS Dock's own items and settings, read from its preference domain
// "com.apple.dock" so that a new palette can start as a copy of the Dock.
//
// - Reading never writes the domain. The import fails as a whole only when the domain cannot be
//   synchronized or holds nothing; every tile, list or setting that cannot be understood is
//   skipped (or left at its default) with an error line on the "dock" logger.
// - Applications come from "static-apps" then "persistent-apps", other items from "static-others"
//   then "persistent-others"; with "static-only" true only the two static lists are read.
// - Every item made is new: a fresh identifier, and every field but the kind, the path and the
//   bookmark at its default. Its name is found from the file later.
// - `mergeItems` puts the imported items into the configuration a preset prepared for the new
//   palette without importing any path twice.
// Synchronous; runs on the caller's thread.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/plist/plist_value.h"
#include "model/items/palette_item.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar::platform {
class Preferences;
} // namespace zelmar::platform

namespace zelmar {

struct ZelmarVekDockImport {
    // From the Dock's application tiles, in Dock order.
    std::vector<PaletteItem> applications;
    // From its other tiles (files, folders, spacers), in Dock order.
    std::vector<PaletteItem> otherItems;
    // The Dock's tile size in points, when it is a number within 16…128.
    std::optional<double> tileSize;
    // The Dock's edge and its pinning along it; the built-in Dock preset's location by default.
    PreferredPaletteLocation location;

    // The Dock's domain through the platform's preferences; none when it cannot be read or is empty.
    static std::optional<ZelmarVekDockImport> readFromDock(platform::Preferences& preferences);
    static ZelmarVekDockImport parse(const PlistDictionary& domain);
    // The items of one tile list; empty when the key is missing or not an array.
    static std::vector<PaletteItem> readItems(const PlistDictionary& domain, std::string_view key,
                                              bool holdsApplications);
    // The item of the tile at `index` of the list `key`; none for a tile that is not understood.
    static std::optional<PaletteItem> readTile(std::size_t index, const PlistValue& tile, std::string_view key,
                                               bool holdsApplications);

    // The configuration with the imported applications before its first divider and the other
    // items before its last Trash, leaving out file-system items whose path it (or an earlier
    // import) already has; saved positions are renumbered per section.
    PaletteConfiguration mergeItems(PaletteConfiguration configuration) const;

    bool operator==(const ZelmarVekDockImport&) const = default;
};

} // namespace zelmar
