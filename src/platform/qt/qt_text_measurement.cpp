/*
 * Line breaks, widths and line heights come from Qt's layout and metrics, run on a QFont built
 * from the requested size and weight. A break or width question is first packed into a Question
 * and looked up in its own map; Qt is asked only on a miss, and the answer is then stored. Line
 * heights are computed anew on each call. The maps change inside const methods and without a lock.
 */
#include "platform/qt/qt_text_measurement.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

namespace zelmar::platform::qt {
namespace {

// 72 dots per inch.
constexpr int kDotsPerMeter = 2835;

// Bold leaves the switch instead of returning, so a value outside the four enumerators also ends
// as Bold.
QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        break;
    }
    return QFont::Bold;
}

// Qt ends lines only at its own separator; every line break character becomes one, which keeps
// the UTF-16 positions unchanged.
QString layoutText(std::u16string_view text) {
    QString result = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& unit : result) {
        if (isLineBreakUnit(unit.unicode())) {
            unit = QChar::LineSeparator;
        }
    }
    return result;
}

// Sizes Qt cannot use all measure as 1 point; NaN would not order in the remembered answers.
double keySize(const SystemFont& font) {
    // Sizes 0, -3 and NaN all become -1, a key no usable size can have, so they share one
    // remembered answer.
    return font.size > 0 ? font.size : -1;
}

} // namespace

QtTextMeasurement::QtTextMeasurement(QString family)
    : family_(std::move(family)), device_(1, 1, QImage::Format_ARGB32) {
    // 2835 dots per metre times 0.0254 is 72.009, which Qt rounds to 72 dpi.
    device_.setDotsPerMeterX(kDotsPerMeter);
    device_.setDotsPerMeterY(kDotsPerMeter);
}

QFont QtTextMeasurement::qtFont(const SystemFont& font) const {
    QFont result(family_);
    result.setPointSizeF(font.size > 0 ? font.size : 1);
    result.setWeight(qtWeight(font.weight));
    // Hinting would fit glyphs to the pixel grid and change their advances; merging would take
    // missing glyphs from other installed fonts.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

std::size_t QtTextMeasurement::suggestLineBreak(const SystemFont& font, std::u16string_view text, std::size_t start,
                                                double width) const {
    // Also turns away a NaN width, which would break the map's ordering. Past this point the
    // answer is at least 1.
    if (start >= text.size() || !(width > 0)) {
        return 0;
    }
    // The key keeps the whole text with its start, though only the tail is laid out.
    Question question{keySize(font), font.weight, std::u16string(text), start, width};
    if (const auto known = lineBreaks_.find(question); known != lineBreaks_.end()) {
        return known->second;
    }
    QTextLayout layout(layoutText(text.substr(start)), qtFont(font), &device_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qsizetype count = 0;
    if (line.isValid()) {
        line.setLineWidth(width);
        count = line.textLength();
    }
    layout.endLayout();
    // At least one unit is taken even when nothing fits, so a caller stepping by the answer always
    // moves on.
    const auto answer = static_cast<std::size_t>(std::max<qsizetype>(count, 1));
    if (lineBreaks_.size() >= kRememberedAnswers) {
        lineBreaks_.clear();
    }
    lineBreaks_.emplace(std::move(question), answer);
    return answer;
}

double QtTextMeasurement::width(const SystemFont& font, std::u16string_view text) const {
    // Start and width stay 0 because this map holds no line breaks.
    Question question{keySize(font), font.weight, std::u16string(text), 0, 0};
    if (const auto known = widths_.find(question); known != widths_.end()) {
        return known->second;
    }
    const double answer = QFontMetricsF(qtFont(font), &device_).horizontalAdvance(layoutText(text));
    if (widths_.size() >= kRememberedAnswers) {
        widths_.clear();
    }
    widths_.emplace(std::move(question), answer);
    return answer;
}

double QtTextMeasurement::lineHeight(const SystemFont& font) const {
    return QFontMetricsF(qtFont(font), &device_).lineSpacing();
}

} // namespace zelmar::platform::qt
