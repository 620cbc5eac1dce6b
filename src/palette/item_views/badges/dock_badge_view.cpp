/*
 * Measures, frames and paints the label badge and the device badge of an icon. For a label,
 * `measuredContent` takes the geometry from DockBadgeLayout, picks the font family and shrinks the
 * text, `frameOf` puts a rectangle around the centre, and `paintDockBadge` fills the capsule and
 * sets the dot or text in it. `dockBadgeFrame` runs the same first two steps, so its frame matches
 * the painted one. The measurements by family, the installed families and the sizes already logged
 * are function statics shared by all calls and used without a lock.
 */
#include "palette/item_views/badges/dock_badge_view.h"

#include "palette/item_views/badges/dock_badge_layout.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/utf.h"
#include "ui/text/text_layout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zelmar {
namespace {

constexpr double kSmallestTextShare = 0.55;

// What a single frame query or paint needs, filled by `measuredContent`. `measurement` is not
// owned: it points at the caller's object or at an entry of the static map, so a BadgeContent must
// not outlive the caller's measurement.
struct BadgeContent {
    DockBadgeLayout layout;
    std::u16string text;
    platform::SystemFont font;
    // Measures and sets `text` in `font`.
    const platform::qt::QtTextMeasurement* measurement = nullptr;
    // The room given to the content, which is not always its natural size: text is held to the
    // width on offer, and a centred digit gets the badge's height as its width.
    QSizeF size;
};

const platform::qt::QtTextMeasurement& measurementOfFamily(const QString& family) {
    // Entries are made on first request and never removed, so the pointers kept in BadgeFont and
    // BadgeContent stay valid as the map grows.
    static std::map<QString, std::unique_ptr<platform::qt::QtTextMeasurement>> measurements;
    std::unique_ptr<platform::qt::QtTextMeasurement>& measurement = measurements[family];
    if (!measurement) {
        measurement = std::make_unique<platform::qt::QtTextMeasurement>(family);
    }
    return *measurement;
}

// The first installed family of the rounded design, or none.
const platform::qt::QtTextMeasurement* roundedFamilyIn(const QStringList& families) {
    for (const QString& family : families) {
        if (family.contains(QLatin1String(kRoundedFamilyWord), Qt::CaseInsensitive)) {
            return &measurementOfFamily(family);
        }
    }
    return nullptr;
}

const QStringList& installedFamilies() {
    // Fonts are installed before the program starts; listing them for every frame would cost.
    static const QStringList families = QFontDatabase::families();
    return families;
}

// The text shrinks, down to its smallest share, to fit the widest badge; what is still wider is
// cut at the badge's edge when painted.
BadgeContent measuredContent(const platform::qt::QtTextMeasurement& measurement, std::string_view label,
                             double iconSize, double displayScale) {
    BadgeContent content{DockBadgeLayout::make(label, iconSize, displayScale), {}, {}, &measurement, {}};
    const DockBadgeLayout& layout = content.layout;
    if (layout.content == DockBadgeLayout::Content::dot) {
        content.size = {layout.dotDiameter, layout.dotDiameter};
        return content;
    }
    // A label that does not convert is shown as empty text, not reported as a failure.
    content.text = utf8ToUtf16(label).value_or(u"");
    content.font = {layout.textSize, platform::FontWeight::regular};
    if (layout.content == DockBadgeLayout::Content::centredDigit) {
        const BadgeFont rounded = roundedBadgeFont(measurement, layout.textSize);
        content.measurement = rounded.measurement;
        content.font = rounded.font;
        // Padding is zero for these digits, so content as wide as the badge is high makes the
        // capsule a circle. `paintText` relies on this width when it moves the glyph to half the
        // height.
        content.size = {layout.height, content.measurement->lineHeight(content.font)};
        return content;
    }
    // Every label is set in the rounded design where it is installed; only the centred digits' own
    // font says when it is not.
    const platform::qt::QtTextMeasurement* rounded = roundedFamilyIn(installedFamilies());
    const platform::qt::QtTextMeasurement& text = rounded ? *rounded : measurement;
    content.measurement = &text;
    // For a 64-point icon the padding is 0.24 × 24.32 = 5.84 on each side, which leaves 52.33
    // points. Text 80 points wide is set at 0.654 of its size; text 120 points wide stops at 0.55,
    // still takes about 66 points and is cut.
    const double available = layout.contentProposalWidth(layout.maximumWidth);
    double width = text.width(content.font, content.text);
    if (width > available && width > 0) {
        content.font.size = layout.textSize * std::max(kSmallestTextShare, available / width);
        // Measured again because glyph advances need not shrink exactly in step with the font
        // size.
        width = text.width(content.font, content.text);
    }
    content.size = {std::min(width, available), text.lineHeight(content.font)};
    return content;
}

QRectF frameOf(const BadgeContent& content, QPointF centre) {
    const DockBadgeLayout& layout = content.layout;
    const double width = layout.width(content.size.width());
    const double k = layout.displayScale;
    // The origin is rounded and the size is taken as the layout gave it; rounding opposite edges
    // separately could change the width by a pixel. With a height of 24.5 at scale 2 and a centre
    // at y = 100, the top goes from 87.75 to 88, so the badge may sit a fraction of a pixel off
    // the centre.
    return {roundedToPixels(centre.x() - width / 2, k), roundedToPixels(centre.y() - layout.height / 2, k), width,
            layout.height};
}

void paintShadow(QPainter& painter, const QPainterPath& shape) {
    // Black at 0.3 with a 1.5-point blur, 1 point down: a few widening rings approximate the blur.
    const QPainterPath lowered = shape.translated(0, 1);
    painter.fillPath(lowered, QColor::fromRgbF(0, 0, 0, 0.15f));
    QPen ring(QColor::fromRgbF(0, 0, 0, 0.06f));
    // A stroke straddles the outline, so these widths reach 0.5, 1 and 1.5 points outwards. The
    // band next to the shape is covered by all three rings and the outermost by one, which makes
    // the fade.
    for (const double width : {1.0, 2.0, 3.0}) {
        ring.setWidthF(width);
        painter.strokePath(lowered, ring);
    }
}

// The horizontal middle of the glyphs' outline within the line, in the measurement's points.
double glyphMidX(const platform::qt::QtTextMeasurement& measurement, const platform::SystemFont& font,
                 const std::u16string& text) {
    const QFont qtFont = measurement.qtFont(font);
    const QString shown = QString::fromStdU16String(text);
    const double advance = measurement.width(font, text);
    QPainterPath outline;
    outline.addText(0, 0, qtFont, shown);
    const double pathAdvance = QFontMetricsF(qtFont).horizontalAdvance(shown);
    // Written as a negation so that a NaN advance is caught along with zero, before the division
    // below. A glyph without an outline falls back to centring by its advance.
    if (outline.boundingRect().isEmpty() || !(pathAdvance > 0)) {
        Loggers::dock.error("Could not measure badge glyph %{public}s in %{public}s at %{public}f points",
                            shown.toStdString(), qtFont.family().toStdString(), font.size);
        return advance / 2;
    }
    // The outline is in the units of Qt's own metrics, so its middle is rescaled to the
    // measurement's advance: a middle at 3.2 of a 6.4 advance becomes 3.0 when the measurement
    // says 6.0.
    return outline.boundingRect().center().x() * advance / pathAdvance;
}

void paintText(QPainter& painter, const BadgeContent& content, QPointF origin) {
    const platform::qt::QtTextMeasurement& measurement = *content.measurement;
    const DockBadgeLayout& layout = content.layout;
    double shift = 0;
    double lineWidth = content.size.width();
    if (layout.renderer == DockBadgeLayout::Renderer::small) {
        shift = layout.rendererOffset;
    } else if (layout.renderer == DockBadgeLayout::Renderer::centredDigit) {
        // `content.size` holds the badge's height here, so the line's real width is measured. In a
        // badge 24.5 points high, a glyph whose middle lies at 3.5 moves right by 12.25 - 3.5 =
        // 8.75.
        lineWidth = measurement.width(content.font, content.text);
        shift = layout.height * 0.5 - glyphMidX(measurement, content.font, content.text);
    }
    // The extra point gives slack, so that a line that just fits is not broken over a tiny
    // rounding difference.
    const ui::WrappedText line =
        ui::wrapText(measurement, content.font, content.text, std::max(lineWidth, content.size.width()) + 1, 1);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
    // Left alignment matters: the shift already holds the whole correction, and centring the line
    // in this rectangle would move it a second time.
    ui::drawTextLines(painter, line, measurement.qtFont(content.font),
                      QRectF(origin.x() + shift, origin.y(), lineWidth, content.size.height()), Qt::AlignLeft);
}

} // namespace

