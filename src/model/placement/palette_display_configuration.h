#pragma once

// PaletteDisplayConfiguration: what a palette stores for one display record: a complete set of
// override values, the fields actually overridden there, and the shared position cache.
//
// Only overridden fields whose attribute varies by display take effect
// (PaletteDisplaySettings::applyingOverrides); the others ride along without effect. The shared
// position is consulted only while the palette's position does not vary by display.
//
// Reading yields the whole record or fails, except that an unreadable shared position costs only
// the cache: it is logged ("Could not decode shared position cache at …") and dropped. Equality
// compares all three parts.

#include <optional>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "model/placement/palette_display_settings.h"
#include "model/placement/palette_position_settings.h"

namespace zelmar {

struct PaletteDisplayConfiguration {
    struct SharedPosition {
        std::optional<PaletteRelativePlacement> sourceRelativePlacement;
        PalettePositionSettings position;

        static SharedPosition decode(KeyedDecoder& decoder);
        void encode(KeyedEncoder& encoder) const;
        bool operator==(const SharedPosition&) const = default;
    };

    PaletteDisplaySettings overrides;
    PaletteDisplayFields overriddenFields;
    std::optional<SharedPosition> sharedPosition;

    // `settings` as overrides, every field of the `attributes` listed as overridden, no cache.
    static PaletteDisplayConfiguration withOverriddenAttributes(const PaletteDisplaySettings& settings,
                                                                const PaletteDisplayAttributes& attributes);

    static PaletteDisplayConfiguration decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteDisplayConfiguration&) const = default;
};

} // namespace zelmar
