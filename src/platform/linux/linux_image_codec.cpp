/*
 * Turns PNG and ICNS bytes into images, and bitmaps into PNG or TIFF bytes. `decode` picks the
 * reader by what `imageTypeOf` finds in the data, and an icon family sends its PNG members through
 * the same `decodePNG` as a lone PNG. In between, pixels are 8-bit RGBA with the color already
 * multiplied by alpha: `decodePNG` multiplies, `encodePNG` divides again, and `encodeTIFF` passes
 * them on as they are through `tiffLZWCompress`. No state is kept between calls, and input that
 * cannot be read comes back as an `Error`.
 */
#include "platform/linux/linux_image_codec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

Error corrupt(std::string_view reason) {
    return Error::cocoa(CocoaError::fileReadCorruptFile,
                        "The image data could not be read: " + std::string(reason) + ".");
}

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
// 100.
std::uint8_t premultiply(std::uint8_t component, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((component * alpha + 127) / 255);
}

// Divides the alpha out again, rounding to nearest. The round trip can lose a step: 200 at alpha
// 128 is stored as 100 and comes back as 25564 / 128 = 199. Alpha 0 has no color to recover and
// would divide by zero, so it gives 0. The cap at 255 is for a component above its alpha, such as
// 200 at alpha 100, which would come to 510 and wrap in the cast.
std::uint8_t unpremultiply(std::uint8_t component, std::uint8_t alpha) {
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (component * 255 + alpha / 2) / alpha));
}

Expected<ImageRepresentation, Error> decodePNG(std::span<const std::uint8_t> data, std::optional<Size> pointSize) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        return unexpected(corrupt(image.message));
    }
    // Checked before `pixels` is allocated, so a header that merely claims huge sides costs no
    // memory.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImagePixels || image.height > kMaxImagePixels) {
        // `png_image_finish_read` releases libpng's state itself, whether it succeeds or fails.
        // This return comes before that call, so it has to free the state.
        png_image_free(&image);
        return unexpected(corrupt("the image is too large"));
    }
    // Asks libpng to convert whatever the file holds (palette, gray, 16-bit) to four bytes a
    // pixel, which the loop below relies on when it steps by 4.
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return unexpected(corrupt(image.message));
    }
    for (std::size_t offset = 0; offset < pixels.size(); offset += 4) {
        const std::uint8_t alpha = pixels[offset + 3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            pixels[offset + channel] = premultiply(pixels[offset + channel], alpha);
        }
    }
    const int wide = static_cast<int>(image.width);
    const int high = static_cast<int>(image.height);
    // Without a point size from the container, one pixel counts as one point.
    const Size size = pointSize.value_or(Size{static_cast<double>(wide), static_cast<double>(high)});
    return *ImageRepresentation::make(wide, high, size, std::move(pixels));
}

// Needs at least four bytes; it does not check. The widening comes before the shift because a byte
// promoted to `int` could overflow when shifted by 24. Bytes 00 00 01 08 give 264.
std::uint32_t readBigEndian32(std::span<const std::uint8_t> data) {
    return (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) | (std::uint32_t{data[2]} << 8) | data[3];
}

