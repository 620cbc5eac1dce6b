#pragma once

// PalettePlacement: where a palette sits along its edge at one screen resolution: snapped to a
// corner or the centre, or free at a minimum-end offset, optionally pinned by a reference point.
//
// Reading never fails for bad field values: an unreadable anchor reads as `free`, an unreadable or
// non-finite offset as 0, and a reference that is unreadable, belongs to a snapped placement or is
// itself invalid is dropped with a log line. Only a stored value that is not a dictionary fails.
// After reading, only a free placement carries a reference, a reference's anchor is never `free`
// and every offset is finite. Writing stores "anchor", "offset" and, when present, "reference".

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/resolution_key.h"

namespace zelmar {

struct PalettePlacement {
    struct Reference {
        PaletteAnchor anchor = PaletteAnchor::center;
        double offset = 0;

        static Reference decode(KeyedDecoder& decoder);
        void encode(KeyedEncoder& encoder) const;
        bool operator==(const Reference&) const = default;
    };

    PaletteAnchor anchor = PaletteAnchor::free;
    double offset = 0;
    std::optional<Reference> reference;

    // Whether both describe the same position: equal anchors, and equal references when both have
    // one (their own offsets then do not matter), else equal offsets without references.
    bool isSamePosition(const PalettePlacement& other) const;
    // This placement for a palette of `length` on `edge` that grows from `growth`: a snapped one
    // loses any reference; a free one keeps its minimum end and is pinned at the growth point.
    PalettePlacement reanchored(PaletteGrowthAnchor growth, PaletteEdge edge, double length) const;

    static PalettePlacement decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PalettePlacement&) const = default;
};

using PalettePlacements = std::map<ResolutionKey, PalettePlacement>;

// Placements keyed by resolution are stored as a dictionary keyed by the resolution text and read
// as a whole: an entry that fails fails the value.
template <> struct PlistCoding<PalettePlacements> {
    static PalettePlacements decode(const PlistValue& value, const CodingPath& path);
    static PlistValue encode(const PalettePlacements& placements);
};

} // namespace zelmar

// Hashes the fields equality compares, so equal placements hash equally.
template <> struct std::hash<zelmar::PalettePlacement> {
    std::size_t operator()(const zelmar::PalettePlacement& placement) const noexcept {
        std::size_t seed = static_cast<std::size_t>(placement.anchor);
        const auto mix = [&seed](std::size_t value) {
            seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        };
        // 0 and -0 are equal and must hash alike.
        const auto real = [](double value) { return std::hash<double>()(value == 0 ? 0.0 : value); };
        mix(real(placement.offset));
        if (placement.reference) {
            mix(static_cast<std::size_t>(placement.reference->anchor) + 1);
            mix(real(placement.reference->offset));
        }
        return seed;
    }
};
