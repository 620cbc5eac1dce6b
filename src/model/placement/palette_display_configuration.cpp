/*
 * Builds, reads and writes one display's record. Errors in the overrides or the field set leave
 * decode and fail the whole record, while errors in the shared position are caught there, since it
 * is only a cache. Both encode methods must keep the keys their decode counterparts read.
 */
#include "model/placement/palette_display_configuration.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

PaletteDisplayConfiguration::SharedPosition PaletteDisplayConfiguration::SharedPosition::decode(KeyedDecoder& decoder) {
    SharedPosition shared;
    // The placement may be absent, but the position is required; without it this throws, and the
    // enclosing decode drops the whole cache.
    shared.sourceRelativePlacement = decoder.decodeIfPresent<PaletteRelativePlacement>("sourceRelativePlacement");
    shared.position = decoder.decode<PalettePositionSettings>("position");
    return shared;
}

void PaletteDisplayConfiguration::SharedPosition::encode(KeyedEncoder& encoder) const {
    encoder.encodeIfPresent("sourceRelativePlacement", sourceRelativePlacement);
    encoder.encode("position", position);
}

PaletteDisplayConfiguration
PaletteDisplayConfiguration::withOverriddenAttributes(const PaletteDisplaySettings& settings,
                                                      const PaletteDisplayAttributes& attributes) {
    PaletteDisplayConfiguration configuration{settings, {}, std::nullopt};
    // Attributes expand to their single fields: a set holding only size lists iconSize,
    // iconPadding, iconSpacing, endPaddingPercent and paddingAndSpacingTrackIconSize.
    for (const auto& entry : rawValueCases<PaletteDisplayField>()) {
        if (attributes.contains(attribute(entry.value))) {
            configuration.overriddenFields.insert(entry.value);
        }
    }
    return configuration;
}

PaletteDisplayConfiguration PaletteDisplayConfiguration::decode(KeyedDecoder& decoder) {
    PaletteDisplayConfiguration configuration;
    configuration.overrides = decoder.decode<PaletteDisplaySettings>("overrides");
    configuration.overriddenFields = decoder.decode<PaletteDisplayFields>("overriddenFields");
    try {
        // When this throws, the assignment never happens, so sharedPosition stays empty and the
        // parts already read are kept.
        configuration.sharedPosition = decoder.decodeIfPresent<SharedPosition>("sharedPosition");
    } catch (const DecodingError& error) {
        Loggers::storage.error("Could not decode shared position cache at %{public}s: %{public}@",
                               joinedCodingPath(decoder.codingPath()), error);
    }
    return configuration;
}

void PaletteDisplayConfiguration::encode(KeyedEncoder& encoder) const {
    encoder.encode("overrides", overrides);
    encoder.encode("overriddenFields", overriddenFields);
    encoder.encodeIfPresent("sharedPosition", sharedPosition);
}

} // namespace zelmar
