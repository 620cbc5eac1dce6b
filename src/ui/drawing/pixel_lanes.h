#pragma once

// Byte arithmetic on premultiplied ARGB32 pixels, shared by the plate's composition and the rows
// that lay it onto a device: a pixel's four bytes at a time, and four pixels at a time in the
// compiler's vectors (whatever the machine's are).

#include <cstdint>
#include <cstring>

namespace zelmar::ui::pixels {

using FourPixels = std::uint8_t __attribute__((vector_size(16)));
using FourPixelWords = std::uint16_t __attribute__((vector_size(32)));
using FourPixelsWhole = std::uint32_t __attribute__((vector_size(16)));

inline FourPixels load(const std::uint32_t* pixels) {
    FourPixels loaded;
    std::memcpy(&loaded, pixels, sizeof loaded);
    return loaded;
}

// Every byte of `x` times `a` / 255, two bytes to a multiplication, rounded as Qt's raster engine
// rounds.
inline std::uint32_t byteMultiply(std::uint32_t x, std::uint32_t a) {
    std::uint32_t low = (x & 0xff00ff) * a;
    low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t high = ((x >> 8) & 0xff00ff) * a;
    high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return high | low;
}

// `byteMultiply` for each byte of four pixels, each by its own word of `by`.
inline FourPixels byteMultiply(FourPixels x, FourPixelWords by) {
    FourPixelWords product = __builtin_convertvector(x, FourPixelWords) * by;
    product = (product + (product >> 8) + 128) >> 8;
    return __builtin_convertvector(product, FourPixels);
}

// `source` over `target`, as Qt's raster engine lays a premultiplied image: each byte
// s + d × (255 − sa) / 255. A transparent source leaves the target, an opaque one replaces it.
inline void blendOver(std::uint32_t* target, const std::uint32_t* source, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const FourPixels from = load(source + x);
        FourPixelsWhole alpha;
        std::memcpy(&alpha, &from, sizeof alpha);
        alpha = 255 - (alpha >> 24);
        alpha |= alpha << 16;
        alpha |= alpha << 8;
        FourPixels spread;
        std::memcpy(&spread, &alpha, sizeof spread);
        const FourPixels result =
            from + byteMultiply(load(target + x), __builtin_convertvector(spread, FourPixelWords));
        std::memcpy(target + x, &result, sizeof result);
    }
    for (; x < count; ++x) {
        target[x] = source[x] + byteMultiply(target[x], 255 - (source[x] >> 24));
    }
}

} // namespace zelmar::ui::pixels
