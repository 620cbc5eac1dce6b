#pragma once

// The appearance amounts the editor shows as whole percentages: reading rounds halves away from
// zero (0.125 reads as 13); writing divides by 100 and repairs what is not a number. Pure.
// - Magnification: a write is clamped to 0.01...1, NaN gives 0.5.
// - Liquid Glass override: the slider's fraction is clamped to 0...1 (not a number gives 0.5); a
//   percentage is clamped to 0...100 first.
// And the icon size the palette shows instead of the set one while it draws its items smaller
// (a runtime scale below 0.999), rounded half away from zero; nothing while it draws them as set.

#include <cstdint>
#include <optional>

namespace zelmar::editor {

double magnificationPercent(double amount);
double magnificationAmountForPercent(double percent);

double liquidGlassOverrideAmount(double fraction);
double liquidGlassOverrideAmountForPercent(double percent);

std::optional<std::int64_t> temporaryItemSize(double iconSize, double runtimeScale);

} // namespace zelmar::editor
