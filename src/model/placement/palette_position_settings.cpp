#include "model/placement/palette_position_settings.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

PaletteRelativePlacement PaletteRelativePlacement::decode(KeyedDecoder& decoder) {
    const double storedFraction = decoder.decode<double>("fraction");
    const PaletteAnchor anchor = decoder.decode<PaletteAnchor>("anchor");
    switch (anchor) {
    case PaletteAnchor::cornerMin:
        return {anchor, 0, std::nullopt};
    case PaletteAnchor::cornerMax:
        return {anchor, 1, std::nullopt};
    case PaletteAnchor::center:
        return {anchor, 0.5, std::nullopt};
    case PaletteAnchor::free:
        break;
    }
    const double fraction = std::isfinite(storedFraction) ? std::clamp(storedFraction, 0.0, 1.0) : 0.0;
    const auto reference = decoder.decodeIfPresent<PaletteAnchor>("referenceAnchor");
    if (reference == PaletteAnchor::free) {
        throw DecodingError::dataCorrupted(CodingLocation(decoder.codingPath(), "referenceAnchor").path(),
                                           "A relative placement reference must identify a physical palette point");
    }
    return {anchor, fraction, reference};
}

void PaletteRelativePlacement::encode(KeyedEncoder& encoder) const {
    encoder.encode("anchor", anchor);
    encoder.encode("fraction", fraction);
    encoder.encodeIfPresent("referenceAnchor", referenceAnchor);
}

PalettePositionSettings PalettePositionSettings::decode(KeyedDecoder& decoder) {
    PalettePositionSettings settings;
    settings.edge = decoder.decode<PaletteEdge>("edge");
    settings.placements = decoder.decode<PalettePlacements>("placements");
    settings.relativePlacement = decoder.decodeIfPresent<PaletteRelativePlacement>("relativePlacement");
    return settings;
}

void PalettePositionSettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("edge", edge);
    encoder.encode("placements", placements);
    encoder.encodeIfPresent("relativePlacement", relativePlacement);
}

} // namespace zelmar
