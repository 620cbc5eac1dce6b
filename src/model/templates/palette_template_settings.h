#pragma once

// PaletteTemplateSettings: what a palette template keeps of a palette: its settings with the items
// (PaletteSettings), but not the palette's identity, name, schema version, display binding
// (display mode, display records, per-display overrides) or position on its edge.
//
// Stored form: a dictionary keyed by field name, in the order of the settings tables
// (palette_settings_coding.h), with the optional minimized-window animation and section left out
// when absent; nothing is normalized on writing. Reading is strict for most fields (a missing or
// bad value fails the record, and with it the template), with the exceptions the tables name: a
// few flags and the folder click actions take defaults when absent; the auto-hide timings read as
// 0 when absent, below 1 or unreadable (logged); the claim metadata, deferred claim exclusions and
// folder contents style are read leniently (logged and defaulted). The layout direction and fixed
// positions are brought into range, and the minimized-window section is clamped to the items'
// sections. Equality compares every field.
//
// Conversions, all pure: `fromConfiguration` captures a palette (claim data only for applications
// with a fixed position), `makeConfiguration` makes a new palette with fresh item identifiers in
// the template's order, `preparedForImport` moves home-folder paths to this user's home.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_configuration.h"
#include "model/palettes/palette_settings.h"

namespace zelmar {

struct PaletteTemplateSettings : PaletteSettings {
    static PaletteTemplateSettings fromConfiguration(const PaletteConfiguration& configuration);
    // A new palette named `name` on `displayRecordID` with these settings; its items are copies
    // under fresh identifiers, in the same order.
    PaletteConfiguration makeConfiguration(std::string_view name, const Uuid& displayRecordID) const;
    // These settings for this computer: file-backed items may fall back into `homeFolder`, and so
    // may the bundle locations of the saved applications.
    PaletteTemplateSettings preparedForImport(const std::optional<Url>& homeFolder) const;

    static PaletteTemplateSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteTemplateSettings&) const = default;
};

} // namespace zelmar
