#pragma once

// MinimizedWindowAnimation: the animation of a window minimized into or restored from a palette,
// stored as its case name.

#include <span>

#include "foundation/coding/raw_value.h"

namespace zelmar {

enum class MinimizedWindowAnimation { genie, scale, noEffect };

inline constexpr RawValueCase<MinimizedWindowAnimation> kMinimizedWindowAnimationRawValues[] = {
    {MinimizedWindowAnimation::genie, "genie"},
    {MinimizedWindowAnimation::scale, "scale"},
    {MinimizedWindowAnimation::noEffect, "noEffect"}};

constexpr std::span<const RawValueCase<MinimizedWindowAnimation>> rawValueTable(MinimizedWindowAnimation) {
    return kMinimizedWindowAnimationRawValues;
}

} // namespace zelmar
