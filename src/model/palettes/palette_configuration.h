#pragma once

// PaletteConfiguration: the stored record of one palette: its identity and name, the displays it
// shows on and its per-display overrides, its position on its edge, and its settings
// (PaletteSettings: behaviour, appearance, minimized windows, running applications, click actions
// and the pinned items), which it shares with palette templates.
//
// A plain value; copies are independent. Equality compares every field, the name under Unicode
// canonical equivalence.
//
// Reading (`decode`) is lenient: "id", "name", the display of the record's version ("displayRecordID"
// in version 1, "singleDisplayRecordID" in version 2) and a present "schemaVersion" are required;
// every other value falls back to its default, with a storage line or silently as each field's
// rule says (the settings' rules stand in their tables, palette_settings_coding.h), and values are
// repaired after reading (name cut to 80 characters, sections clamped, positions and lists
// normalized, repeated item identifiers dropped). Any version other than 1 and 2 is refused. After
// reading `schemaVersion` is 2.
//
// Lists and dictionaries whose elements are otherwise silently lost (items, fixed positions,
// bundle-identifier lists, placements) and the per-display overrides are read element by element:
// an unreadable element is logged and kept in `retainedStoredValues`, and `encode` writes it back,
// so a value written by a newer version survives this version's read and write.
//
// The operations below keep the record's invariants.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_retained_stored_values.h"
#include "model/palettes/palette_settings.h"
#include "model/placement/palette_display_configuration.h"
#include "model/placement/palette_display_settings.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_placement.h"
#include "model/placement/palette_position_settings.h"

namespace zelmar {

inline constexpr std::size_t kPaletteNameLimit = 80;
inline constexpr std::int64_t kPaletteSchemaVersion = 2;

using DisplayConfigurations = std::map<std::string, PaletteDisplayConfiguration>;

// Whether a palette is to be shown on a display or taken off it.
enum class DisplayAssignment { hidden, shown };
// Whether a palette attribute is shared by all displays or set per display.
enum class DisplayVariation { shared, variesByDisplay };

struct PaletteConfiguration : PaletteSettings {
    using RetainedStoredValues = PaletteRetainedStoredValues;

    Uuid id;
    std::string name;
    std::int64_t schemaVersion = kPaletteSchemaVersion;
    Uuid singleDisplayRecordID;
    PaletteDisplayMode displayMode = PaletteDisplayMode::thisDisplay;
    std::set<Uuid> multipleDisplayRecordIDs;
    DisplayConfigurations displayConfigurations;
    std::optional<PaletteRelativePlacement> relativePlacement;
    PaletteEdge edge = PaletteEdge::bottom;
    PalettePlacements placements;

    RetainedStoredValues retainedStoredValues;

    // The key of a display record in `displayConfigurations`: its canonical upper-case text.
    static std::string displayKey(const Uuid& displayRecordID) { return displayRecordID.uuidString(); }

    // Stored form.
    static PaletteConfiguration decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;

    // Display targeting and per-display resolution.
    std::set<Uuid> targetDisplayRecordIDs() const;
    PaletteDisplaySettings displaySettings() const;
    void applyDisplaySettings(const PaletteDisplaySettings& settings);
    PaletteConfiguration resolvedForDisplay(const Uuid& displayRecordID) const;
    std::optional<PalettePositionSettings> sharedPositionForDisplay(const Uuid& displayRecordID) const;
    void seedDisplayConfiguration(const Uuid& target, const Uuid& source);
    void setDisplayIncluded(DisplayAssignment assignment, const Uuid& displayRecordID, const Uuid& source);
    void removeDisplay(const Uuid& displayRecordID);
    void setVaryByDisplay(DisplayVariation variation, PaletteDisplayAttribute attribute, const Uuid& source,
                          const std::set<Uuid>& knownDisplayRecordIDs);
    void setVisibilityOnAllDisplays(PaletteVisibility newVisibility);

    // Merging an edit made on one display: copies what changed between `baseline` and `edited`.
    void mergingEdits(const PaletteConfiguration& baseline, const PaletteConfiguration& edited,
                      const Uuid& displayRecordID);

    // A new palette named `name` on `displayRecordID`, with a fresh identifier and the default
    // built-in appearance.
    static PaletteConfiguration makeNew(std::string_view name, const Uuid& displayRecordID);

    // Every field compares, the retained stored values too; names compare under Unicode canonical
    // equivalence (letter case counts), so a name that only changed its normalization form is no
    // change.
    bool operator==(const PaletteConfiguration& other) const;
};

// The name as a palette keeps it: its first 80 user-perceived characters.
std::string truncatedPaletteName(std::string_view name);

} // namespace zelmar
