#pragma once

// PalettePresentationItemNameView: an item's name label. The title is the item's display title;
// it takes `PaletteMetrics::lineCountForName` lines in a frame as wide as the name label and as
// tall as those lines, centred when the name has one line and from the top when it has more.
// With automatic contrast (and something behind the palette to measure) the glyphs are filled black
// or white by what lies directly behind the label; otherwise the name is drawn as plain or
// stencilled text in its resolved colour. Main thread only.

#include <optional>
#include <string>

#include <QColor>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/palette_appearance.h"
#include "palette/item_views/names/name_label_images.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "platform/qt/qt_text_measurement.h"

class QPainter;

namespace zelmar {

struct PalettePresentationItemNameView {
    std::string title;
    double size = 12;
    NameTextWeight weight = NameTextWeight::regular;
    NameTextColorMode colorMode = NameTextColorMode::automatic;
    QColor color;
    bool usesAutomaticContrast = false;
    double pixelLength = 1;

    // The label's frame around `centre`, in the painter's coordinates.
    QRectF frame(const PaletteMetrics& metrics, QPointF centre) const;
    // What the label looks like; `screenFrame`: where it lies on screen, when known (for the
    // contrast fill).
    NameLabelLook look(const PaletteMetrics& metrics, const std::optional<Rect>& screenFrame,
                       WallpaperSampler* wallpaper) const;
    // Copied from `images` when given, else drawn directly.
    void paint(QPainter& painter, const PaletteMetrics& metrics, const platform::qt::QtTextMeasurement& measurement,
               QPointF centre, const std::optional<Rect>& screenFrame, WallpaperSampler* wallpaper,
               NameLabelImages* images = nullptr) const;
};

} // namespace zelmar
