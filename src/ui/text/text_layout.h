#pragma once

// Text laid out the way the palette names and list rows are: wrapped to a width at word boundaries
// (inside a word only when it alone does not fit), at most a number of lines, and cut in the middle
// with an ellipsis ("…") beyond that. Measurement is the platform's TextMeasurement, which on Qt
// pins one font family, so results do not depend on the fonts installed.
//
// - `wrapText(measurement, font, text, width, lineLimit)`: the lines, each without the spaces that
//   hang past its end and without its line break character. A line limit at or below 0 means no
//   limit. When text is left over for the last allowed line, that line is the rest of the text (its
//   line breaks as spaces) truncated in the middle to the width, and `truncated` is set.
// - `truncateMiddle`: the text itself when it fits; otherwise as many whole grapheme clusters from
//   the start and the end as fit around the ellipsis (the start gets the odd one); the ellipsis
//   alone when nothing more fits.
// - `drawTextLines` draws the lines one under the other, each aligned in `rect` as asked (left,
//   centre or right), from the top of `rect`, with `font` (the measurement's font, a point per unit)
//   sized so that a point is one unit on the painter's device too.
// Main thread only, as measurement is.

#include "platform/system/text_measurement.h"

#include <Qt>

#include <string>
#include <string_view>
#include <vector>

class QFont;
class QPainter;
class QRectF;

namespace zelmar::ui {

inline constexpr char16_t kEllipsis = u'\u2026';

struct TextLine {
    std::u16string text;
    double width = 0;

    bool operator==(const TextLine&) const = default;
};

struct WrappedText {
    std::vector<TextLine> lines;
    double lineHeight = 0;
    bool truncated = false;

    double height() const { return lineHeight * static_cast<double>(lines.size()); }
};

WrappedText wrapText(const platform::TextMeasurement& measurement, const platform::SystemFont& font,
                     std::u16string_view text, double width, int lineLimit);

std::u16string truncateMiddle(const platform::TextMeasurement& measurement, const platform::SystemFont& font,
                              std::u16string_view text, double width);

void drawTextLines(QPainter& painter, const WrappedText& text, const QFont& font, const QRectF& rect,
                   Qt::Alignment alignment);

} // namespace zelmar::ui
