/*
 * Paints the visible name labels of a strip and reports whether all of them were drawn. A paint
 * first tells the look store which wallpaper and label count it works with, then walks the records
 * in order. Each visible record yields a screen frame, a check against the repainted region, a
 * look and, if reached, an image drawn around the label's centre. Looks and images outlive a
 * single paint, while the colours found here last for one.
 */
#include "palette/item_views/names/palette_strip_names_view.h"

#include "platform/qt/qt_color.h"

#include <algorithm>
#include <array>
#include <optional>

#include "palette/item_views/names/palette_item_name_text_view.h"
#include "palette/root_view/contrast/automatic_name_contrast.h"
#include "ui/drawing/paint_reach.h"

namespace zelmar {

QColor nameColor(const NameColorChoice& choice, const PaletteAppearance& appearance) {
    return choice.usesCustomColor() ? platform::qt::toQColor(appearance.resolvedNameTextCustomColor())
                                    : nameLabelColor(choice.lightText);
}

// The margin is half the label's height but at least 4: a label 20 high grows by 10 on every side,
// one 6 high by 4.
QRectF PaletteStripNamesView::footprint(const NameLayerRecord& record) {
    const Rect& frame = record.labelFrame;
    const double grow = std::max(4.0, frame.height() / 2);
    return QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()).adjusted(-grow, -grow, grow, grow);
}

// Label frames run y down from the content origin while the screen runs y up, so the label's
// bottom edge becomes the minimum y. With the origin at y 900, a label from 50 to 64 starts at 836
// on screen.
std::optional<Rect> PaletteStripNamesView::inScreen(const NameLayerRecord& record, const std::optional<Point>& origin) {
    if (!origin) {
        return std::nullopt;
    }
    const Rect& frame = record.labelFrame;
    return Rect(frame.minX() + origin->x, origin->y - frame.maxY(), frame.width(), frame.height());
}

bool PaletteStripNamesView::paint(QPainter& painter, const ui::PaintReach& reach,
                                  const std::vector<NameLayerRecord>& records, const Inputs& inputs) {
    const PaletteAppearance& appearance = inputs.appearance;
    const bool contrast =
        appearance.nameTextColorMode == NameTextColorMode::automatic && contrastRenderingAvailable(inputs.wallpaper);
    const auto shown =
        std::find_if(records.begin(), records.end(), [](const NameLayerRecord& record) { return !record.isHidden; });
    looks_.beginPaint(inputs.wallpaper, contrast && shown != records.end()
                                            ? inScreen(*shown, inputs.contentOriginInScreen)
                                            : std::nullopt);
    // Hidden records count too, because looks and titles are keyed by position in `records`;
    // hiding one label leaves the others' keys alone.
    looks_.keepLabels(records.size());
    // Labels take one of few colours: each found once a paint, not once a label.
    std::array<std::optional<QColor>, 3> colors;
    const auto colorOf = [&](const NameColorChoice& choice) -> const QColor& {
        // One slot is enough for the custom colour, since it depends on the appearance alone and
        // not on the record.
        std::optional<QColor>& color = colors[choice.usesCustomColor() ? 2 : choice.lightText ? 1 : 0];
        if (!color) {
            color = nameColor(choice, appearance);
        }
        return *color;
    };
    bool drewAll = true;
    for (std::size_t label = 0; label < records.size(); ++label) {
        const NameLayerRecord& record = records[label];
        if (record.isHidden) {
            continue;
        }
        const std::optional<Rect> screenFrame = inScreen(record, inputs.contentOriginInScreen);
        const bool reached = reach.reaches(painter, footprint(record));
        if (!reached) {
            drewAll = false;
            // Most labels of a frame lie outside what it repaints: their titles and views are made
            // only when their looks ask the sampler.
            if (!looks_.asksTheSampler(contrast, screenFrame, inputs.wallpaper)) {
                continue;
            }
        }
        PalettePresentationItemNameView name;
        // `label` is the place among the records, `record.index` the place among the items; the
        // latter must be valid for `inputs.items`.
        name.title = looks_.title(label, inputs.items[record.index]);
        name.size = inputs.metrics.nameTextSize;
        name.weight = appearance.nameTextWeight;
        name.colorMode = record.color.mode;
        name.color = colorOf(record.color);
        name.usesAutomaticContrast = contrast;
        name.pixelLength = inputs.pixelLength;
        const NameLabelLook& look = looks_.look(label, name, inputs.metrics, screenFrame, inputs.wallpaper);
        // The look has been requested by now, which is all an unreached label needs.
        if (!reached) {
            continue;
        }
        const Rect& frame = record.labelFrame;
        images_.draw(painter, inputs.measurement, look,
                     name.frame(inputs.metrics, QPointF(frame.midX(), frame.midY())));
    }
    return drewAll;
}

} // namespace zelmar
