/*
 * Feeds LinuxImageCodec images built in memory and checks what it encodes and decodes. The
 * gradient supplies pixels for the PNG and TIFF checks, icnsFamily wraps encoded PNGs into icon
 * files, and damaged variants of both must give one common error. TIFF output is not decoded by
 * the codec here; its strip is unpacked by the separate LZW reader below, which also checks the
 * compressor on its own.
 */
#include "platform/linux/linux_image_codec.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar::platform::linux_host {
namespace {

// Makes premultiplied RGBA with opaque even columns and fully clear odd ones, whose colour bytes
// are 0 as premultiplying requires. At x = 2, y = 1 the value is 74 + 11 = 85, giving the bytes
// 85, 42, 7, 255.
ImageRepresentation gradient(int wide, int high) {
    Bytes pixels;
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            const auto alpha = static_cast<std::uint8_t>(x % 2 == 0 ? 255 : 0);
            const auto value = static_cast<std::uint8_t>(alpha == 0 ? 0 : (x * 37 + y * 11) % 256);
            pixels.insert(pixels.end(),
                          {value, static_cast<std::uint8_t>(value / 2), static_cast<std::uint8_t>(alpha / 36), alpha});
        }
    }
    return *ImageRepresentation::make(wide, high, {static_cast<double>(wide), static_cast<double>(high)}, pixels);
}

