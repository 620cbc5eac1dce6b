#pragma once

// The name labels of a palette strip: each label's look kept between paints (NameLabelLooks) and
// its image kept while it is drawn (NameLabelImages). A paint draws only the labels it reaches, yet
// makes every label's tracked reads, so that what a label left undrawn follows still repaints it.
// Main thread only.

#include "model/palettes/palette_appearance.h"
#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/item_views/names/name_label_looks.h"
#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <optional>
#include <vector>

namespace zelmar {

namespace ui {
class PaintReach;
}

// The colour of a name (and of what is drawn in name colours): the user's own or the label colour
// of the shade's text.
QColor nameColor(const NameColorChoice& choice, const PaletteAppearance& appearance);

class PaletteStripNamesView {
public:
    struct Inputs {
        const std::vector<PalettePresentationItem>& items;
        const PaletteMetrics& metrics;
        const PaletteAppearance& appearance;
        std::optional<Point> contentOriginInScreen;
        double pixelLength = 1;
        WallpaperSampler* wallpaper = nullptr;
        const platform::qt::QtTextMeasurement& measurement;
    };

    // Where a label draws: its frame and a margin for its shadow and smoothing.
    static QRectF footprint(const NameLayerRecord& record);

    // Draws the labels `reach` covers; false when it left some out.
    bool paint(QPainter& painter, const ui::PaintReach& reach, const std::vector<NameLayerRecord>& records,
               const Inputs& inputs);
    // After a paint of every label: the images of labels no longer drawn go.
    void retainOnly() { images_.retainOnly(); }
    // With the labels at rest: what measures labels moving over the wallpaper goes.
    void releaseRowSums() { looks_.releaseRowSums(); }

private:
    static std::optional<Rect> inScreen(const NameLayerRecord& record, const std::optional<Point>& origin);

    NameLabelImages images_;
    NameLabelLooks looks_;
};

} // namespace zelmar
