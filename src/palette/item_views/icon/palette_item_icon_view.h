#pragma once

// PaletteItemIconView: the icon square of one palette cell: the item's artwork from the icon cache,
// dimmed or darkened as the item's state asks, its status badge (locked, unavailable), the Handoff
// device badge, the fixed-position badge, the notification badge copied from the Dock, and the
// running-application dot beside it. A divider cell draws its divider line instead; a spacer cell
// draws nothing. The square is drawn around a centre; the caller scales it.
//
// Badges sit on the icon: the position badge at the top left (top right on a left-edge palette),
// the notification badge at the top right, the status and Handoff badges at the bottom right; the
// dot lies just outside the icon towards the palette's edge, where the caller's geometry puts it.
// The artwork comes from the strip's IconArtwork, in the pixels it is drawn at. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>
#include <QPointF>
#include <QRectF>

#include "foundation/image/image.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "palette/item_views/icon/icon_artwork.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

class QPainter;

namespace zelmar {

struct PaletteItemIconView {
    // Borrowed: the cell outlives the view.
    const PalettePresentationItem* item = nullptr;
    // The side of the icon square, in points.
    double size = 0;
    double renderingSize = 0;
    double preparationSize = 0;
    double dividerLineLength = 0;
    bool isDarkened = false;
    bool usesFastIconRendering = false;
    bool showsRunningApplicationIndicator = false;
    PaletteEdge paletteEdge = PaletteEdge::bottom;
    std::optional<std::int64_t> applicationPositionBadge;
    std::optional<RunningApplicationIndicatorGeometry> runningApplicationIndicatorGeometryOverride;
    std::optional<std::string> notificationBadgeLabel;

    // The dot's diameter and offset from the icon's centre (y down).
    RunningApplicationIndicatorGeometry indicatorGeometry() const;
};

struct IconPaintResources {
    IconArtwork& artwork;
    // The device pixels across an unmagnified icon.
    std::optional<int> iconPixels;
    const ui::SymbolCatalog& symbols;
    const platform::qt::QtTextMeasurement& measurement;
    ui::ColorScheme colorScheme = ui::ColorScheme::light;
};

// The artwork stack (image and badges) in `square`: what a bouncing copy shows.
void paintIconArtwork(QPainter& painter, const PaletteItemIconView& view, const Image& icon, const QRectF& square,
                      IconPaintResources& resources);
// The whole view around `centre`: the artwork unless `hidesArtwork` (its copy bounces meanwhile),
// then the running dot.
void paintItemIconView(QPainter& painter, const PaletteItemIconView& view, const Image& icon, QPointF centre,
                       bool hidesArtwork, IconPaintResources& resources);

} // namespace zelmar
