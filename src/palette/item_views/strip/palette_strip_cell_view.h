#pragma once

// How one cell of a palette strip draws, magnified about its anchor, and where two paints of the same cells differ:
// what lets the strip repaint only the cells that moved or changed.

#include <QRectF>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <vector>

#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/item_views/icon/palette_item_icon_view.h"

namespace zelmar {

// A cell's magnification: its icon scaled about the cell's anchor.
QTransform cellScaling(const IconLayerRecord& record);

// What a cell draws beyond its icon's square.
enum CellExtras : std::uint8_t { kDot = 1, kBadges = 2, kAnyExtras = kDot | kBadges };

CellExtras extrasOf(const PaletteItemIconView& view);

// Where an icon record draws, scaled about its anchor, with a little for smoothing: its square, a
// divider's line and the `extras` it draws; with badges, all within one icon side of its centre.
QRectF iconFootprint(const IconLayerRecord& record, std::uint8_t extras);

// Adds to `region` where `before` and `now` differ, each record by its `footprint`, moved by
// `offset`; false when the lists cannot be compared record by record or a footprint is not finite.
template <typename Record, typename Footprint>
bool addChanged(QRect& region, const std::vector<Record>& before, const std::vector<Record>& now, Footprint footprint,
                QPointF offset) {
    if (before.size() != now.size()) {
        return false;
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i] == now[i]) {
            continue;
        }
        const QRectF changed = footprint(before[i]).united(footprint(now[i]));
        if (!changed.isValid() || !std::isfinite(changed.width()) || !std::isfinite(changed.height())) {
            return false;
        }
        region |= changed.translated(offset).toAlignedRect();
    }
    return true;
}

} // namespace zelmar
