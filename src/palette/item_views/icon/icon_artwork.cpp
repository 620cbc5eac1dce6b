/*
 * Keeps for each icon the bitmaps it can be drawn from and picks one for a width in device pixels.
 * `entry` finds or builds the icon's own sizes plus one scaled to the current exact size,
 * `baseSizes` gives them plain or darkened, and `bitmap` searches these before `quantizedBitmap`
 * makes or reuses a copy at a stepped width. `retainOnly` ends a round of drawing and drops the
 * icons not asked for since its last call. Results point into the cache, so they should be used
 * before the next call that may change it.
 */
#include "palette/item_views/icon/icon_artwork.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/qt/qt_image.h"
#include "ui/drawing/image_drawing.h"

namespace zelmar {
namespace {

constexpr int kSmallestRepresentation = 16;

QImage drawable(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 1, a painter opened on the copy counts in pixels, as the width comparisons
    // here do.
    image.setDevicePixelRatio(1);
    return image;
}

// Every bitmap the image has, and halvings of the largest down to the smallest size drawn.
std::vector<QImage> baseSizesOf(const Image& image) {
    std::vector<QImage> sizes;
    const QImage largest = platform::qt::toQImage(image);
    // An empty icon (one still loading) has nothing to draw at any size.
    if (largest.isNull()) {
        return sizes;
    }
    for (const ImageRepresentation& representation : image.representations()) {
        // Bitmaps as wide as the largest are left out, since the largest itself is added below.
        // These come first in the list, so a search by width prefers them to a halving of the same
        // width.
        if (representation.isBitmap() && representation.pixelsWide() < largest.width()) {
            sizes.push_back(drawable(platform::qt::toQImage(Image(image.size(), {representation}))));
        }
    }
    QImage half = drawable(largest);
    sizes.push_back(half);
    // A 128-pixel square adds 64, 32 and 16; a 100-pixel square adds 50 and 25 and stops, as 12 is
    // too small.
    while (half.width() / 2 >= kSmallestRepresentation && half.height() / 2 >= kSmallestRepresentation) {
        half = half.scaled(half.width() / 2, half.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sizes.push_back(half);
    }
    return sizes;
}

QImage darkenedCopy(QImage image) {
    QPainter painter(&image);
    // Multiplying by white 0.6 keeps the shape and scales the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // Source-atop leaves the alpha alone: an opaque channel of 200 becomes 120.
    painter.fillRect(image.rect(), QColor::fromRgbF(0, 0, 0, 0.4f));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

QImage scaledTo(const QImage& source, int pixels) {
    // Keeps the proportions in whole pixels: 512 × 256 at 48 wide becomes 48 × 24. The limits of 1
    // prevent a division by zero and an empty result for very flat images.
    const int height = std::max(1, source.height() * pixels / std::max(1, source.width()));
    return source.scaled(pixels, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int widest(const std::vector<QImage>& sizes) {
    int pixels = 0;
    for (const QImage& image : sizes) {
        pixels = std::max(pixels, image.width());
    }
    return pixels;
}

} // namespace

int IconArtwork::quantizedPixels(double devicePixels) {
    // The negated comparison also catches NaN; 0 tells the caller there is no usable step.
    if (!(devicePixels >= 1) || !std::isfinite(devicePixels)) {
        return 0;
    }
    const int whole = static_cast<int>(std::min(std::floor(devicePixels), 65536.0));
    int power = 1;
    while (power <= whole / 2) {
        power *= 2;
    }
    // The step is a sixteenth of the largest power of two not above the width. 103 has power 64
    // and step 4 and gives 100; 300 has step 16 and gives 288; widths below 32 stay as they are.
    // Nearby widths thus share one bitmap.
    const int step = std::max(1, power / 16);
    return whole / step * step;
}

IconArtwork::Entry& IconArtwork::entry(const Image& image, std::optional<int> pixels) {
    const void* key = image.identity();
    auto found = entries_.find(key);
    // A matching key is not enough: if the entry holds another image, it is replaced together with
    // its scaled copies.
    if (found == entries_.end() || !found->second.image.isSameImage(image)) {
        std::vector<QImage> own = baseSizesOf(image);
        Entry made{image, own, own, {}, {}, 0, true};
        found = entries_.insert_or_assign(key, std::move(made)).first;
    }
    Entry& entry = found->second;
    entry.used = true;
    // Only the current unmagnified size is added, so what is drawn depends on the image and that
    // size alone, never on sizes drawn before.
    if (pixels && *pixels != entry.exactPixels && !entry.own.empty()) {
        entry.exactPixels = *pixels;
        entry.plain = entry.own;
        // Has to be cleared here, because `baseSizes` compares just the counts. Swapping one exact
        // size for another can leave the count unchanged, and the old darkened bitmaps would be
        // served.
        entry.darkened.clear();
        if (*pixels >= kSmallestRepresentation &&
            std::none_of(entry.own.begin(), entry.own.end(),
                         [&](const QImage& size) { return size.width() == *pixels; })) {
            const QImage& largest =
                *std::max_element(entry.own.begin(), entry.own.end(),
                                  [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
            entry.plain.push_back(scaledTo(largest, *pixels));
        }
    }
    return entry;
}

const std::vector<QImage>& IconArtwork::baseSizes(Entry& entry, bool darkened) {
    if (!darkened) {
        return entry.plain;
    }
    // Darkened copies are made when first asked for, in the same order as the plain ones.
    if (entry.darkened.size() != entry.plain.size()) {
        entry.darkened.clear();
        for (const QImage& image : entry.plain) {
            entry.darkened.push_back(darkenedCopy(image));
        }
    }
    return entry.darkened;
}

const std::vector<QImage>& IconArtwork::representations(const Image& image, bool darkened, std::optional<int> pixels) {
    return baseSizes(entry(image, pixels), darkened);
}

const QImage* IconArtwork::bitmap(const Image& image, bool darkened, std::optional<int> iconPixels,
                                  double devicePixels) {
    Entry& found = entry(image, iconPixels);
    const std::vector<QImage>& sizes = baseSizes(found, darkened);
    if (sizes.empty()) {
        return nullptr;
    }
    for (const QImage& size : sizes) {
        // Half a pixel of tolerance lets a width of 64.3 use the 64-pixel bitmap.
        if (std::abs(size.width() - devicePixels) <= 0.5) {
            return &size;
        }
    }
    const int pixels = quantizedPixels(devicePixels);
    // Takes in the 0 for unusable widths, widths too small to be worth a copy, and widths at or
    // beyond the widest bitmap, where a stored enlargement would add no detail.
    if (pixels < kSmallestRepresentation || pixels >= widest(sizes)) {
        return ui::bestRepresentation(sizes, devicePixels);
    }
    for (const QImage& size : sizes) {
        // The stepped width may itself be a base size: 66 steps down to 64, so a 64-pixel bitmap
        // serves without a copy.
        if (size.width() == pixels) {
            return &size;
        }
    }
    return &quantizedBitmap(found, darkened, pixels);
}

const QImage& IconArtwork::quantizedBitmap(Entry& entry, bool darkened, int pixels) {
    // Set on reuse as well as on a new render, so `retainOnly` keeps the copies while stepped
    // widths are still being drawn.
    drewQuantized_ = true;
    std::vector<Quantized>& kept = entry.quantized;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Quantized& quantized) {
        return quantized.pixels == pixels && quantized.darkened == darkened;
    });
    if (found != kept.end()) {
        // `draws_` acts as a clock: the copy with the lowest stamp was drawn longest ago and is
        // the first to go.
        found->lastDrawn = ++draws_;
        return found->image;
    }
    // From the smallest own size at least as large, else the largest.
    QImage image = scaledTo(*ui::bestRepresentation(entry.own, pixels), pixels);
    if (darkened) {
        image = darkenedCopy(std::move(image));
    }
    ++quantizedRenders_;
    // Plain and darkened copies share this limit. Removing one before adding keeps the list within
    // it.
    if (kept.size() >= kKeptSizes) {
        kept.erase(std::min_element(kept.begin(), kept.end(),
                                    [](const Quantized& a, const Quantized& b) { return a.lastDrawn < b.lastDrawn; }));
    }
    kept.push_back(Quantized{pixels, darkened, std::move(image), ++draws_});
    return kept.back().image;
}

void IconArtwork::retainOnly() {
    // Unused entries go before the marks are reset; in the other order every icon would be
    // dropped.
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [key, entry] : entries_) {
        entry.used = false;
        // The flag is shared by all icons: one stepped draw in the round keeps the copies of every
        // remaining entry.
        if (!drewQuantized_) {
            entry.quantized.clear();
        }
    }
    drewQuantized_ = false;
}

std::size_t IconArtwork::quantizedCount(const Image& image) const {
    // Looks up without `entry`, so counting neither creates an entry nor marks one as used.
    const auto found = entries_.find(image.identity());
    return found == entries_.end() ? 0 : found->second.quantized.size();
}

} // namespace zelmar