// The result may point at `system`, which must therefore outlive it.
BadgeFont roundedBadgeFont(const platform::qt::QtTextMeasurement& system, double size, const QStringList& families) {
    const platform::SystemFont font{size, platform::FontWeight::regular};
    if (const platform::qt::QtTextMeasurement* rounded = roundedFamilyIn(families)) {
        return {rounded, font};
    }
    static std::set<double> reportedSizes;
    // `insert` yields true just for a size not seen before. The set is never cleared, so a later
    // call with other families stays quiet about that size as well.
    if (reportedSizes.insert(size).second) {
        Loggers::dock.error("Could not create the rounded badge font at %{public}f points", size);
    }
    return {&system, font};
}

BadgeFont roundedBadgeFont(const platform::qt::QtTextMeasurement& system, double size) {
    return roundedBadgeFont(system, size, installedFamilies());
}

QRectF dockBadgeFrame(const platform::qt::QtTextMeasurement& measurement, QPointF centre, std::string_view label,
                      double iconSize, double displayScale) {
    return frameOf(measuredContent(measurement, label, iconSize, displayScale), centre);
}

void paintDockBadge(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                    std::string_view label, double iconSize, double displayScale) {
    const BadgeContent content = measuredContent(measurement, label, iconSize, displayScale);
    const QRectF frame = frameOf(content, centre);
    // Also covers the clip set for the text below, which would otherwise cut whatever the caller
    // paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    // The shadow goes first, because its fill and rings also cover the inside of the shape.
    paintShadow(painter, capsule);
    // The end colours hold outside the two stops, so the change from the darker top right to the
    // lighter bottom left happens within the middle 16 percent of the diagonal.
    QLinearGradient gradient(frame.topRight(), frame.bottomLeft());
    gradient.setColorAt(0.42, QColor::fromRgbF(0.93f, 0.24f, 0.19f, 0.96f));
    gradient.setColorAt(0.58, QColor::fromRgbF(0.97f, 0.28f, 0.23f, 0.96f));
    painter.fillPath(capsule, gradient);
    const Point origin = content.layout.contentOrigin(Rect({frame.x(), frame.y()}, {frame.width(), frame.height()}),
                                                      {content.size.width(), content.size.height()});
    if (content.layout.content == DockBadgeLayout::Content::dot) {
        QPainterPath dot;
        dot.addEllipse(QRectF(origin.x, origin.y, content.size.width(), content.size.height()));
        painter.fillPath(dot, Qt::white);
    } else {
        painter.setClipPath(capsule);
        paintText(painter, content, {origin.x, origin.y});
    }
    painter.restore();
}

