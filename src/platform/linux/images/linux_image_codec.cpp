/*
 * Reads PNG, ICNS, ICO and HEIF data into images, and writes PNG and TIFF. Each read first asks
 * imageTypeOf for the format and then goes to the reader for it; for an icon family, pngMembers
 * lists the PNG members and the caller reads all, the first or the best fitting. The sized reads,
 * decodeIcon and thumbnail, clamp the wanted size and derive a memory limit from it. The writers
 * differ in their alpha: encodePNG divides it out of the colours, while encodeTIFF stores them as
 * they are. writeStoredPNG streams rows from a callback and needs no whole bitmap.
 */
#include "platform/linux/images/linux_image_codec.h"

#include "platform/linux/images/heif_reader.h"
#include "platform/linux/images/ico_reader.h"

#include "platform/linux/images/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

Error corrupt(std::string_view reason) {
    return corruptImageError(reason);
}

// Divides alpha back out with rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199. A
// component greater than its alpha would pass 255 and is capped. Alpha 0 gives 0, which also
// avoids a division by zero.
std::uint8_t unpremultiply(std::uint8_t component, std::uint8_t alpha) {
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (component * 255 + alpha / 2) / alpha));
}

// decodeIcon lets a target grow up to kMaxIconSourcePixels, so each such target must be one the
// reduced read accepts.
static_assert(kMaxIconSourcePixels <= kLargestReducedPNGSide);

// libpng's and zlib's state, their row buffers and one ancillary chunk, beside the pixels an icon
// read holds for its target; what a read may use on top of those.
constexpr std::size_t kIconReadStateAllowance = 2 * 1024 * 1024;

// A reduced read holds 16 bytes of sums and 4 bytes of result for each target pixel.
std::size_t reducedReadMemoryLimit(int pixelDimension) {
    // The dimension must be positive, as the callers' clamps ensure; a negative one would become
    // huge here. For 256 the limit is 65536 * 20 bytes, or 1310720, plus the 2 MiB allowance.
    const auto side = static_cast<std::size_t>(pixelDimension);
    return kIconReadStateAllowance + side * side * 20;
}

Expected<ImageRepresentation, Error> decodePNG(std::span<const std::uint8_t> data, std::optional<Size> pointSize,
                                               DecodeMemoryMeter* meter) {
    PNGReadOptions options;
    options.pointSize = pointSize;
    options.meter = meter;
    return readPNG(data, options);
}

// Needs at least four bytes; callers check the length first.
std::uint32_t readBigEndian32(std::span<const std::uint8_t> data) {
    return (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) | (std::uint32_t{data[2]} << 8) | data[3];
}

