#pragma once

// PaletteRetainedStoredValues: the stored elements a palette could not read when it was read
// element by element (display overrides, fixed positions, saved applications, bundle-identifier
// lists, items, placements), kept as they were stored so that writing the palette puts them back and a value
// written by a newer version survives this version's read and write.

#include "foundation/coding/retained_elements.h"
#include "model/palettes/lenient_collections.h"

namespace zelmar {

struct PaletteRetainedStoredValues {
    RetainedEntries displayConfigurations;
    RetainedEntries runningApplicationPositions;
    RetainedEntries runningApplicationClaimMetadata;
    RetainedElements hideNotificationBadgesForBundleIdentifiers;
    RetainedElements includedRunningApplicationBundleIdentifiers;
    RetainedElements excludedRunningApplicationBundleIdentifiers;
    RetainedElements items;
    RetainedEntries placements;

    bool operator==(const PaletteRetainedStoredValues&) const = default;
};

} // namespace zelmar
