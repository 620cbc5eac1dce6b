#pragma once

// Byte arithmetic on premultiplied ARGB32 pixels, for the plate's composition, the rows that
// write it into a device and the icons laid there: a pixel's four bytes at a time, four pixels at
// a time in the compiler's vectors (whatever the machine's are), and eight for the icon drawings,
// whose hot loops are built for AVX2 too.

#include <cstdint>
#include <cstring>

#include <immintrin.h>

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

// `byteMultiply` for each byte of four pixels, each pixel's by its own `by` (of 255, in each
// half of its word: a | a << 16), in eight 16-bit lanes, which every x86-64 has.
inline FourPixelsWhole byteMultiply(FourPixelsWhole x, FourPixelsWhole by) {
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    Lanes low = reinterpret_cast<Lanes>(x & 0xff00ff) * reinterpret_cast<Lanes>(by);
    Lanes high = reinterpret_cast<Lanes>((x >> 8) & 0xff00ff) * reinterpret_cast<Lanes>(by);
    low = (low + (low >> 8) + 128) >> 8;
    high = (high + (high >> 8) + 128) >> 8;
    return reinterpret_cast<FourPixelsWhole>(low) | reinterpret_cast<FourPixelsWhole>(high) << 8;
}

inline FourPixelsWhole loadWhole(const std::uint32_t* pixels) {
    FourPixelsWhole loaded;
    std::memcpy(&loaded, pixels, sizeof loaded);
    return loaded;
}

// Each of four weights (of 255) in both halves of its pixel's word, as `byteMultiply` takes them.
inline FourPixelsWhole spread(FourPixelsWhole weights) {
    return weights | weights << 16;
}

// Whether all `count` pixels are transparent. Thirty-two pixels at a time in lanes of eight, which
// a machine with 32-byte vectors takes whole and any other in halves.
inline bool isClearWithin(const std::uint32_t* pixels, int count) {
    // Read in place (pixels are only word-aligned): copied out, the compiler would go through the stack.
    using EightPixelsWhole = std::uint32_t __attribute__((vector_size(32), aligned(4)));
    const auto* eight = reinterpret_cast<const EightPixelsWhole*>(pixels);
    EightPixelsWhole wide = {};
    int x = 0;
    for (; x + 32 <= count; x += 32, eight += 4) {
        wide |= eight[0] | eight[1] | eight[2] | eight[3];
    }
    FourPixelsWhole any = {wide[0] | wide[4], wide[1] | wide[5], wide[2] | wide[6], wide[3] | wide[7]};
    for (; x + 4 <= count; x += 4) {
        any |= loadWhole(pixels + x);
    }
    std::uint32_t rest = any[0] | any[1] | any[2] | any[3];
    for (; x < count; ++x) {
        rest |= pixels[x];
    }
    return rest == 0;
}

// `isClearWithin`, told soon where pixels were drawn on: those mostly start where they do.
inline bool isClear(const std::uint32_t* pixels, int count) {
    constexpr int kFirst = 16;
    if (count <= kFirst) {
        return isClearWithin(pixels, count);
    }
    return isClearWithin(pixels, kFirst) && isClearWithin(pixels + kFirst, count - kFirst);
}

// Eight-pixel vectors pass only between inlined functions: the ABI GCC warns about for them where
// AVX is off is never crossed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Eight pixels, and their channels in 16-bit lanes: the widest vectors a machine with AVX2 has; on
// others the compiler splits them.
using EightPixels = std::uint32_t __attribute__((vector_size(32)));
using EightPixelLanes = std::uint16_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline EightPixels loadEight(const std::uint32_t* pixels) {
    EightPixels loaded;
    std::memcpy(&loaded, pixels, sizeof loaded);
    return loaded;
}

// Premultiplied RGBA8888 pixels (the bytes red, green, blue, alpha) as premultiplied ARGB32 (a word
// of alpha, red, green, blue, on this little-endian machine), and back: red and blue trade places.
[[gnu::always_inline]] inline EightPixels swapRedAndBlue(EightPixels pixels) {
    return (pixels & 0xff00ff00) | ((pixels >> 16) & 0xff) | ((pixels & 0xff) << 16);
}

inline std::uint32_t swapRedAndBlue(std::uint32_t pixel) {
    return (pixel & 0xff00ff00) | ((pixel >> 16) & 0xff) | ((pixel & 0xff) << 16);
}