// Point sizes of the ICNS members that may hold PNG data.
std::optional<Size> icnsPointSize(std::string_view type) {
    // Ten of the types form pairs of one point size, such as icp4 and ic11 at 16, the second
    // holding twice the pixels a side. Recording points rather than pixels keeps the two apart by
    // density. For any other type the answer is nullopt.
    static const std::pair<std::string_view, double> kSizes[] = {
        {"icp4", 16},  {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
        {"ic10", 512}, {"ic11", 16}, {"ic12", 32}, {"ic13", 128}, {"ic14", 256},
    };
    for (const auto& [name, points] : kSizes) {
        if (name == type) {
            return Size{points, points};
        }
    }
    return std::nullopt;
}

// Both fields are views into the family's bytes, so a member must not outlive the data it was
// found in.
struct ICNSMember {
    std::string_view type;
    std::span<const std::uint8_t> data;
};

// The PNG-coded members of an icon family, as far as its declared length and its data go.
std::vector<ICNSMember> pngMembers(std::span<const std::uint8_t> data) {
    std::vector<ICNSMember> members;
    if (data.size() < 8) {
        return members;
    }
    // The smaller of the two lengths counts, so neither trailing bytes nor an overlong header lead
    // the walk astray.
    const std::size_t declared = std::min<std::size_t>(readBigEndian32(data.subspan(4)), data.size());
    std::size_t offset = 8;
    while (offset + 8 <= declared) {
        const std::string_view type(reinterpret_cast<const char*>(data.data() + offset), 4);
        const std::uint32_t length = readBigEndian32(data.subspan(offset + 4));
        // The length includes the member's own 8 header bytes, so 100 bytes of content are stored
        // as 108. Below 8 the walk could stand still or step into the header, and beyond the end
        // the content would be cut off. Either ends the walk, and members already found are kept.
        if (length < 8 || length > declared - offset) {
            break;
        }
        const std::span<const std::uint8_t> member = data.subspan(offset + 8, length - 8);
        if (imageTypeOf(member) == ImageType::png) {
            members.push_back({type, member});
        }
        offset += length;
    }
    return members;
}

Expected<Image, Error> decodeICNS(std::span<const std::uint8_t> data, DecodeMemoryMeter* meter) {
    if (data.size() < 8) {
        return unexpected(corrupt("the icon family is truncated"));
    }
    std::vector<ImageRepresentation> representations;
    for (const ICNSMember& member : pngMembers(data)) {
        // A member that cannot be read is passed over, and only a family without any readable one
        // fails. Each is read at full size and takes the point size of its type.
        if (auto representation = decodePNG(member.data, icnsPointSize(member.type), meter)) {
            representations.push_back(std::move(*representation));
        }
    }
    if (representations.empty()) {
        return unexpected(corrupt("the icon family holds no readable image"));
    }
    // The image's size is the largest by area in points; of a pair with equal points the first
    // stays chosen. It is copied out before the vector is moved away.
    const auto largest = std::max_element(
        representations.begin(), representations.end(), [](const ImageRepresentation& a, const ImageRepresentation& b) {
            return a.size().width * a.size().height < b.size().width * b.size().height;
        });
    const Size size = largest->size();
    return Image(size, std::move(representations));
}

// The member an icon of `pixelDimension` pixels is read from: the smallest whose longer side is at
// least that, else the largest. Members too large to be read are passed over, judged by their headers.
std::optional<ICNSMember> iconMember(std::span<const std::uint8_t> data, int pixelDimension) {
    std::optional<ICNSMember> chosen;
    int chosenSide = 0;
    for (const ICNSMember& member : pngMembers(data)) {
        const std::optional<std::pair<int, int>> dimensions = pngDimensions(member.data);
        if (!dimensions || dimensions->first > kMaxIconSourcePixels || dimensions->second > kMaxIconSourcePixels) {
            continue;
        }
        const int side = std::max(dimensions->first, dimensions->second);
        // A side that reaches the target beats one that does not; among those that reach it the
        // smaller wins, and among the rest the larger. For 48 and sides 16, 32, 128, 256 the
        // choice goes 16, 32, 128 and stays there, since 256 is no smaller than 128. Equal sides
        // keep the first.
        const bool better = !chosen || (side >= pixelDimension ? chosenSide < pixelDimension || side < chosenSide
                                                               : chosenSide < pixelDimension && side > chosenSide);
        if (better) {
            chosen = member;
            chosenSide = side;
        }
    }
    return chosen;
}

// One PNG read as an image of that one representation.
// A HEIF image's bitmap, its pixels as points.
Expected<Image, Error> imageOfHEIF(std::span<const std::uint8_t> data, const HEIFReadOptions& options) {
    Expected<ImageRepresentation, Error> bitmap = readHEIF(data, options);
    if (!bitmap) {
        return unexpected(std::move(bitmap).error());
    }
    // Taken before the bitmap is moved into the image.
    const Size size = bitmap->size();
    return Image(size, {std::move(*bitmap)});
}

Expected<Image, Error> imageOfPNG(std::span<const std::uint8_t> png, const PNGReadOptions& options) {
    auto representation = readPNG(png, options);
    if (!representation) {
        return unexpected(std::move(representation).error());
    }
    const Size size = representation->size();
    return Image(size, {std::move(*representation)});
}

// Packs codes of varying width into bytes, highest bit first. Fewer than 8 bits stay pending
// between writes. Bits already sent remain higher up in the buffer, where the cast to a byte drops
// them.
class BitWriter {
public:
    // The code must fit in `width` bits, as it is joined on without a mask. Writing 256 in 9 bits
    // sends the byte 0x80 and leaves one zero bit; 65 in 9 bits then sends 0x10 and leaves two
    // bits.
    void write(std::uint32_t code, int width) {
        buffer_ = (buffer_ << width) | code;
        bits_ += width;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(buffer_ >> bits_));
        }
    }
    // Fills the last byte with zero bits on the right and moves the bytes out, so it is called
    // once, at the end.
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