QString notificationBadgeAccessibilityName(std::string_view label) {
    // The size and scale passed here have no effect: `make` chooses the content kind from the
    // label alone. Asking it keeps the spoken name in step with what is painted as a dot.
    if (DockBadgeLayout::make(label, DockBadgeLayout::kSmallIconSize, 1).content == DockBadgeLayout::Content::dot) {
        return QString::fromStdString(localizedString("Notification badge"));
    }
    return QString::fromStdString(localizedString("Notification badge, %@", {label}));
}

QString handoffDeviceSymbol(HandoffSourceDevice device) {
    switch (device) {
    case HandoffSourceDevice::iPhone:
        return QStringLiteral("iphone");
    case HandoffSourceDevice::iPad:
        return QStringLiteral("ipad");
    case HandoffSourceDevice::appleWatch:
        return QStringLiteral("applewatch");
    case HandoffSourceDevice::mac:
        return QStringLiteral("macbook");
    // Leaves the switch instead of returning, so a value without a case of its own also gets the
    // question mark.
    case HandoffSourceDevice::unknown:
        break;
    }
    return QStringLiteral("questionmark");
}

void paintHandoffDeviceBadge(QPainter& painter, const ui::SymbolCatalog& symbols, QPointF centre,
                             HandoffSourceDevice device, double iconSize) {
    // The lower limit takes over for icons below about 31.6 points; a 64-point icon gets a disc of
    // 24.32.
    const double side = std::max(12.0, 0.38 * iconSize);
    const QRectF disc(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(disc);
    paintShadow(painter, circle);
    painter.fillPath(circle, Qt::white);
    QPen outline(QColor::fromRgbF(0, 0, 0, 0.16f), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    // Half of the 0.5-point line falls inside the circle, so it has to follow the white fill,
    // which would cover that half.
    painter.strokePath(circle, outline);
    ui::SymbolConfiguration configuration;
    configuration.pointSize = 0.55 * side;
    configuration.weight = platform::FontWeight::medium;
    configuration.primary = Qt::black;
    // A square of 0.55 of the side has a diagonal of about 0.78 of it, so the symbol's frame lies
    // wholly within the disc.
    const double glyph = 0.55 * side;
    symbols.draw(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                 handoffDeviceSymbol(device), configuration);
    painter.restore();
}

} // namespace zelmar
