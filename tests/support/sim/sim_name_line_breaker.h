#pragma once

// A NameLineBreaker over a TextMeasurement, as the application builds one over the platform's, and
// the one palette geometry tests use: over the simulated measurement, whose fixed advances make
// every line break known in advance (a unit is half the font size wide, 0.65 of it in bold).

#include <memory>

#include "layout/geometry/metrics/name_line_breaker.h"
#include "platform/sim/system/sim_text_measurement.h"

namespace zelmar::test_support {

class TextMeasurementNameLineBreaker final : public NameLineBreaker {
public:
    explicit TextMeasurementNameLineBreaker(std::shared_ptr<const platform::TextMeasurement> measurement)
        : measurement_(std::move(measurement)) {}

    std::size_t suggestLineBreak(std::u16string_view text, std::size_t start, double width,
                                 const NameFont& font) const override {
        const platform::FontWeight weight =
            font.weight == NameTextWeight::bold ? platform::FontWeight::bold : platform::FontWeight::regular;
        return measurement_->suggestLineBreak({font.size, weight}, text, start, width);
    }

private:
    std::shared_ptr<const platform::TextMeasurement> measurement_;
};

inline std::shared_ptr<const NameLineBreaker> simNameLineBreaker() {
    return std::make_shared<TextMeasurementNameLineBreaker>(std::make_shared<platform::sim::SimTextMeasurement>());
}

} // namespace zelmar::test_support
