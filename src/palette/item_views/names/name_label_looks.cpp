#include "palette/item_views/names/name_label_looks.h"

#include "palette/root_view/contrast/automatic_name_contrast.h"
#include "palette/root_view/contrast/backdrop_luminance.h"

namespace zelmar {
namespace {

// Strictly inside: on an edge shared by two displays the sampler may pick the other one.
bool liesWithin(const Rect& display, const Rect& label) {
    // Standardized once: every label asks on every paint.
    const Rect on = display.standardized();
    const Rect at = label.standardized();
    const double x = at.origin.x + at.size.width / 2;
    const double y = at.origin.y + at.size.height / 2;
    return x > on.origin.x && x < on.origin.x + on.size.width && y > on.origin.y && y < on.origin.y + on.size.height;
}

} // namespace

void NameLabelLooks::releaseRowSums() {
    if (sample_ && sample_->luminance) {
        sample_->luminance->releaseRows();
    }
}

void NameLabelLooks::beginPaint(WallpaperSampler* wallpaper, const std::optional<Rect>& screenFrame) {
    sample_.reset();
    if (screenFrame && contrastRenderingAvailable(wallpaper)) {
        sample_ = wallpaper->sample(*screenFrame);
    }
}

NameLabelLooks::Entry& NameLabelLooks::entry(std::size_t label) {
    if (label >= entries_.size()) {
        entries_.resize(label + 1);
    }
    return entries_[label];
}

const std::string& NameLabelLooks::title(std::size_t label, const PalettePresentationItem& item) {
    Entry& kept = entry(label);
    if (!kept.item || !(*kept.item == item)) {
        kept.item = item;
        kept.title = item.displayTitle();
    }
    return kept.title;
}

const NameLabelLook& NameLabelLooks::look(std::size_t label, const PalettePresentationItemNameView& view,
                                          const PaletteMetrics& metrics, const std::optional<Rect>& screenFrame,
                                          WallpaperSampler* wallpaper) {
    Entry& kept = entry(label);
    const bool contrast = view.usesAutomaticContrast && contrastRenderingAvailable(wallpaper);
    const bool placed = contrast && screenFrame;
    // A label that has not moved over the same sample lies on it as it did, over the same pixels.
    const bool unmoved = placed && sample_ && kept.key && kept.key->placed && kept.key->seenAt == screenFrame &&
                         kept.key->backdrop.image == sample_->image && kept.key->backdrop.frame == sample_->screenFrame;
    // A label that reads the sampler is kept only over the paint's sample.
    const WallpaperSample* shared = unmoved ? &*sample_ : placed ? sharedSample(*screenFrame) : nullptr;
    const bool keeps = !placed || shared;
    std::optional<WallpaperLuminanceMemo::PixelRect> area;
    if (shared) {
        area = unmoved ? kept.key->backdrop.area : backdropPixelArea(*shared, *screenFrame);
    }
    const int lineCount = metrics.lineCountForName(view.title);
    // Compared in place: a key is made only for a new look.
    const bool sameView = keeps && kept.key && kept.key->view == view && kept.key->lineCount == lineCount &&
                          kept.key->contrast == contrast && kept.key->placed == placed;
    if (sameView && kept.key->backdrop.isOver(shared, area)) {
        kept.key->seenAt = screenFrame;
        return kept.look;
    }
    ++looks_;
    if (sameView && shared && kept.key->backdrop.image == shared->image &&
        kept.key->backdrop.frame == shared->screenFrame) {
        // Over other pixels of the same sample only the fill can differ: labels moving under the
        // pointer get here on every frame, and the rest of their look and key stays as it is.
        kept.look.color = view.contrastFillOver(*shared, area);
        kept.key->backdrop.area = area;
        kept.key->seenAt = screenFrame;
        return kept.look;
    }
    // Averaged over the very pixels the key holds.
    kept.look = shared ? view.lookOver(metrics, *shared, area) : view.look(metrics, screenFrame, wallpaper);
    kept.key.reset();
    if (keeps) {
        kept.key = Key{view,
                       lineCount,
                       contrast,
                       placed,
                       shared ? Backdrop{shared->image, shared->screenFrame, area} : Backdrop{},
                       screenFrame};
    }
    return kept.look;
}

const WallpaperSample* NameLabelLooks::sharedSample(const Rect& screenFrame) const {
    return sample_ && liesWithin(sample_->screenFrame, screenFrame) ? &*sample_ : nullptr;
}

bool NameLabelLooks::asksTheSampler(bool usesAutomaticContrast, const std::optional<Rect>& screenFrame,
                                    const WallpaperSampler* wallpaper) const {
    return usesAutomaticContrast && contrastRenderingAvailable(wallpaper) && screenFrame && !sharedSample(*screenFrame);
}

void NameLabelLooks::keepLabels(std::size_t count) {
    if (entries_.size() > count) {
        entries_.resize(count);
    }
}

} // namespace zelmar
