#pragma once

// PaletteAnimationValues: everything about a palette's shape that moves when it animates, as one
// vector-valued record. The root view animates this record as a whole and rebuilds the palette from
// the interpolated record on every frame, so nothing inside animates by itself.
//
// Arithmetic (what the interpolation uses): every scalar is added, subtracted and scaled on its own;
// the dictionaries key by key, a missing key counting as 0, so a key only the right-hand side has
// appears with its value (or its negation). Equality compares the scalars as floating-point numbers
// (NaN is unequal) and the dictionaries in the zero-default sense ({A: 0} equals {}).
//
// `finite` is the boundary where outside numbers enter: every non-finite number becomes 0 (with one
// log line, see GeometryInputRepair), so a NaN target can never keep an animation restarting, since
// a NaN never equals itself.

#include <string_view>
#include <unordered_map>

#include "foundation/geometry.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

using PaletteItemValues = std::unordered_map<PalettePresentationItemID, double>;

struct PaletteAnimationValues {
    // Centre and size of the palette's frame, in screen coordinates.
    Point center;
    Size size;
    double runtimeScale = 0;
    // The extra length all flexible spacers share.
    double flexibleSpacerExpansion = 0;
    // 0 absent or hidden, 1 full size.
    PaletteItemValues itemScales;
    double gapScale = 0;
    // 0 before the drop gap, 1 after it.
    PaletteItemValues gapOffsets;
    // 1 without cells, 0 with them.
    double emptyFraction = 0;

    static PaletteAnimationValues zero() { return {}; }

    // A copy whose non-finite numbers are 0; logs once, naming `operation`, when it changed any.
    // The rvalue form repairs in place: a target built per pointer move is not copied again.
    PaletteAnimationValues finite(std::string_view operation) const&;
    PaletteAnimationValues finite(std::string_view operation) &&;

    friend PaletteAnimationValues operator+(const PaletteAnimationValues& a, const PaletteAnimationValues& b);
    friend PaletteAnimationValues operator-(const PaletteAnimationValues& a, const PaletteAnimationValues& b);
    PaletteAnimationValues& operator+=(const PaletteAnimationValues& other) { return *this = *this + other; }
    PaletteAnimationValues& operator-=(const PaletteAnimationValues& other) { return *this = *this - other; }
    friend bool operator==(const PaletteAnimationValues& a, const PaletteAnimationValues& b);

private:
    void repairNonFinite(std::string_view operation);
};

PaletteAnimationValues scaled(const PaletteAnimationValues& values, double factor);
double magnitudeSquared(const PaletteAnimationValues& values);

// The entry of `id` in `values`, or `fallback` without one.
double valueOr(const PaletteItemValues& values, const PalettePresentationItemID& id, double fallback);

} // namespace zelmar
