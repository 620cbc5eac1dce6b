#pragma once

// QtTextMeasurement: text measurement with Qt's typesetter (QTextLayout, QFontMetricsF) on one
// pinned font family, DejaVu Sans unless told otherwise, so that line breaks do not depend on the
// fonts a machine happens to have. A point is one unit: text is laid out for a 72-dpi device.
// Widths and line breaks are remembered (at most a few hundred answers each, then forgotten all
// at once): views lay out the same names on every frame, and Qt shapes the text again each time.
// Needs a QGuiApplication; main thread only.

#include "platform/system/text_measurement.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <tuple>

namespace zelmar::platform::qt {

class QtTextMeasurement final : public TextMeasurement {
public:
    explicit QtTextMeasurement(QString family = QStringLiteral("DejaVu Sans"));

    // The font the system font of `font` maps to.
    QFont qtFont(const SystemFont& font) const;

    std::size_t suggestLineBreak(const SystemFont& font, std::u16string_view text, std::size_t start,
                                 double width) const override;
    double width(const SystemFont& font, std::u16string_view text) const override;
    double lineHeight(const SystemFont& font) const override;

private:
    struct Question {
        double size = 0;
        FontWeight weight = FontWeight::regular;
        std::u16string text;
        std::size_t start = 0;
        double width = 0;

        bool operator<(const Question& other) const {
            return std::tie(size, weight, text, start, width) <
                   std::tie(other.size, other.weight, other.text, other.start, other.width);
        }
    };
    static constexpr std::size_t kRememberedAnswers = 512;

    QString family_;
    mutable std::map<Question, double> widths_;
    mutable std::map<Question, std::size_t> lineBreaks_;
    // A 72-dpi paint device, so that point sizes are measured in points.
    QImage device_;
};

} // namespace zelmar::platform::qt
