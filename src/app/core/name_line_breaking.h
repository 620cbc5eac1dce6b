#pragma once

// How the program's palettes learn where item names wrap: palette geometry asks a NameLineBreaker,
// and here that breaker is made from the platform's typesetter (TextMeasurement). Names are set in
// the system font at the size and weight the palette's appearance gives them.
//
// - `TextMeasurementNameLineBreaker` keeps the measurement it was made with; it is immutable, so
//   every palette's metrics share one. Main thread only, as the measurement is.
// - `programNameLineBreaker` is the breaker of a run: the Qt typesetter on the pinned name font,
//   or none when there is no Qt application to set text with (model tests of the composition),
//   in which case every name takes one line.

#include "layout/geometry/metrics/name_line_breaker.h"
#include "platform/system/text_measurement.h"

#include <memory>

namespace zelmar::app {

class TextMeasurementNameLineBreaker final : public NameLineBreaker {
public:
    explicit TextMeasurementNameLineBreaker(std::shared_ptr<const platform::TextMeasurement> measurement);

    std::size_t suggestLineBreak(std::u16string_view text, std::size_t start, double width,
                                 const NameFont& font) const override;

private:
    std::shared_ptr<const platform::TextMeasurement> measurement_;
};

std::shared_ptr<const NameLineBreaker> programNameLineBreaker();

} // namespace zelmar::app
