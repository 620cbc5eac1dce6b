#pragma once

// TextMeasurement: the system font and its typesetter, as far as layout needs them: where a line of
// text breaks at a width, how wide a line is and how tall a line of a font is. Main thread only.
//
// - Lengths are points; a font's size is its point size.
// - Text is UTF-16 and positions count UTF-16 units, as the platform's typesetter counts them.
// - `suggestLineBreak` breaks at word boundaries and inside a word only when the word alone does not
//   fit; trailing spaces hang past the width. A line break character (`isLineBreakUnit`) ends the
//   line and belongs to it. The answer is 0 only when nothing is left from `start`
//   or the width is not positive; otherwise at least one unit, so callers always make progress.
// - Results depend only on the arguments: the Qt implementation pins one font family, the
//   simulated one uses fixed advances.

#include <cstddef>
#include <string_view>

#include "foundation/text/utf.h"

namespace zelmar::platform {

enum class FontWeight { regular, medium, semibold, bold };

struct SystemFont {
    double size = 13;
    FontWeight weight = FontWeight::regular;

    bool operator==(const SystemFont&) const = default;
};

class TextMeasurement {
public:
    virtual ~TextMeasurement() = default;

    virtual std::size_t suggestLineBreak(const SystemFont& font, std::u16string_view text, std::size_t start,
                                         double width) const = 0;
    // The advance width of `text` set on one line.
    virtual double width(const SystemFont& font, std::u16string_view text) const = 0;
    // The distance from one baseline to the next.
    virtual double lineHeight(const SystemFont& font) const = 0;
};

} // namespace zelmar::platform
