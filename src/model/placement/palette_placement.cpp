/*
 * Reads, writes, compares and re-pins palette positions, one by one and as a map keyed by
 * resolution. A stored entry is read leniently: the anchor and offset come first and stay usable
 * whatever happens to the optional reference, which must pass several checks to be kept. The map
 * around the entries is strict, so an empty key or a failing entry throws and no partial map is
 * returned.
 */
#include "model/placement/palette_placement.h"

#include <cmath>

#include "foundation/logging/loggers.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

} // namespace

// Both fields are required here, so a missing one throws; PalettePlacement::decode catches that
// and carries on without a reference.
PalettePlacement::Reference PalettePlacement::Reference::decode(KeyedDecoder& decoder) {
    return Reference{decoder.decode<PaletteAnchor>("anchor"), decoder.decode<double>("offset")};
}

void PalettePlacement::Reference::encode(KeyedEncoder& encoder) const {
    encoder.encode("anchor", anchor);
    encoder.encode("offset", offset);
}

bool PalettePlacement::isSamePosition(const PalettePlacement& other) const {
    if (anchor != other.anchor || reference.has_value() != other.reference.has_value()) {
        return false;
    }
    // A reference outranks the offset: two free placements pinned at {center, 400} match even if
    // their offsets are 300 and 350. The defaulted operator== compares every field and calls those
    // two different.
    return reference ? *reference == *other.reference : offset == other.offset;
}

PalettePlacement PalettePlacement::reanchored(PaletteGrowthAnchor growth, PaletteEdge edge, double length) const {
    if (anchor != PaletteAnchor::free) {
        return {anchor, finiteOrZero(offset), std::nullopt};
    }
    // The reference, when present, decides where the minimum end is for the new length, and the
    // old offset is ignored. A center reference at 400 with length 200 gives 400 - 0.5 * 200 =
    // 300.
    const double minimumEnd =
        finiteOrZero(reference ? reference->offset - anchorFraction(reference->anchor) * length : offset);
    const PaletteAnchor pinned = resolvedForGrowth(growth, PaletteAnchor::free, edge);
    // Continuing with a minimum end of 300 and length 200, growth from `end` on a bottom edge pins
    // cornerMax at 500, while on a left edge it pins cornerMin at 300.
    return {PaletteAnchor::free, minimumEnd, Reference{pinned, minimumEnd + anchorFraction(pinned) * length}};
}

PalettePlacement PalettePlacement::decode(KeyedDecoder& decoder) {
    PalettePlacement placement;
    // These two are read before the reference because each early return below hands back the
    // placement as filled in here.
    placement.anchor = readFieldOr(decoder, "anchor", PaletteAnchor::free);
    placement.offset = finiteOrZero(readFieldOr(decoder, "offset", 0.0));

    std::optional<Reference> reference;
    // An absent reference comes back empty without throwing, so only a present but unreadable one
    // is logged. Exceptions of other types pass through to the caller.
    try {
        reference = decoder.decodeIfPresent<Reference>("reference");
    } catch (const DecodingError& error) {
        Loggers::storage.error(
            "Could not decode palette placement reference at %{public}s, keeping minimum-end offset %{public}f: "
            "%{public}@",
            joinedCodingPath(decoder.codingPath()), placement.offset, error);
        return placement;
    }
    if (!reference) {
        return placement;
    }
    if (placement.anchor != PaletteAnchor::free) {
        Loggers::storage.error("Ignoring reference for snapped palette placement at %{public}s with anchor %{public}s",
                               joinedCodingPath(decoder.codingPath()), rawValue(placement.anchor));
        return placement;
    }
    // A `free` anchor names no point of the palette, and a non-finite offset would spread into the
    // minimum end computed by `reanchored`.
    if (reference->anchor == PaletteAnchor::free || !std::isfinite(reference->offset)) {
        Loggers::storage.error("Ignoring invalid palette placement reference at %{public}s with anchor %{public}s and "
                               "offset %{public}f, keeping minimum-end offset %{public}f",
                               joinedCodingPath(decoder.codingPath()), rawValue(reference->anchor), reference->offset,
                               placement.offset);
        return placement;
    }
    placement.reference = reference;
    return placement;
}

void PalettePlacement::encode(KeyedEncoder& encoder) const {
    encoder.encode("anchor", anchor);
    encoder.encode("offset", offset);
    encoder.encodeIfPresent("reference", reference);
}

PalettePlacements PlistCoding<PalettePlacements>::decode(const PlistValue& value, const CodingPath& path) {
    const PlistDictionary& dictionary = coding_detail::expectDictionary(value, CodingLocation(path));
    PalettePlacements placements;
    for (const auto& [key, element] : dictionary) {
        // The location adds the entry's key to the path, so an error names the resolution it arose
        // under.
        const CodingLocation location(path, key);
        auto resolution = ResolutionKey::make(key);
        if (!resolution) {
            throw DecodingError::dataCorrupted(location.path(), "a resolution key cannot be empty");
        }
        placements.insert_or_assign(std::move(*resolution), decodeValue<PalettePlacement>(element, location));
    }
    return placements;
}

PlistValue PlistCoding<PalettePlacements>::encode(const PalettePlacements& placements) {
    PlistDictionary dictionary;
    dictionary.reserve(placements.size());
    // The map is ordered by key text, not by size, so "1440x900@2x" is written before
    // "800x600@1x".
    for (const auto& [key, placement] : placements) {
        dictionary.set(key.rawValue(), encodePlist(placement));
    }
    return PlistValue(std::move(dictionary));
}

} // namespace zelmar
