#pragma once

// PaletteRelativePlacement and PalettePositionSettings: where a palette sits, independent of the
// resolution (a fraction along the edge) and as the edge plus the placements per resolution.
//
// A relative placement read from storage is normalised: a snapped anchor takes its fixed fraction
// (cornerMin 0, cornerMax 1, center 0.5) and no reference; a free one has its fraction made finite
// and clamped into 0...1, and a reference anchor of `free` fails the read. Both records fail as a
// whole when a value inside is bad; writing does not normalise.
//
// Two relative placements are equal when anchors, fractions (NaN equals nothing) and reference
// anchors are equal.

#include <optional>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_placement.h"

namespace zelmar {

struct PaletteRelativePlacement {
    PaletteAnchor anchor = PaletteAnchor::center;
    double fraction = 0.5;
    std::optional<PaletteAnchor> referenceAnchor;

    // The absolute placement for a palette of `contentLength` on an edge of `edgeLength` (points).
    // Offsets are always finite; a palette longer than its edge sits at the minimum end.
    PalettePlacement resolvedPlacement(double contentLength, double edgeLength) const;
    // The inverse of `resolvedPlacement` for the same lengths; a free fraction is always finite and
    // within 0...1, and degenerate lengths give 0.
    static PaletteRelativePlacement fromPlacement(const PalettePlacement& placement, double contentLength,
                                                  double edgeLength);

    static PaletteRelativePlacement decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteRelativePlacement&) const = default;
};

struct PalettePositionSettings {
    PaletteEdge edge = PaletteEdge::bottom;
    PalettePlacements placements;
    std::optional<PaletteRelativePlacement> relativePlacement;

    static PalettePositionSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PalettePositionSettings&) const = default;
};

} // namespace zelmar
