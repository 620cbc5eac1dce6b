/*
 * Wraps, cuts and paints text, with WrappedText passed from one stage to the next. wrapText() asks
 * the measurement for each break and gives leftover text to truncateMiddle(); drawTextLines() then
 * paints the lines, aligning them by their stored widths rather than measuring again. Laid-out
 * lines are remembered across calls by text and font.
 */
#include "ui/text/text_layout.h"

#include "foundation/text/utf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTransform>

#include <algorithm>
#include <map>
#include <utility>

namespace zelmar::ui {
namespace {

bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\u00a0' || unit == u'\u3000';
}

std::u16string_view trimTrailing(std::u16string_view line) {
    while (!line.empty() && (isSpace(line.back()) || isLineBreakUnit(line.back()))) {
        line.remove_suffix(1);
    }
    return line;
}

// Positions (UTF-16) of every grapheme cluster boundary, 0 and the end included.
std::vector<std::size_t> graphemeBoundaries(std::u16string_view text) {
    const QString string = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::vector<std::size_t> boundaries{0};
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        boundaries.push_back(static_cast<std::size_t>(next));
    }
    // truncateMiddle() takes the cluster count as the number of boundaries less one, so the end
    // must be present exactly once.
    if (boundaries.back() != text.size()) {
        boundaries.push_back(text.size());
    }
    return boundaries;
}

} // namespace

std::u16string truncateMiddle(const platform::TextMeasurement& measurement, const platform::SystemFont& font,
                              std::u16string_view text, double width) {
    if (text.empty() || measurement.width(font, text) <= width) {
        return std::u16string(text);
    }
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    const std::size_t clusters = boundaries.size() - 1;
    // Keeping 5 clusters takes 3 from the start and 2 from the end. Cutting at cluster boundaries
    // avoids splitting a surrogate pair or a combining sequence.
    auto candidate = [&](std::size_t kept) {
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept / 2;
        std::u16string result(text.substr(0, boundaries[head]));
        result.push_back(kEllipsis);
        result.append(text.substr(boundaries[clusters - tail]));
        return result;
    };
    // The widest candidate that fits; widths grow with the clusters kept.
    std::size_t low = 0;
    // The whole text is known not to fit, so at least one cluster is dropped. The text is not
    // empty here, so the subtraction can't wrap below 0.
    std::size_t high = clusters - 1;
    while (low < high) {
        // Rounding up guarantees progress: with low 3 and high 4 the middle is 4, whereas 3 would
        // leave low unchanged forever when it fits.
        const std::size_t middle = (low + high + 1) / 2;
        if (measurement.width(font, candidate(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return candidate(low);
}

WrappedText wrapText(const platform::TextMeasurement& measurement, const platform::SystemFont& font,
                     std::u16string_view text, double width, int lineLimit) {
    WrappedText result;
    result.lineHeight = measurement.lineHeight(font);
    std::size_t start = 0;
    while (start < text.size()) {
        const bool last = lineLimit > 0 && static_cast<int>(result.lines.size()) == lineLimit - 1;
        const std::size_t count = measurement.suggestLineBreak(font, text, start, width);
        // Without this exit a break of zero length would repeat the loop without advancing; the
        // lines gathered so far are returned.
        if (count == 0) {
            break;
        }
        // The whole rest goes into the cut, not just the part up to this line's break, so the last
        // line can show the end of the text.
        if (last && start + count < text.size()) {
            std::u16string rest(trimTrailing(text.substr(start)));
            std::replace_if(rest.begin(), rest.end(), isLineBreakUnit, u' ');
            std::u16string cut = truncateMiddle(measurement, font, rest, width);
            // Measured before the move below takes the string's contents.
            const double cutWidth = measurement.width(font, cut);
            result.lines.push_back({std::move(cut), cutWidth});
            result.truncated = true;
            break;
        }
        const std::u16string_view line = trimTrailing(text.substr(start, count));
        result.lines.push_back({std::u16string(line), measurement.width(font, line)});
        // Advances by the untrimmed count, so the stripped spaces and breaks are consumed and
        // don't open the next line.
        start += count;
    }
    return result;
}

namespace {

// Lines laid out once for their font and text: names are drawn on every frame of a palette, and a
// plain drawText shapes its text each time. At most a few hundred are kept, then all forgotten at
// once. Main thread only, as painting is.
const QStaticText& staticLine(const QString& text, const QFont& font) {
    static std::map<std::pair<QString, QString>, QStaticText> lines;
    constexpr std::size_t kRememberedLines = 512;
    std::pair<QString, QString> key{text, font.key()};
    if (const auto known = lines.find(key); known != lines.end()) {
        return known->second;
    }
    if (lines.size() >= kRememberedLines) {
        lines.clear();
    }
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    line.prepare(QTransform(), font);
    return lines.emplace(std::move(key), std::move(line)).first->second;
}

} // namespace

void drawTextLines(QPainter& painter, const WrappedText& text, const QFont& font, const QRectF& rect,
                   Qt::Alignment alignment) {
    painter.save();
    // Text is measured with a point per pixel; a device counts more pixels per point when its
    // logical resolution is above 72 dots per inch.
    QFont drawn = font;
    // On a 96 dpi device a 13 point font becomes 9.75 points, which is 13 pixels there, matching
    // the measured widths.
    drawn.setPointSizeF(font.pointSizeF() * 72.0 / painter.device()->logicalDpiY());
    painter.setFont(drawn);
    const double ascent = QFontMetricsF(drawn, painter.device()).ascent();
    double top = rect.top();
    for (const TextLine& line : text.lines) {
        double x = rect.left();
        if (alignment & Qt::AlignHCenter) {
            x = rect.left() + (rect.width() - line.width) / 2;
        } else if (alignment & Qt::AlignRight) {
            x = rect.right() - line.width;
        }
        const QString shown = QString::fromUtf16(line.text.data(), static_cast<qsizetype>(line.text.size()));
        // drawStaticText() takes the top of the text, not its baseline, so the font's ascent is
        // subtracted from the wanted baseline.
        painter.drawStaticText(QPointF(x, top + ascent - QFontMetricsF(drawn).ascent()), staticLine(shown, drawn));
        top += text.lineHeight;
    }
    painter.restore();
}

} // namespace zelmar::ui
