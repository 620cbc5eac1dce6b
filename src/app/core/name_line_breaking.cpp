/*
 * Lets palette geometry ask the platform's typesetter where a name wraps: the name font becomes a
 * system font, while text, start and width pass through unchanged.
 */
#include "app/core/name_line_breaking.h"

#include "platform/qt/qt_text_measurement.h"

#include <QGuiApplication>

namespace zelmar::app {

namespace {

platform::SystemFont systemFont(const NameFont& font) {
    // Only bold maps to bold; any other name weight is measured as regular.
    return {font.size,
            font.weight == NameTextWeight::bold ? platform::FontWeight::bold : platform::FontWeight::regular};
}

} // namespace

TextMeasurementNameLineBreaker::TextMeasurementNameLineBreaker(
    std::shared_ptr<const platform::TextMeasurement> measurement)
    : measurement_(std::move(measurement)) {}

std::size_t TextMeasurementNameLineBreaker::suggestLineBreak(std::u16string_view text, std::size_t start, double width,
                                                             const NameFont& font) const {
    return measurement_->suggestLineBreak(systemFont(font), text, start, width);
}

std::shared_ptr<const NameLineBreaker> programNameLineBreaker() {
    // Checked before the Qt measurement is made, so a null result means no measurement was
    // constructed either.
    if (QGuiApplication::instance() == nullptr) {
        return nullptr;
    }
    return std::make_shared<TextMeasurementNameLineBreaker>(std::make_shared<platform::qt::QtTextMeasurement>());
}

} // namespace zelmar::app