// Point sizes of the ICNS members that may hold PNG data.
std::optional<Size> icnsPointSize(std::string_view type) {
    static const std::pair<std::string_view, double> kSizes[] = {
        {"icp4", 16},  {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
        {"ic10", 512}, {"ic11", 16}, {"ic12", 32}, {"ic13", 128}, {"ic14", 256},
    };
    // Several types share a point size: `icp4` and `ic11` both give 16. A type not listed gives
    // nothing, and `decodePNG` then falls back to the pixel size.
    for (const auto& [name, points] : kSizes) {
        if (name == type) {
            return Size{points, points};
        }
    }
    return std::nullopt;
}

// Walks the members after the 8-byte file header, each a 4-byte type, a 4-byte length and its
// data. Members that are not PNG, or whose PNG does not decode, are passed over, so one bad member
// does not lose the others.
Expected<Image, Error> decodeICNS(std::span<const std::uint8_t> data) {
    if (data.size() < 8) {
        return unexpected(corrupt("the icon family is truncated"));
    }
    // The smaller of the claimed and the real size, so the walk never reads past `data` when the
    // header claims too much.
    const std::size_t declared = std::min<std::size_t>(readBigEndian32(data.subspan(4)), data.size());
    std::vector<ImageRepresentation> representations;
    std::size_t offset = 8;
    while (offset + 8 <= declared) {
        const std::string_view type(reinterpret_cast<const char*>(data.data() + offset), 4);
        const std::uint32_t length = readBigEndian32(data.subspan(offset + 4));
        // The length counts the member's own 8-byte header. Below 8, `length - 8` would wrap, and
        // a length of 0 would keep the loop in place for good. With `declared` 100 and `offset`
        // 60, at most 40 fits. A bad length ends the walk but keeps what was read so far.
        if (length < 8 || length > declared - offset) {
            break;
        }
        const std::span<const std::uint8_t> member = data.subspan(offset + 8, length - 8);
        if (imageTypeOf(member) == ImageType::png) {
            if (auto representation = decodePNG(member, icnsPointSize(type))) {
                representations.push_back(std::move(*representation));
            }
        }
        offset += length;
    }
    if (representations.empty()) {
        return unexpected(corrupt("the icon family holds no readable image"));
    }
    const auto largest = std::max_element(
        representations.begin(), representations.end(), [](const ImageRepresentation& a, const ImageRepresentation& b) {
            return a.size().width * a.size().height < b.size().width * b.size().height;
        });
    // Taken before the vector is moved away, since `largest` points into it.
    const Size size = largest->size();
    return Image(size, std::move(representations));
}

// Packs codes of varying width into bytes, highest bit first. Fewer than 8 bits wait in `buffer_`
// between writes; older bits above them are stale and drop off in the cast to a byte.
class BitWriter {
public:
    // `code` must fit in `width` bits, or it would spoil the bits waiting before it.
    void write(std::uint32_t code, int width) {
        buffer_ = (buffer_ << width) | code;
        bits_ += width;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(buffer_ >> bits_));
        }
    }
    // Pads the last byte with zero bits on the right. It moves the output out, so it is the last
    // call on a writer.
    Bytes finish() {
        if (bits_ > 0) {
            out_.push_back(static_cast<std::uint8_t>(buffer_ << (8 - bits_)));
        }
        return std::move(out_);
    }

private:
    std::uint64_t buffer_ = 0;
    int bits_ = 0;
    Bytes out_;
};

void appendLittleEndian(Bytes& out, std::uint32_t value, int byteCount) {
    for (int index = 0; index < byteCount; ++index) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    }
}

} // namespace

// For four bytes of 65 the codes are 256, 65, 258, 65, 257: the second 65 makes entry 258 for the
// pair, which then stands for the middle two bytes. Empty input gives just 256 and 257.
Bytes tiffLZWCompress(std::span<const std::uint8_t> data) {
    constexpr std::uint32_t kClear = 256;
    constexpr std::uint32_t kEndOfInformation = 257;
    constexpr std::uint32_t kFirstFree = 258;
    constexpr std::uint32_t kTableFull = 4094;
    BitWriter writer;
    // Maps a known sequence's code and the byte after it to the code of the longer sequence. Codes
    // stay below 4094, so the code shifted by 8 and the byte never overlap.
    std::unordered_map<std::uint32_t, std::uint32_t> table;
    std::uint32_t next = kFirstFree;
    int width = 9;
    // Readers add each entry one code later than the writer and widen as soon as the next entry
    // needs the wider code, so the writer widens once its next entry no longer fits.
    const auto entryAdded = [&] {
        // The clear code still goes out at the old width, because the reader resets only after
        // reading it. After a clear, the 254th entry takes `next` from 511 to 512, and the codes
        // that follow are 10 bits wide.
        if (++next == kTableFull) {
            writer.write(kClear, width);
            table.clear();
            next = kFirstFree;
            width = 9;
        } else if (next > (1u << width) - 1) {
            ++width;
        }
    };
    writer.write(kClear, width);
    if (!data.empty()) {
        std::uint32_t prefix = data[0];
        for (std::size_t index = 1; index < data.size(); ++index) {
            const std::uint32_t key = (prefix << 8) | data[index];
            if (auto found = table.find(key); found != table.end()) {
                prefix = found->second;
                continue;
            }
            writer.write(prefix, width);
            table.emplace(key, next);
            entryAdded();
            prefix = data[index];
        }
        writer.write(prefix, width);
        // No entry is stored here, but the reader adds one on the last code, so the count must
        // advance for the end code to have the width the reader expects.
        entryAdded();
    }
    writer.write(kEndOfInformation, width);
    return writer.finish();
}

