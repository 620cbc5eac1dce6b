#pragma once

// SimTextMeasurement: text measurement with fixed advances, so that tests and the simulated Mac
// know every line break in advance. Every UTF-16 unit advances by the font size times a factor of
// its weight (regular 0.5, medium 0.55, semibold 0.6, bold 0.65), except line break characters,
// which take no room; a line is 1.2 times the font size tall.

#include "platform/system/text_measurement.h"

namespace zelmar::platform::sim {

class SimTextMeasurement final : public TextMeasurement {
public:
    static double advance(const SystemFont& font);

    std::size_t suggestLineBreak(const SystemFont& font, std::u16string_view text, std::size_t start,
                                 double width) const override;
    double width(const SystemFont& font, std::u16string_view text) const override;
    double lineHeight(const SystemFont& font) const override;
};

} // namespace zelmar::platform::sim