// What the write hands its bytes to, and whether that failed.
struct StoredPNGSink {
    // A reference, so the caller's function must live as long as the write.
    const PNGByteSink& write;
    std::exception_ptr failure;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    auto& sink = *static_cast<StoredPNGSink*>(png_get_io_ptr(png));
    // An exception must not travel through libpng's C frames, so it is stored and rethrown by
    // writeStoredPNG.
    try {
        sink.write(std::span<const std::uint8_t>(data, length));
    } catch (...) {
        sink.failure = std::current_exception();
    }
    // Raised outside the catch block: png_error leaves by longjmp, which must not jump out of a
    // handler still in progress.
    if (sink.failure) {
        png_error(png, "the PNG's bytes could not be written");
    }
}

// The step that libpng may leave by longjmp. It holds no object with a destructor: a failure jumps
// back into it and it returns false.
bool writeStoredRows(png_structp png, png_infop info, png_bytep row, int wide, int high, const PNGRowFiller& fillRow) {
    // Errors raised by the libpng calls below return here a second time. The row buffer and the
    // libpng structures belong to the caller, so nothing is left unreleased by the jump.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(wide), static_cast<png_uint_32>(high), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // With no filter and compression level 0 the rows are stored rather than compressed, which
    // costs space but little time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 0);
    png_write_info(png, info);
    for (int y = 0; y < high; ++y) {
        // The same buffer serves every row, so a filler that leaves bytes unset would repeat those
        // of the row before. An exception thrown here passes through no libpng frame and reaches
        // the catch in writeStoredPNG.
        fillRow(y, std::span<std::uint8_t>(row, static_cast<std::size_t>(wide) * 4));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

void appendLittleEndian(Bytes& out, std::uint32_t value, int byteCount) {
    for (int index = 0; index < byteCount; ++index) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    }
}

} // namespace

// Codes the longest sequence already in the table, then adds that sequence plus the next byte as a
// new entry. Four bytes of value 7 give the codes clear, 7, 258, 7, end, where 258 stands for the
// pair. Empty input gives just clear and end.
Bytes tiffLZWCompress(std::span<const std::uint8_t> data) {
    constexpr std::uint32_t kClear = 256;
    constexpr std::uint32_t kEndOfInformation = 257;
    constexpr std::uint32_t kFirstFree = 258;
    constexpr std::uint32_t kTableFull = 4094;
    BitWriter writer;
    std::unordered_map<std::uint32_t, std::uint32_t> table;
    std::uint32_t next = kFirstFree;
    int width = 9;
    // Readers add each entry one code later than the writer and widen as soon as the next entry
    // needs the wider code, so the writer widens once its next entry no longer fits.
    const auto entryAdded = [&] {
        // Entry 511 raises `next` to 512, which no longer fits 9 bits, so the following code has
        // 10. At 4094 the clear code goes out in the old width and both sides start again; the
        // width therefore never passes 12.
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
            // A prefix stays below 4094, so prefix and byte together give a distinct key for each
            // sequence.
            const std::uint32_t key = (prefix << 8) | data[index];
            if (auto found = table.find(key); found != table.end()) {
                prefix = found->second;
                continue;
            }
            writer.write(prefix, width);
            table.emplace(key, next);
            entryAdded();
            // A single byte is always a valid code, so the new prefix holds even if entryAdded has
            // just emptied the table.
            prefix = data[index];
        }
        writer.write(prefix, width);
        // No entry is stored for the last code, but the count must still advance, because the
        // reader adds one here and may widen before the end code.
        entryAdded();
    }
    writer.write(kEndOfInformation, width);
    return writer.finish();
}

Expected<Image, Error> LinuxImageCodec::decode(std::span<const std::uint8_t> data) const {
    switch (imageTypeOf(data)) {
    case ImageType::png: {
        auto representation = decodePNG(data, std::nullopt, meter_.get());
        if (!representation) {
            return unexpected(std::move(representation).error());
        }
        const Size size = representation->size();
        return Image(size, {std::move(*representation)});
    }
    case ImageType::icns:
        return decodeICNS(data, meter_.get());
    case ImageType::ico:
        return decodeICO(data, meter_.get());
    case ImageType::heic:
        // Empty options mean full size within the reader's own bounds.
        return imageOfHEIF(data, {});
    default:
        return unexpected(corrupt("the format is not supported"));
    }
}