Expected<Image, Error> LinuxImageCodec::decode(std::span<const std::uint8_t> data) const {
    switch (imageTypeOf(data)) {
    case ImageType::png: {
        auto representation = decodePNG(data, std::nullopt);
        if (!representation) {
            return unexpected(std::move(representation).error());
        }
        const Size size = representation->size();
        return Image(size, {std::move(*representation)});
    }
    case ImageType::icns:
        return decodeICNS(data);
    default:
        return unexpected(corrupt("the format is not supported"));
    }
}

Expected<Bytes, Error> LinuxImageCodec::encodePNG(const ImageRepresentation& bitmap) const {
    Bytes pixels = bitmap.pixels();
    for (std::size_t offset = 0; offset < pixels.size(); offset += 4) {
        const std::uint8_t alpha = pixels[offset + 3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            pixels[offset + channel] = unpremultiply(pixels[offset + channel], alpha);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.pixelsWide());
    image.height = static_cast<png_uint_32>(bitmap.pixelsHigh());
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the encoded size; the second call below writes the
    // bytes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, image.message));
    }
    Bytes encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr)) {
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, image.message));
    }
    encoded.resize(size);
    return encoded;
}

Expected<Bytes, Error> LinuxImageCodec::encodeTIFF(const ImageRepresentation& bitmap) const {
    // Premultiplied RGBA is TIFF's associated alpha (extra sample 1), so the pixels go in unchanged.
    const Bytes strip = tiffLZWCompress(bitmap.pixels());
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type; // 3 = SHORT, 4 = LONG
        std::uint32_t count;
        std::uint32_t value;
    };
    constexpr std::uint32_t kHeaderSize = 8;
    constexpr std::uint32_t kEntryCount = 11;
    const std::uint32_t ifdSize = 2 + kEntryCount * 12 + 4;
    // The file is laid out as header, directory, bit depths, then pixels. The directory takes 2 +
    // 11 * 12 + 4 = 138 bytes, so the depths start at 146 and the strip at 154. Adding an entry
    // means raising `kEntryCount`, which shifts both.
    const std::uint32_t bitsOffset = kHeaderSize + ifdSize;
    const std::uint32_t stripOffset = bitsOffset + 8;
    const std::uint32_t wide = static_cast<std::uint32_t>(bitmap.pixelsWide());
    const std::uint32_t high = static_cast<std::uint32_t>(bitmap.pixelsHigh());
    // TIFF wants the entries in ascending tag order. The four bit depths take 8 bytes, too many
    // for the 4-byte value field, so tag 258 holds their offset instead. Rows per strip (278)
    // equals the height, which makes the whole image one strip.
    const Entry entries[kEntryCount] = {
        {256, 4, 1, wide}, {257, 4, 1, high}, {258, 3, 4, bitsOffset},
        {259, 3, 1, 5},    {262, 3, 1, 2},    {273, 4, 1, stripOffset},
        {277, 3, 1, 4},    {278, 4, 1, high}, {279, 4, 1, static_cast<std::uint32_t>(strip.size())},
        {284, 3, 1, 1},    {338, 3, 1, 1},
    };
    Bytes out = {'I', 'I', 42, 0};
    appendLittleEndian(out, kHeaderSize, 4);
    appendLittleEndian(out, kEntryCount, 2);
    for (const Entry& entry : entries) {
        appendLittleEndian(out, entry.tag, 2);
        appendLittleEndian(out, entry.type, 2);
        appendLittleEndian(out, entry.count, 4);
        // A lone SHORT sits in the first two bytes of the value field, and two zero bytes fill it,
        // so each entry stays 12 bytes long.
        appendLittleEndian(out, entry.value, entry.type == 3 && entry.count == 1 ? 2 : 4);
        if (entry.type == 3 && entry.count == 1) {
            appendLittleEndian(out, 0, 2);
        }
    }
    // A next-directory offset of zero marks this directory as the last.
    appendLittleEndian(out, 0, 4);
    for (int sample = 0; sample < 4; ++sample) {
        appendLittleEndian(out, 8, 2);
    }
    out.insert(out.end(), strip.begin(), strip.end());
    return out;
}

} // namespace zelmar::platform::linux_host