// Emits the highest byte first, so 0x01020304 becomes 01 02 03 04.
void appendBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Each type must be exactly four characters, because the reader finds the length right after them.
// Lengths count their own 8 header bytes: 10 bytes of data are declared as 18, and a family
// without members as 8.
Bytes icnsFamily(const std::vector<std::pair<std::string, Bytes>>& members) {
    Bytes body;
    for (const auto& [type, data] : members) {
        body.insert(body.end(), type.begin(), type.end());
        appendBigEndian(body, static_cast<std::uint32_t>(data.size() + 8));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out = {'i', 'c', 'n', 's'};
    appendBigEndian(out, static_cast<std::uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An independent reader of TIFF's LZW stream, to check the writer against.
Bytes lzwDecompress(const Bytes& stream) {
    std::vector<Bytes> table;
    const auto reset = [&] {
        // Codes 256 and 257 are the reset and end marks. Their slots stay empty so that the first
        // string learned gets code 258.
        table.assign(258, {});
        for (int value = 0; value < 256; ++value) {
            table[value] = {static_cast<std::uint8_t>(value)};
        }
    };
    reset();
    std::size_t bitPosition = 0;
    int width = 9;
    Bytes out;
    std::optional<Bytes> previous;
    // Stops when fewer bits are left than one whole code needs, so padding at the end is not read
    // as data.
    while (bitPosition + width <= stream.size() * 8) {
        std::uint32_t code = 0;
        for (int bit = 0; bit < width; ++bit, ++bitPosition) {
            // Codes are packed from the top bit of each byte down, and may span two or three
            // bytes.
            code = (code << 1) | ((stream[bitPosition / 8] >> (7 - bitPosition % 8)) & 1);
        }
        if (code == 257) {
            break;
        }
        if (code == 256) {
            reset();
            width = 9;
            previous.reset();
            continue;
        }
        Bytes entry;
        if (code < table.size()) {
            entry = table[code];
        } else {
            // A code can name the string that is only now being added. It is then the previous
            // string plus its own first byte: after 97, code 258 in a fresh table stands for 97
            // 97. This needs a previous string, so a stream must not start with such a code.
            entry = *previous;
            entry.push_back((*previous)[0]);
        }
        if (previous) {
            Bytes added = *previous;
            added.push_back(entry[0]);
            table.push_back(added);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = entry;
        // The width grows one entry early, as TIFF's LZW does: with 511 entries, the highest being
        // 510, codes go from 9 to 10 bits. Writer and reader must switch at the same code or all
        // later bits are misread.
        if (table.size() + 1 >= (1u << width) && width < 12) {
            ++width;
        }
    }
    return out;
}

// PNG stores colour without premultiplying. Alpha here is only 0 or 255, so converting there and
// back loses nothing to rounding and the pixels can be compared exactly.
TEST(LinuxImageCodec, PNGRoundTripKeepsPremultipliedPixels) {
    const LinuxImageCodec codec;
    const ImageRepresentation bitmap = gradient(13, 5);
    auto png = codec.encodePNG(bitmap);
    ASSERT_TRUE(png);
    EXPECT_EQ(imageTypeOf(*png), ImageType::png);
    auto image = codec.decode(*png);
    ASSERT_TRUE(image) << image.error().description;
    ASSERT_EQ(image->representations().size(), 1u);
    EXPECT_EQ(image->representations()[0].pixels(), bitmap.pixels());
    EXPECT_EQ(image->size(), (Size{13, 5}));
}

TEST(LinuxImageCodec, IconFamiliesYieldTheirPNGMembersWithPointSizes) {
    const LinuxImageCodec codec;
    const Bytes small = *codec.encodePNG(*ImageRepresentation::filled(32, 32, {0, 0, 255, 255}));
    const Bytes large = *codec.encodePNG(*ImageRepresentation::filled(64, 64, {255, 0, 0, 255}));
    // The "TOC " member holds no image and is passed over, so three members give two
    // representations.
    const Bytes family = icnsFamily({{"ic12", small}, {"TOC ", Bytes(8)}, {"ic07", large}});
    auto image = codec.decode(family);
    ASSERT_TRUE(image) << image.error().description;
    ASSERT_EQ(image->representations().size(), 2u);
    EXPECT_EQ(image->representations()[0].size(), (Size{32, 32}));
    EXPECT_EQ(image->representations()[0].pixelsWide(), 32);
    // This member has 64 pixels a side yet measures 128 points, so the size follows from the
    // member's type and not from its pixels.
    EXPECT_EQ(image->representations()[1].size(), (Size{128, 128}));
    EXPECT_EQ(image->size(), (Size{128, 128}));
}

TEST(LinuxImageCodec, DamagedDataFailsCleanly) {
    const LinuxImageCodec codec;
    Bytes png = *codec.encodePNG(gradient(8, 8));
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes overlong = icnsFamily({{"ic07", png}});
    overlong[7] = 0xff; // declares more than is there
    Bytes badMember = icnsFamily({{"ic07", truncated}});
    // The member's length sits in bytes 12 to 15, so this byte alone adds 0xff0000 and takes the
    // member far past the end of the family.
    badMember[13] = 0xff;
    const std::map<std::string, Bytes> cases = {
        {"empty", Bytes()},
        {"text", bytesFromString("not an image")},
        {"truncated png", truncated},
        {"icns without members", icnsFamily({})},
        {"icns with a broken member", icnsFamily({{"ic07", truncated}})},
        {"icns member longer than the family", badMember},
        {"icns header only", bytesFromString("icns")},
    };
    for (const auto& [name, data] : cases) {
        auto image = codec.decode(data);
        ASSERT_FALSE(image) << name;
        EXPECT_TRUE(image.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile)) << name;
    }
    EXPECT_TRUE(codec.decode(overlong)) << "a family shorter than declared is read as far as it goes";
}

TEST(LinuxImageCodec, TIFFIsLZWCompressedAssociatedAlphaRGBA) {
    const LinuxImageCodec codec;
    const ImageRepresentation bitmap = gradient(40, 30);
    auto tiff = codec.encodeTIFF(bitmap);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(imageTypeOf(*tiff), ImageType::tiff);
    // Skips the 8-byte header, the 2-byte entry count, 11 entries of 12 bytes, the 4-byte offset
    // of the next directory and 8 bytes more: 154 in all. A change in the number of tags moves the
    // strip and breaks this sum.
    const Bytes strip(tiff->begin() + 8 + 2 + 11 * 12 + 4 + 8, tiff->end());
    EXPECT_EQ(lzwDecompress(strip), bitmap.pixels());
}

// Codes stop at 12 bits, so this much varied data fills the table repeatedly and forces resets in
// mid-stream.
TEST(LinuxImageCodec, LZWStreamsSurviveTableResets) {
    Bytes data;
    for (int index = 0; index < 200000; ++index) {
        // The remainder is taken before the XOR, and the shifted index changes the pattern every
        // 512 bytes. The largest product, 199999 * 7919, still fits a 32-bit int.
        data.push_back(static_cast<std::uint8_t>((index * 7919) % 251 ^ (index >> 9)));
    }
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(data)), data);
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(Bytes())), Bytes());
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(Bytes{42})), Bytes{42});
}

} // namespace
} // namespace zelmar::platform::linux_host
