/*
 * Converts a palette position between points and a fraction of its edge, and stores the settings
 * that hold both forms. The fraction has two meanings: with a reference anchor it is a share of
 * the whole edge, otherwise a share of the room left beside the palette. `resolvedPlacement` and
 * `fromPlacement` must agree on which one applies.
 */
#include "model/placement/palette_position_settings.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

// The finite check has to come first, since std::clamp passes NaN through. An infinite fraction
// therefore becomes 0, not 1.
double safeFraction(double fraction) {
    return std::clamp(finiteOrZero(fraction), 0.0, 1.0);
}

} // namespace

PalettePlacement PaletteRelativePlacement::resolvedPlacement(double contentLength, double edgeLength) const {
    if (anchor != PaletteAnchor::free || !referenceAnchor) {
        // On an edge of 1000 a palette of 200 leaves 800, so a fraction of 0.25 gives offset 200
        // and 1 gives 800, flush with the far end.
        const double offset = std::max(edgeLength - contentLength, 0.0) * std::clamp(fraction, 0.0, 1.0);
        return {anchor, finiteOrZero(offset), std::nullopt};
    }
    // Here the fraction places the reference point itself: 0.5 of 1000 is 500, and a center
    // reference on a palette of 200 puts the minimum end at 500 - 100 = 400.
    const double referenceOffset = fraction * std::max(edgeLength, 0.0);
    const double offset = finiteOrZero(referenceOffset - contentLength * anchorFraction(*referenceAnchor));
    return {PaletteAnchor::free, offset, PalettePlacement::Reference{*referenceAnchor, referenceOffset}};
}

PaletteRelativePlacement PaletteRelativePlacement::fromPlacement(const PalettePlacement& placement,
                                                                 double contentLength, double edgeLength) {
    if (placement.anchor != PaletteAnchor::free) {
        return {placement.anchor, anchorFraction(placement.anchor), std::nullopt};
    }
    if (!placement.reference) {
        // Offset 200 with 800 free gives back 0.25. A palette that fills or exceeds its edge
        // leaves nothing to divide by, hence 0.
        const double freeLength = edgeLength - contentLength;
        return {PaletteAnchor::free, safeFraction(freeLength > 0 ? placement.offset / freeLength : 0), std::nullopt};
    }
    const double fraction = edgeLength > 0 ? placement.reference->offset / edgeLength : 0;
    return {PaletteAnchor::free, safeFraction(fraction), placement.reference->anchor};
}

PaletteRelativePlacement PaletteRelativePlacement::decode(KeyedDecoder& decoder) {
    // Required even for a snapped anchor, whose stored fraction is then discarded for the fixed
    // one.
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
    const double fraction = safeFraction(storedFraction);
    // Read only for a free anchor, so a bad "referenceAnchor" beside a snapped one goes unnoticed.
    // An absent one does not equal `free` and passes the check below.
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
    // The edge and the placements must be present; only the relative placement may be missing.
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
