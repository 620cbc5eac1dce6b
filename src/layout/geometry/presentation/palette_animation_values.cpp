/*
 * Implements the vector arithmetic, comparison and repair of the animated palette record. Sums and
 * differences go through combine, which treats a missing key as 0 and leaves entries that reach 0
 * in place. Equality therefore ignores such entries, and magnitudeSquared gets nothing from them.
 * The operators do not repair their input, so finite has to be applied to outside numbers before
 * they enter the arithmetic.
 */
#include "layout/geometry/presentation/palette_animation_values.h"

#include "layout/geometry/geometry_input_repair.h"

#include <utility>

namespace zelmar {
namespace {

PaletteItemValues combine(const PaletteItemValues& a, const PaletteItemValues& b, double sign) {
    PaletteItemValues result = a;
    for (const auto& [id, value] : b) {
        // operator[] creates a missing entry as 0 before adding. With sign -1, {A: 1} and {A:
        // 0.25, B: 0.5} give {A: 0.75, B: -0.5}.
        result[id] += sign * value;
    }
    return result;
}

// Every entry of `a` equals b's entry for its key, 0 when b has none. `matchedInB` counts the
// entries of `a` that b holds.
bool covers(const PaletteItemValues& a, const PaletteItemValues& b, std::size_t& matchedInB) {
    matchedInB = 0;
    for (const auto& [id, value] : a) {
        const auto found = b.find(id);
        if (found == b.end()) {
            // Both comparisons are negated equalities, so a NaN makes the dictionaries unequal,
            // even when the other one lacks the key.
            if (!(value == 0)) {
                return false;
            }
            continue;
        }
        if (!(value == found->second)) {
            return false;
        }
        ++matchedInB;
    }
    return true;
}

bool equalInZeroDefaultSense(const PaletteItemValues& a, const PaletteItemValues& b) {
    std::size_t matched = 0;
    // The first look alone can miss keys: {A: 0} against {B: 1} passes it with 0 matches, and the
    // look back then finds B. {A: 1} against {A: 1, B: 0} passes both.
    if (!covers(a, b, matched)) {
        return false;
    }
    // When every key of b was met from a, the entries are the same pairs: no need to look back.
    return matched == b.size() || covers(b, a, matched);
}

} // namespace

double valueOr(const PaletteItemValues& values, const PalettePresentationItemID& id, double fallback) {
    // Looks up with find, so asking for an absent id never adds an entry.
    const auto found = values.find(id);
    return found == values.end() ? fallback : found->second;
}

PaletteAnimationValues PaletteAnimationValues::finite(std::string_view operation) const& {
    PaletteAnimationValues result = *this;
    result.repairNonFinite(operation);
    return result;
}

PaletteAnimationValues PaletteAnimationValues::finite(std::string_view operation) && {
    repairNonFinite(operation);
    // Returns by value, moving the dictionaries out, so the result does not refer to the expiring
    // object.
    return std::move(*this);
}

void PaletteAnimationValues::repairNonFinite(std::string_view operation) {
    GeometryInputRepair repair(operation);
    center = repair.point(center, "center");
    size = repair.size(size, "size");
    // repair.length is used for the fractions and scales too: it turns a non-finite number into 0,
    // where repair.scale would give 1.
    runtimeScale = repair.length(runtimeScale, "runtimeScale");
    flexibleSpacerExpansion = repair.length(flexibleSpacerExpansion, "flexibleSpacerExpansion");
    gapScale = repair.length(gapScale, "gapScale");
    emptyFraction = repair.length(emptyFraction, "emptyFraction");
    // Entries are repaired rather than erased, so the set of keys stays the same.
    for (auto& [id, value] : itemScales) {
        value = repair.length(value, "itemScales");
    }
    for (auto& [id, value] : gapOffsets) {
        value = repair.length(value, "gapOffsets");
    }
}

PaletteAnimationValues operator+(const PaletteAnimationValues& a, const PaletteAnimationValues& b) {
    // The initializer is positional and must follow the declaration order of the fields. Swapping
    // two doubles would still compile, and a field added at the end would silently stay at its
    // default here.
    return {{a.center.x + b.center.x, a.center.y + b.center.y},
            {a.size.width + b.size.width, a.size.height + b.size.height},
            a.runtimeScale + b.runtimeScale,
            a.flexibleSpacerExpansion + b.flexibleSpacerExpansion,
            combine(a.itemScales, b.itemScales, 1),
            a.gapScale + b.gapScale,
            combine(a.gapOffsets, b.gapOffsets, 1),
            a.emptyFraction + b.emptyFraction};
}

// Entries can be negative: an item that only `b` has yields its negated value, so that adding `b`
// again brings it back to 0.
PaletteAnimationValues operator-(const PaletteAnimationValues& a, const PaletteAnimationValues& b) {
    return {{a.center.x - b.center.x, a.center.y - b.center.y},
            {a.size.width - b.size.width, a.size.height - b.size.height},
            a.runtimeScale - b.runtimeScale,
            a.flexibleSpacerExpansion - b.flexibleSpacerExpansion,
            combine(a.itemScales, b.itemScales, -1),
            a.gapScale - b.gapScale,
            combine(a.gapOffsets, b.gapOffsets, -1),
            a.emptyFraction - b.emptyFraction};
}

bool operator==(const PaletteAnimationValues& a, const PaletteAnimationValues& b) {
    // The scalars come first, so a difference in one of them spares the dictionary lookups.
    return a.center.x == b.center.x && a.center.y == b.center.y && a.size.width == b.size.width &&
           a.size.height == b.size.height && a.runtimeScale == b.runtimeScale &&
           a.flexibleSpacerExpansion == b.flexibleSpacerExpansion && a.gapScale == b.gapScale &&
           a.emptyFraction == b.emptyFraction && equalInZeroDefaultSense(a.itemScales, b.itemScales) &&
           equalInZeroDefaultSense(a.gapOffsets, b.gapOffsets);
}

// A factor of 0 keeps the keys with zero values; for finite input the result still equals zero(),
// thanks to the zero-default comparison.
PaletteAnimationValues scaled(const PaletteAnimationValues& values, double factor) {
    PaletteAnimationValues result = values;
    for (double* value :
         {&result.center.x, &result.center.y, &result.size.width, &result.size.height, &result.runtimeScale,
          &result.flexibleSpacerExpansion, &result.gapScale, &result.emptyFraction}) {
        *value *= factor;
    }
    for (PaletteItemValues* entries : {&result.itemScales, &result.gapOffsets}) {
        for (auto& [id, value] : *entries) {
            value *= factor;
        }
    }
    return result;
}

// The sum of the squares of all scalars and dictionary entries, without a root: a record with just
// the center at (3, 4) gives 25. Points and fractions count alike, with no weighting, so a field
// added to the record must be listed here and in scaled and operator==.
double magnitudeSquared(const PaletteAnimationValues& values) {
    double sum = 0;
    for (double value : {values.center.x, values.center.y, values.size.width, values.size.height, values.runtimeScale,
                         values.flexibleSpacerExpansion, values.gapScale, values.emptyFraction}) {
        sum += value * value;
    }
    for (const PaletteItemValues* entries : {&values.itemScales, &values.gapOffsets}) {
        for (const auto& [id, value] : *entries) {
            sum += value * value;
        }
    }
    return sum;
}

} // namespace zelmar