// `count` pixels swapped in place, eight at a time.
[[gnu::always_inline]] inline void swapRedAndBlue(std::uint32_t* pixels, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const EightPixels swapped = swapRedAndBlue(loadEight(pixels + x));
        std::memcpy(pixels + x, &swapped, sizeof swapped);
    }
    for (; x < count; ++x) {
        pixels[x] = swapRedAndBlue(pixels[x]);
    }
}

// Whether eight samples are all opaque, or all clear: on any machine, their alphas looked at in
// halves of 64 bits.
struct PlainAlphas {
    using Halves = std::uint64_t __attribute__((vector_size(16)));
    static constexpr std::uint64_t kTwoAlphas = 0xff000000ff000000;

    static bool opaque(EightPixels samples) {
        const Halves all = reinterpret_cast<Halves>(__builtin_shufflevector(samples, samples, 0, 1, 2, 3) &
                                                    __builtin_shufflevector(samples, samples, 4, 5, 6, 7));
        return (all[0] & all[1] & kTwoAlphas) == kTwoAlphas;
    }
    static bool clear(EightPixels samples) {
        const Halves any = reinterpret_cast<Halves>(__builtin_shufflevector(samples, samples, 0, 1, 2, 3) |
                                                    __builtin_shufflevector(samples, samples, 4, 5, 6, 7));
        return (any[0] | any[1]) == 0;
    }
};

// The same with AVX2's one test of a whole vector each.
struct WideAlphas {
    [[gnu::target("avx2")]] static bool opaque(EightPixels samples) {
        return _mm256_testc_si256(reinterpret_cast<__m256i>(samples), _mm256_set1_epi32(int(0xff000000)));
    }
    [[gnu::target("avx2")]] static bool clear(EightPixels samples) {
        const auto all = reinterpret_cast<__m256i>(samples);
        return _mm256_testz_si256(all, all);
    }
};

// Eight samples laid source-over onto `target`: copied where all are opaque, left out where all
// are clear, else blended all eight at once (an opaque sample blends to itself, a clear one leaves
// its pixel as it is).
template <class Alphas = PlainAlphas>
[[gnu::always_inline]] inline void sourceOver(EightPixels samples, std::uint32_t* target) {
    if (Alphas::opaque(samples)) {
        std::memcpy(target, &samples, sizeof samples);
    } else if (!Alphas::clear(samples)) {
        using Lanes = EightPixelLanes;
        // Each sample's alpha, from its upper lane, in both lanes of its word.
        constexpr Lanes upper = {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15};
        const Lanes by = 255 - __builtin_shuffle(reinterpret_cast<Lanes>(samples) >> 8, upper);
        const EightPixels under = loadEight(target);
        Lanes red = reinterpret_cast<Lanes>(under & 0xff00ff) * by;
        Lanes green = (reinterpret_cast<Lanes>(under) >> 8) * by;
        // Qt's rounding of a byte times a weight of 255; the high bytes' results kept where they go.
        red = (red + (red >> 8) + 128) >> 8;
        green = (green + (green >> 8) + 128) & 0xff00;
        const EightPixels out = samples + (reinterpret_cast<EightPixels>(red) | reinterpret_cast<EightPixels>(green));
        std::memcpy(target, &out, sizeof out);
    }
}

// `source` laid over the `count` pixels of `target`, rounded as Qt's raster engine rounds, eight at
// a time (copied where all are opaque, left where all are clear); a row's last pixels as its last
// eight, those already laid made clear, which leaves them as they are.
inline void sourceOver(std::uint32_t* target, const std::uint32_t* source, int count) {
    if (count < 8) {
        int x = 0;
        for (; x + 4 <= count; x += 4) {
            const FourPixelsWhole over = loadWhole(source + x);
            const FourPixelsWhole result = over + byteMultiply(loadWhole(target + x), spread(255 - (over >> 24)));
            std::memcpy(target + x, &result, sizeof result);
        }
        for (; x < count; ++x) {
            target[x] = source[x] + byteMultiply(target[x], 255 - (source[x] >> 24));
        }
        return;
    }
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        sourceOver(loadEight(source + x), target + x);
    }
    if (x < count) {
        const int last = count - 8;
        const EightPixels lanes = {0, 1, 2, 3, 4, 5, 6, 7};
        const auto laid = static_cast<std::uint32_t>(x - last);
        sourceOver(loadEight(source + last) & reinterpret_cast<EightPixels>(lanes >= laid), target + last);
    }
}
#pragma GCC diagnostic pop

} // namespace zelmar::ui::pixels
