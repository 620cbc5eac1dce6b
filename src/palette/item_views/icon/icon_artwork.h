#pragma once

// IconArtwork keeps each icon image as the view toolkit draws it: premultiplied, darkened once for
// pressed cells, and in the pixel sizes it is drawn at, so that no frame scales a large image.
//
// - An icon's base sizes are every bitmap the icon cache prepared for it (the sizes its icon file
//   has and the one asked for), halvings of the largest down to 16 pixels, and one of exactly the
//   unmagnified icon's pixels when given (the size most icons are drawn at).
// - `bitmap` answers the bitmap to draw for a square `devicePixels` across: a base size within
//   half a pixel (drawn one to one); else, between 16 pixels and the largest base size, a size
//   quantized down to a step of a sixteenth of its power of two (8 pixels from 128 to 255), made
//   once from the smallest of the icon's own sizes at least as large and drawn enlarged by at most
//   that step;
//   else the smallest base size at least as large, or the largest.
// - An icon keeps at most `kKeptSizes` quantized sizes, the most recently drawn; `retainOnly`
//   forgets every icon not drawn since its last call, and every quantized size when that frame
//   drew none (the palette is at rest: only base sizes are drawn then).
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "foundation/image/image.h"

namespace zelmar {

class IconArtwork {
public:
    static constexpr std::size_t kKeptSizes = 4;

    // The pixels a square of `devicePixels` is drawn from (before any darkening).
    static int quantizedPixels(double devicePixels);

    // The bitmap to draw `image` from in a square `devicePixels` across, darkened to 0.6 when
    // asked; `iconPixels`: the unmagnified icon's pixels. Null when the image has nothing to draw.
    const QImage* bitmap(const Image& image, bool darkened, std::optional<int> iconPixels, double devicePixels);
    // The base sizes of `image` (darkened when asked), with one of exactly `pixels` when given.
    const std::vector<QImage>& representations(const Image& image, bool darkened, std::optional<int> pixels = {});
    // Forgets every image not drawn since the last call.
    void retainOnly();
    std::size_t count() const { return entries_.size(); }
    // The quantized sizes kept for `image`, and how many were made since this cache was.
    std::size_t quantizedCount(const Image& image) const;
    std::size_t quantizedRenderCount() const { return quantizedRenders_; }

private:
    struct Quantized {
        int pixels = 0;
        bool darkened = false;
        QImage image;
        std::uint64_t lastDrawn = 0;
    };
    struct Entry {
        Image image;
        // The image's own sizes; with the unmagnified size; darkened.
        std::vector<QImage> own;
        std::vector<QImage> plain;
        std::vector<QImage> darkened;
        std::vector<Quantized> quantized;
        int exactPixels = 0;
        bool used = true;
    };

    Entry& entry(const Image& image, std::optional<int> pixels);
    const std::vector<QImage>& baseSizes(Entry& entry, bool darkened);
    const QImage& quantizedBitmap(Entry& entry, bool darkened, int pixels);

    std::unordered_map<const void*, Entry> entries_;
    std::uint64_t draws_ = 0;
    bool drewQuantized_ = false;
    std::size_t quantizedRenders_ = 0;
};

} // namespace zelmar
