/*
 * Measures text by arithmetic alone: one advance per UTF-16 unit, derived from font size and
 * weight. Line breaking and width share that advance.
 */
#include "platform/sim/system/sim_text_measurement.h"

#include <algorithm>

namespace zelmar::platform::sim {

double SimTextMeasurement::advance(const SystemFont& font) {
    switch (font.weight) {
    case FontWeight::regular:
        return font.size * 0.5;
    case FontWeight::medium:
        return font.size * 0.55;
    case FontWeight::semibold:
        return font.size * 0.6;
    case FontWeight::bold:
        // Bold leaves the switch for the return below; at size 20 it advances 13, regular 10.
        break;
    }
    return font.size * 0.65;
}

// Returns a count of units from start, not an index into text; 0 means nothing to lay out.
std::size_t SimTextMeasurement::suggestLineBreak(const SystemFont& font, std::u16string_view text, std::size_t start,
                                                 double width) const {
    if (start >= text.size() || !(width > 0)) {
        return 0;
    }
    const double step = advance(font);
    double used = 0;
    std::size_t end = start;
    while (end < text.size()) {
        if (isLineBreakUnit(text[end])) {
            return end + 1 - start;
        }
        // Spaces may hang past the edge. At size 10 regular (step 5) and width 25, "hello world"
        // takes "hello", lets the space overflow, stops at w and returns 6.
        if (used + step > width && text[end] != u' ') {
            break;
        }
        used += step;
        ++end;
    }
    if (end == text.size()) {
        return end - start;
    }
    // Break after the last space of the line; a word longer than the line breaks where it overflows.
    const std::u16string_view line = text.substr(start, end - start);
    const std::size_t space = line.find_last_of(u' ');
    if (space != std::u16string_view::npos) {
        return space + 1;
    }
    // At least one unit is taken even when none fits, so a caller's loop advances.
    return std::max<std::size_t>(end - start, 1);
}

double SimTextMeasurement::width(const SystemFont& font, std::u16string_view text) const {
    const auto printing = std::count_if(text.begin(), text.end(), [](char16_t unit) { return !isLineBreakUnit(unit); });
    return static_cast<double>(printing) * advance(font);
}

double SimTextMeasurement::lineHeight(const SystemFont& font) const {
    return font.size * 1.2;
}

} // namespace zelmar::platform::sim
