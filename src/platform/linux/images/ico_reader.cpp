/*
 * Turns an icon file into an image with one representation for each member that can be read.
 * decodeICO walks the directory and passes each member's bytes to readMember, which tells PNG data
 * by its signature and takes anything else for a bitmap. readBitmap collects colours in a first
 * pass and settles transparency in a second, since the choice between alpha channel and mask
 * depends on the whole picture. A member that fails yields nullopt and is left out without ending
 * the read.
 */
#include "platform/linux/images/ico_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

// Byte sizes of the fixed structures. Each is checked against the data before fields are read from
// it.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr int kLargestBitmapSide = 256;
constexpr int kLargestPNGSide = 1024;

// Does no bounds check of its own: the caller must know that two bytes from `at` exist, or four
// for little32.
std::uint32_t little16(std::span<const std::uint8_t> data, std::size_t at) {
    return std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8);
}

std::uint32_t little32(std::span<const std::uint8_t> data, std::size_t at) {
    return little16(data, at) | (little16(data, at + 2) << 16);
}

// Adding 127 before the division rounds to nearest; alpha 255 leaves the channel as it is and
// alpha 0 clears it.
std::uint8_t premultiplied(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// The bytes of one bitmap row of `bits` bits a pixel, padded to 4 bytes.
std::size_t rowBytes(int width, int bits) {
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

std::optional<ImageRepresentation> readBitmap(std::span<const std::uint8_t> member) {
    if (member.size() < kInfoHeaderSize) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = little32(member, 0);
    const auto width = static_cast<std::int32_t>(little32(member, 4));
    const auto doubledHeight = static_cast<std::int32_t>(little32(member, 8));
    const std::uint32_t bits = little16(member, 14);
    const std::uint32_t compression = little32(member, 16);
    const std::uint32_t colorsUsed = little32(member, 32);
    // The height counts the colour rows and the mask rows; rows run from the bottom up.
    const int height = doubledHeight / 2;
    // A longer header is accepted, and the palette is then looked for after its full length. A
    // stored height of 64 means 32 rows of picture; a negative one, or 1, ends below 1 here and is
    // refused.
    if (headerSize < kInfoHeaderSize || headerSize > member.size() || width < 1 || width > kLargestBitmapSide ||
        height < 1 || height > kLargestBitmapSide || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    // Zero colours used means the full palette for the depth, so 16 entries at 4 bits. Depths of
    // 24 and 32 have none, and their colours start right after the header.
    const std::size_t paletteCount =
        bits <= 8 ? (colorsUsed == 0 ? std::size_t{1} << bits : std::min<std::size_t>(colorsUsed, 256)) : 0;
    const std::size_t palette = headerSize;
    const std::size_t colors = palette + paletteCount * 4;
    const std::size_t colorStride = rowBytes(width, static_cast<int>(bits));
    const std::size_t maskStride = rowBytes(width, 1);
    const std::size_t mask = colors + colorStride * static_cast<std::size_t>(height);
    // The colour rows must be there in full, as the loop below reads them without further checks;
    // the mask may be absent or cut short.
    if (mask > member.size()) {
        return std::nullopt;
    }
    // Many 32-bit icons carry no mask at all; theirs is the alpha channel.
    const bool hasMask = mask + maskStride * static_cast<std::size_t>(height) <= member.size();
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Output row 0 comes from the last stored row, which turns the picture the right way up.
        const std::size_t row = colors + colorStride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t blue = 0;
            std::uint8_t green = 0;
            std::uint8_t red = 0;
            std::uint8_t alpha = 255;
            if (bits >= 24) {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
                blue = member[at];
                green = member[at + 1];
                red = member[at + 2];
                if (bits == 32) {
                    alpha = member[at + 3];
                    anyAlpha = anyAlpha || alpha != 0;
                }
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const std::uint8_t byte = member[row + bit / 8];
                // Pixels are packed from the high bits down. At 4 bits, x = 2 begins at bit 8, so
                // byte 1 is shifted by 4 and gives its high half; x = 3 begins at bit 12, shifts
                // by 0 and gives the low half.
                const auto index = static_cast<std::size_t>((byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
                // An index beyond a shortened palette leaves the pixel black.
                if (index < paletteCount) {
                    const std::size_t entry = palette + index * 4;
                    blue = member[entry];
                    green = member[entry + 1];
                    red = member[entry + 2];
                }
            }
            const std::size_t out = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
            pixels[out] = red;
            pixels[out + 1] = green;
            pixels[out + 2] = blue;
            pixels[out + 3] = alpha;
        }
    }
    for (int y = 0; y < height; ++y) {
        const std::size_t row = mask + maskStride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t out = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
            std::uint8_t& alpha = pixels[out + 3];
            // A 32-bit bitmap keeps its alpha channel once a single pixel has a value other than
            // zero. If all are zero the channel is taken as unused, and the mask decides as it
            // does for lower depths; without a mask the pixel is opaque.
            if (bits != 32 || !anyAlpha) {
                const bool transparent =
                    hasMask && ((member[row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1) != 0;
                alpha = transparent ? 0 : 255;
            }
            // Done only now, because the alpha of the first pass may just have been replaced.
            for (std::size_t channel = 0; channel < 3; ++channel) {
                pixels[out + channel] = premultiplied(pixels[out + channel], alpha);
            }
        }
    }
    return ImageRepresentation::make(width, height, Size{static_cast<double>(width), static_cast<double>(height)},
                                     std::move(pixels));
}

std::optional<ImageRepresentation> readMember(std::span<const std::uint8_t> member, DecodeMemoryMeter* meter) {
    static constexpr std::uint8_t kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (member.size() >= sizeof kPNGSignature &&
        std::equal(std::begin(kPNGSignature), std::end(kPNGSignature), member.begin())) {
        PNGReadOptions options;
        options.largestSourceSide = kLargestPNGSide;
        options.meter = meter;
        Expected<ImageRepresentation, Error> representation = readPNG(member, options);
        return representation ? std::optional(std::move(*representation)) : std::nullopt;
    }
    return readBitmap(member);
}

} // namespace

Expected<Image, Error> decodeICO(std::span<const std::uint8_t> data, DecodeMemoryMeter* meter) {
    // Type 1 marks icons; cursors, which share the layout as type 2, are refused.
    if (data.size() < kDirectorySize || little16(data, 0) != 0 || little16(data, 2) != 1) {
        return unexpected(corruptImageError("the data is not an icon file"));
    }
    const std::size_t count = little16(data, 4);
    if (kDirectorySize + count * kEntrySize > data.size()) {
        return unexpected(corruptImageError("the icon directory is truncated"));
    }
    std::vector<ImageRepresentation> representations;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t entry = kDirectorySize + index * kEntrySize;
        const std::size_t length = little32(data, entry + 8);
        const std::size_t offset = little32(data, entry + 12);
        // The offset is tested first, so the subtraction cannot wrap around. The sum of the two is
        // never formed.
        if (offset > data.size() || length > data.size() - offset) {
            continue;
        }
        if (std::optional<ImageRepresentation> representation = readMember(data.subspan(offset, length), meter)) {
            representations.push_back(std::move(*representation));
        }
    }
    if (representations.empty()) {
        return unexpected(corruptImageError("the icon file holds no readable image"));
    }
    // Compared by area in points; among equals the first in the file wins.
    const auto largest = std::max_element(
        representations.begin(), representations.end(), [](const ImageRepresentation& a, const ImageRepresentation& b) {
            return a.size().width * a.size().height < b.size().width * b.size().height;
        });
    // Copied before the vector is moved, since `largest` points into it.
    const Size size = largest->size();
    return Image(size, std::move(representations));
}

} // namespace zelmar::platform::linux_host
