#pragma once

// Item name text: the typography of palette item names and its two looks.
//
// - PaletteItemNameGlyphView: the bare name in the system font (pinned family) of its size and
//   weight, wrapped to the width it is given, at most `lineLimit` lines, centred, cut in the middle
//   with an ellipsis beyond the last line. It always takes the height its lines need.
// - PaletteItemNameTextView: plain (the resolved colour) in the `automatic`, `dark`, `light` and
//   `custom` modes; stencil in `stencilLight` (white ringed by black) and `stencilDark` (black ringed
//   by white): eight copies in the outline colour moved one device pixel each way, the fill copy
//   on top, and a soft glow of the outline colour at half opacity (radius 1 point, no offset).
// - `nameLabelColor`: the system label colour of the dark appearance (a light colour) or of the
//   light one, as a fixed colour.
// Main thread only (text measurement).

#include <array>
#include <string>

#include <QColor>
#include <QRectF>

#include "model/palettes/palette_appearance.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/text/text_layout.h"

class QPainter;

namespace zelmar {

QColor nameLabelColor(bool lightText);
// The name colour of an appearance over a backdrop of the given shade (the automatic mode follows
// the shade).
QColor nameColorForShade(const PaletteAppearance& appearance, NameTextShade shade);
// The colour of a mode's stencil fill and ring.
QColor stencilFillColor(NameTextColorMode mode);
QColor stencilOutlineColor(NameTextColorMode mode);

struct NameTextStencilOutlineOffset {
    int horizontalPixels = 0;
    int verticalPixels = 0;

    bool operator==(const NameTextStencilOutlineOffset&) const = default;
};

inline constexpr std::array<NameTextStencilOutlineOffset, 8> kStencilOutlineOffsets = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

struct PaletteItemNameGlyphView {
    std::u16string text;
    double size = 12;
    NameTextWeight weight = NameTextWeight::regular;
    int lineLimit = 1;

    ui::WrappedText layout(const platform::qt::QtTextMeasurement& measurement, double width) const;
    // Draws the lines from the top of `rect`, each centred.
    void paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const QRectF& rect,
               const QColor& color) const;
};

struct PaletteItemNameTextView {
    double pixelLength = 1;
    PaletteItemNameGlyphView glyphs;
    NameTextColorMode colorMode = NameTextColorMode::automatic;
    QColor resolvedColor;

    bool isStencil() const {
        return colorMode == NameTextColorMode::stencilLight || colorMode == NameTextColorMode::stencilDark;
    }
    void paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const QRectF& rect) const;
};

} // namespace zelmar
