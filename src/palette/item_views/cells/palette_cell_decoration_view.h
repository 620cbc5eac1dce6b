#pragma once

// The small views of a palette cell, drawn in the cell layer of the strip and into drag images:
//
// - Divider: a line 1 point thick across the palette (vertical on the top and bottom edges,
//   horizontal on the side edges), grey 198/255 with plus-darker in the light scheme and 65/255
//   with plus-lighter in the dark one, so it reads on any material; centred in an icon square.
//   Plus-darker is drawn as black at the grey's shortfall from white, which darkens a white
//   backdrop exactly as plus-darker does and others nearly so, without reading back the device.
// - Application position badge: a disc of 0.34 icon sizes (8 … 26 points) with the position's
//   magnitude, white on black for positions from the start, black on white for positions from the
//   end, under a soft shadow.
// - Removal button: "xmark.circle.fill", a white cross on a dark grey disc, under a shadow.
// - Spacer outline (edit mode): the dashed rounded outline of the palette outlines with the
//   spacer's short name, at 0.75 opacity, clipped to its frame.
// - Minimized-window thumbnail: the window's picture fitted to the frame, and its application's
//   icon at 0.36 icon sizes in the bottom-right corner (also under a right-to-left interface).
// Main thread only.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include "model/items/palette_spacer_kind.h"
#include "model/placement/palette_enumerations.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/drawing/blending.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

class QPainter;

namespace zelmar {

struct PaletteDividerBlendStyle {
    double sourceLuminance = 0;
    ui::BlendMode blendMode = ui::BlendMode::normal;

    bool operator==(const PaletteDividerBlendStyle&) const = default;
};

PaletteDividerBlendStyle dividerBlendStyle(ui::ColorScheme scheme);
void paintDivider(QPainter& painter, QPointF centre, double lineLength, PaletteEdge edge, ui::ColorScheme scheme);

// The badge's diameter for an icon of `iconSize` points.
double positionBadgeDiameter(double iconSize);
void paintPositionBadge(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                        std::int64_t position, double iconSize);

void paintRemovalButton(QPainter& painter, const ui::SymbolCatalog& symbols, const QRectF& rect);

void paintSpacerOutline(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const QRectF& rect,
                        PaletteSpacerKind kind, double iconSize, const QColor& color, double displayScale);

void paintMinimizedWindowThumbnail(QPainter& painter, const QRectF& rect, const QImage& thumbnail,
                                   const QImage& applicationIcon, double iconSize, bool showsApplicationBadge);

} // namespace zelmar