Expected<Image, Error> LinuxImageCodec::decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const {
    PNGReadOptions options;
    options.largestSourceSide = kMaxIconSourcePixels;
    // Clamped before the memory limit is derived from it, so a zero, negative or huge request
    // still gives a sensible limit.
    options.pixelDimension = std::clamp(pixelDimension, 1, kMaxIconSourcePixels);
    options.memoryLimit = reducedReadMemoryLimit(*options.pixelDimension);
    options.meter = meter_.get();
    std::span<const std::uint8_t> png = data;
    switch (imageTypeOf(data)) {
    case ImageType::png:
        break;
    case ImageType::heic:
        return imageOfHEIF(data, {options.pixelDimension, kMaxIconSourcePixels});
    case ImageType::icns: {
        // One member is picked from the headers and only that one is decoded, unlike in decode,
        // which reads them all.
        const std::optional<ICNSMember> member = iconMember(data, *options.pixelDimension);
        if (!member) {
            return unexpected(corrupt("the icon family holds no readable image"));
        }
        png = member->data;
        // The reduced bitmap keeps the point size of the member's type, whatever its number of
        // pixels.
        options.pointSize = icnsPointSize(member->type);
        break;
    }
    default:
        return unexpected(corrupt("the format is not supported"));
    }
    return imageOfPNG(png, options);
}

ImageSourceProperties LinuxImageCodec::imageSourceProperties(std::span<const std::uint8_t> data) const {
    ImageSourceProperties properties;
    std::span<const std::uint8_t> first = data;
    switch (imageTypeOf(data)) {
    case ImageType::png:
        // Counted on the signature alone; if the header gives no dimensions, the count stays 1 and
        // the sizes keep their defaults. A HEIF image, by contrast, counts only when its
        // dimensions can be read.
        properties.count = 1;
        break;
    case ImageType::heic:
        if (const std::optional<std::pair<int, int>> dimensions = heifDimensions(data)) {
            properties.count = 1;
            properties.pixelWidth = dimensions->first;
            properties.pixelHeight = dimensions->second;
        }
        return properties;
    case ImageType::icns: {
        const std::vector<ICNSMember> members = pngMembers(data);
        properties.count = members.size();
        if (members.empty()) {
            return properties;
        }
        // The sizes reported are those of the first PNG member, the same one thumbnail reads.
        first = members.front().data;
        break;
    }
    default:
        return properties;
    }
    if (const std::optional<std::pair<int, int>> dimensions = pngDimensions(first)) {
        properties.pixelWidth = dimensions->first;
        properties.pixelHeight = dimensions->second;
    }
    return properties;
}

ImageSourceProperties LinuxImageCodec::iconSourceProperties(std::span<const std::uint8_t> data,
                                                            int pixelDimension) const {
    std::optional<std::pair<int, int>> dimensions;
    switch (imageTypeOf(data)) {
    case ImageType::png:
        dimensions = pngDimensions(data);
        break;
    case ImageType::heic:
        dimensions = heifDimensions(data);
        break;
    case ImageType::icns:
        if (const std::optional<ICNSMember> member =
                iconMember(data, std::clamp(pixelDimension, 1, kMaxIconSourcePixels))) {
            dimensions = pngDimensions(member->data);
        }
        break;
    default:
        break;
    }
    if (!dimensions) {
        return {};
    }
    return {1, dimensions->first, dimensions->second};
}

Expected<Image, Error> LinuxImageCodec::thumbnail(std::span<const std::uint8_t> data,
                                                  std::optional<int> maxPixelSize) const {
    PNGReadOptions options;
    options.largestSourceSide = kMaxThumbnailSourcePixels;
    // Without a wanted size the largest thumbnail is made; a request of 0 becomes 1.
    options.pixelDimension = std::clamp(maxPixelSize.value_or(kMaxThumbnailPixels), 1, kMaxThumbnailPixels);
    options.memoryLimit = reducedReadMemoryLimit(*options.pixelDimension);
    options.meter = meter_.get();
    std::span<const std::uint8_t> png = data;
    if (imageTypeOf(data) == ImageType::heic) {
        return imageOfHEIF(data, {options.pixelDimension, kMaxHEIFSourcePixels});
    }
    if (imageTypeOf(data) == ImageType::icns) {
        const std::vector<ICNSMember> members = pngMembers(data);
        if (members.empty()) {
            return unexpected(corrupt("the icon family holds no readable image"));
        }
        // Takes the first member whatever its size, and sets no point size from its type.
        png = members.front().data;
    } else if (imageTypeOf(data) != ImageType::png) {
        return unexpected(corrupt("the format is not supported"));
    }
    return imageOfPNG(png, options);
}

