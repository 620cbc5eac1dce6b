#pragma once

// NameLabelLooks: the look of each of a strip's name labels, kept between paints, and its title.
// - A label's title is made again only when its item changes.
// - A label's look is computed again only when what decides it changes: the name view and its line
//   count, whether it takes its colour by contrast, and for one that does, whether it lies on screen
//   and the pixels of the wallpaper sample behind it (the sample's image and frame, and the pixels
//   the label covers). A label that moves within the same sampled pixels keeps its look; one
//   that moves onto other pixels of the same sample has only its fill measured again; one
//   without a contrast fill keeps it wherever it goes. The sample is asked for once per paint
//   (`beginPaint`), behind one of the labels: every label whose centre lies on that sample's
//   display reads the same sample, so it is compared instead of asked for again. A label elsewhere
//   asks as it always did and keeps nothing.
//   The sampler's reads are thereby made in every paint with a contrast fill, whichever labels
//   are drawn, so a new sample still draws the names again.
// Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"
#include "palette/item_views/names/palette_presentation_item_name_view.h"

namespace zelmar {

class NameLabelLooks {
public:
    // Before the labels of a paint: `screenFrame`, any of its labels on screen, when a label of it
    // takes its colour by contrast.
    void beginPaint(WallpaperSampler* wallpaper, const std::optional<Rect>& screenFrame);
    // The item's display title, for label `label`.
    const std::string& title(std::size_t label, const PalettePresentationItem& item);
    const NameLabelLook& look(std::size_t label, const PalettePresentationItemNameView& view,
                              const PaletteMetrics& metrics, const std::optional<Rect>& screenFrame,
                              WallpaperSampler* wallpaper);
    // Whether the label's look asks the sampler for itself, beside the paint's sample: a label left
    // undrawn needs its look made only then, for what it reads.
    // `usesAutomaticContrast`: the label view's.
    bool asksTheSampler(bool usesAutomaticContrast, const std::optional<Rect>& screenFrame,
                        const WallpaperSampler* wallpaper) const;
    // The strip now has `count` labels: what lay beyond goes.
    void keepLabels(std::size_t count);
    // The row sums the last paint's sample keeps to measure moving labels go (labels at rest).
    void releaseRowSums();
    // Looks computed since this was made (a kept one is not).
    std::size_t lookCount() const { return looks_; }

private:
    // What a contrast fill is taken from.
    struct Backdrop {
        std::shared_ptr<const Image> image;
        Rect frame;
        std::optional<WallpaperLuminanceMemo::PixelRect> area;

        // Whether this is `area` of `sample` (or nothing, for none).
        bool isOver(const WallpaperSample* sample, const std::optional<WallpaperLuminanceMemo::PixelRect>& over) const {
            return sample ? image == sample->image && frame == sample->screenFrame && area == over
                          : !image && !area && frame == Rect();
        }
    };
    struct Key {
        PalettePresentationItemNameView view;
        int lineCount = 1;
        bool contrast = false;
        // Only for a contrast fill: whether the label lies on screen, and what lies behind it there.
        bool placed = false;
        Backdrop backdrop;
        // Not what decides the look: where the label lay when it was last found, so that a label
        // that has not moved need not find its pixels again.
        std::optional<Rect> seenAt;
    };
    struct Entry {
        std::optional<PalettePresentationItem> item;
        std::string title;
        std::optional<Key> key;
        NameLabelLook look;
    };

    Entry& entry(std::size_t label);
    // The paint's sample, when the label's centre lies on its display.
    const WallpaperSample* sharedSample(const Rect& screenFrame) const;

    std::optional<WallpaperSample> sample_;
    std::vector<Entry> entries_;
    std::size_t looks_ = 0;
};

} // namespace zelmar