Expected<Bytes, Error> LinuxImageCodec::encodePNG(const ImageRepresentation& bitmap) const {
    // A copy, since the colours are changed in place: PNG stores them without alpha multiplied in.
    Bytes pixels = bitmap.pixels();
    for (std::size_t offset = 0; offset < pixels.size(); offset += 4) {
        const std::uint8_t alpha = pixels[offset + 3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            pixels[offset + channel] = unpremultiply(pixels[offset + channel], alpha);
        }
    }
    png_image image;
    // libpng's simplified interface expects the structure zeroed, with the version set, before
    // use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.pixelsWide());
    image.height = static_cast<png_uint_32>(bitmap.pixelsHigh());
    image.format = PNG_FORMAT_RGBA;
    // Written once into room for the largest PNG these pixels can make: asking libpng for the size
    // first would compress the whole image twice.
    Bytes encoded(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = encoded.size();
    // `size` goes in as the room available and comes back as the bytes used, to which the buffer
    // is then cut. The zero row stride means rows without padding.
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr)) {
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, image.message));
    }
    encoded.resize(size);
    encoded.shrink_to_fit();
    return encoded;
}

Expected<void, Error> writeStoredPNG(int wide, int high, const PNGRowFiller& fillRow, const PNGByteSink& write) {
    if (wide <= 0 || high <= 0) {
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, "an image without pixels"));
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Reached when either structure is missing; libpng accepts a null write structure here.
        png_destroy_write_struct(&png, nullptr);
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, "libpng could not start a write"));
    }
    StoredPNGSink sink{write, nullptr};
    bool written = false;
    try {
        // Lives outside writeStoredRows, so that a longjmp there does not skip its destructor.
        Bytes row(static_cast<std::size_t>(wide) * 4);
        png_set_write_fn(png, &sink, writeToSink, nullptr);
        written = writeStoredRows(png, info, row.data(), wide, high, fillRow);
    } catch (...) {
        // Frees libpng's state when the row buffer cannot be allocated or the filler throws, then
        // lets the exception go on.
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    // Tested before `written`, which is false in this case too, so that the caller gets the sink's
    // own exception rather than a general error. It is thrown after libpng's state is freed.
    if (sink.failure) {
        std::rethrow_exception(sink.failure);
    }
    if (!written) {
        return unexpected(Error::cocoa(CocoaError::fileWriteUnknown, "libpng could not write the image"));
    }
    return {};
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
    // The directory is a 2-byte count, 11 entries of 12 bytes and a 4-byte link, 138 in all. The
    // bit depths therefore begin at 146 and the strip, after four 2-byte values, at 154. The bytes
    // must be appended below in just this order, or the offsets point elsewhere.
    const std::uint32_t ifdSize = 2 + kEntryCount * 12 + 4;
    const std::uint32_t bitsOffset = kHeaderSize + ifdSize;
    const std::uint32_t stripOffset = bitsOffset + 8;
    const std::uint32_t wide = static_cast<std::uint32_t>(bitmap.pixelsWide());
    const std::uint32_t high = static_cast<std::uint32_t>(bitmap.pixelsHigh());
    // TIFF wants entries in ascending tag order. Four bit depths do not fit the 4-byte value
    // field, so tag 258 holds their offset. Rows per strip equals the height, which makes the
    // whole image one strip.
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
        // A single SHORT takes the first two bytes of the value field and is padded to four; all
        // else fills the field.
        appendLittleEndian(out, entry.value, entry.type == 3 && entry.count == 1 ? 2 : 4);
        if (entry.type == 3 && entry.count == 1) {
            appendLittleEndian(out, 0, 2);
        }
    }
    // A zero link ends the list of directories.
    appendLittleEndian(out, 0, 4);
    for (int sample = 0; sample < 4; ++sample) {
        appendLittleEndian(out, 8, 2);
    }
    out.insert(out.end(), strip.begin(), strip.end());
    return out;
}

} // namespace zelmar::platform::linux_host
