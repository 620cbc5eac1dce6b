/*
 * Tests the ICO reader on files assembled byte by byte, so each header field and pixel is known
 * exactly. bitmapMember makes one image, icoFile wraps members in a directory, and put writes the
 * numbers for both. The tests cover each bitmap depth, a PNG member next to a bitmap, and damage
 * to the directory or to single members.
 */
#include "platform/linux/images/ico_reader.h"

#include "platform/linux/images/linux_image_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zelmar::platform::linux_host {
namespace {

// Writes the low `bytes` bytes of `value`, least significant first: 40 in four bytes becomes 40,
// 0, 0, 0. It overwrites and does not grow the buffer, so `out` must already reach past `at +
// bytes`.
void put(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        out[at + static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// A bitmap member: its header, palette, colour rows (bottom row first) and mask rows.
Bytes bitmapMember(int width, int height, int bits, const Bytes& palette, const Bytes& colorRows,
                   const Bytes& maskRows) {
    Bytes member(40, 0);
    put(member, 0, 40, 4);
    put(member, 4, static_cast<std::uint32_t>(width), 4);
    // An icon's bitmap header counts the colour rows and the mask rows together, so a picture 2
    // high declares 4, even when a test passes no mask.
    put(member, 8, static_cast<std::uint32_t>(height * 2), 4);
    put(member, 12, 1, 2);
    put(member, 14, static_cast<std::uint32_t>(bits), 2);
    // A palette entry takes four bytes, so the 8-byte palettes below declare 2 colours.
    put(member, 32, static_cast<std::uint32_t>(palette.size() / 4), 4);
    member.insert(member.end(), palette.begin(), palette.end());
    member.insert(member.end(), colorRows.begin(), colorRows.end());
    member.insert(member.end(), maskRows.begin(), maskRows.end());
    return member;
}

// Lays out a 6-byte header, a 16-byte entry per member, then the members. The width and height
// bytes of the entries stay 0, so the sizes the tests expect have to come from the members
// themselves.
Bytes icoFile(const std::vector<Bytes>& members) {
    Bytes file(6 + 16 * members.size(), 0);
    put(file, 2, 1, 2);
    put(file, 4, static_cast<std::uint32_t>(members.size()), 2);
    for (std::size_t index = 0; index < members.size(); ++index) {
        put(file, 6 + 16 * index + 8, static_cast<std::uint32_t>(members[index].size()), 4);
        // Taken before the member is appended, so the current size is where it will start: 22 for
        // the first member of a one-member file.
        put(file, 6 + 16 * index + 12, static_cast<std::uint32_t>(file.size()), 4);
        file.insert(file.end(), members[index].begin(), members[index].end());
    }
    return file;
}

struct Case {
    const char* name;
    Bytes member;
    // The decoded pixels, top row first.
    std::vector<PremultipliedPixel> pixels;
};

TEST(ICOReaderTest, BitmapMembersOfEveryDepthAreReadWithTheirTransparency) {
    const PremultipliedPixel clear{0, 0, 0, 0};
    // Expected values are premultiplied: red 200 at alpha 128 becomes 200 * 128 / 255, about 100.
    // Palette indices are read from the high bits down, so 0x01 at 4 bits is entry 0 and then
    // entry 1, here red and then blue.
    const Case cases[] = {
        // Two rows of one pixel each, blue-green-red-alpha; the bottom row comes first.
        {"32-bit with alpha",
         bitmapMember(1, 2, 32, {}, {10, 20, 30, 255, 0, 0, 200, 128}, {}),
         {{100, 0, 0, 128}, {30, 20, 10, 255}}},
        // Rows pad to 4 bytes; the mask's set bit makes the top-left pixel transparent.
        {"24-bit with its mask",
         bitmapMember(2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0}, {0b1000'0000, 0, 0, 0}),
         {clear, {6, 5, 4, 255}}},
        {"4-bit palette",
         bitmapMember(2, 1, 4, {0, 0, 255, 0, 255, 0, 0, 0}, {0x01, 0, 0, 0}, {0, 0, 0, 0}),
         {{255, 0, 0, 255}, {0, 0, 255, 255}}},
        {"1-bit palette",
         bitmapMember(2, 1, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0b0100'0000, 0, 0, 0}, {0, 0, 0, 0}),
         {{0, 0, 0, 255}, {255, 255, 255, 255}}},
        // A 32-bit member whose alpha is all zero is an old icon: its mask says what shows.
        {"32-bit without alpha", bitmapMember(1, 1, 32, {}, {9, 9, 9, 0}, {0, 0, 0, 0}), {{9, 9, 9, 255}}},
    };
    for (const Case& test : cases) {
        const Expected<Image, Error> image = decodeICO(icoFile({test.member}), nullptr);
        ASSERT_TRUE(image) << test.name;
        ASSERT_EQ(image->representations().size(), 1u) << test.name;
        const ImageRepresentation& bitmap = image->representations()[0];
        // Stops a case with the wrong dimensions before the loop turns indices into coordinates.
        ASSERT_EQ(static_cast<std::size_t>(bitmap.pixelsWide() * bitmap.pixelsHigh()), test.pixels.size()) << test.name;
        for (std::size_t index = 0; index < test.pixels.size(); ++index) {
            const int x = static_cast<int>(index) % bitmap.pixelsWide();
            const int y = static_cast<int>(index) / bitmap.pixelsWide();
            EXPECT_EQ(bitmap.pixel(x, y), test.pixels[index]) << test.name << " pixel " << index;
        }
    }
}

TEST(ICOReaderTest, PNGMembersJoinTheImageWhoseSizeIsTheLargest) {
    const LinuxImageCodec codec;
    const Bytes png = *codec.encodePNG(*ImageRepresentation::filled(3, 3, {0, 0, 255, 255}));
    const Bytes small = bitmapMember(1, 1, 32, {}, {0, 0, 0, 255}, {});
    const Expected<Image, Error> image = codec.decode(icoFile({small, png}));
    ASSERT_TRUE(image) << image.error().debugDescription();
    // Members keep their file order, so index 1 is the PNG. The image takes its 3 by 3 size, not
    // that of the first member.
    EXPECT_EQ(image->representations().size(), 2u);
    EXPECT_EQ(image->size(), (Size{3, 3}));
    EXPECT_EQ(image->representations()[1].pixel(1, 1), (PremultipliedPixel{0, 0, 255, 255}));
}

TEST(ICOReaderTest, DamagedFilesFailOrLoseOnlyTheirDamagedMembers) {
    const Bytes good = bitmapMember(1, 1, 32, {}, {0, 0, 0, 255}, {});
    Bytes pointingOutside = icoFile({good});
    // Overwrites the first entry's offset. Added to the 44-byte member in 32 bits it would wrap to
    // 28, which lies inside the 66-byte file, so a bounds check must not rely on that sum.
    put(pointingOutside, 6 + 12, 0xFFFFFFF0u, 4);
    Bytes hugeBitmap = bitmapMember(1, 1, 32, {}, {0, 0, 0, 255}, {});
    // The header now claims 100,000 pixels across with four bytes of colour behind it.
    put(hugeBitmap, 4, 100'000, 4);
    // 64 by 64 pixels at 4 bytes need 16,384 bytes of rows; three are given.
    Bytes shortRows = bitmapMember(64, 64, 32, {}, {1, 2, 3}, {});
    Bytes sixteenBits = bitmapMember(1, 1, 16, {}, {0, 0, 0, 0}, {});
    Bytes truncatedDirectory = icoFile({good});
    // Ten bytes hold the header and only 4 of the 16 bytes of the first entry.
    truncatedDirectory.resize(10);
    for (const Bytes& damaged : {pointingOutside, icoFile({hugeBitmap}), icoFile({shortRows}), icoFile({sixteenBits}),
                                 truncatedDirectory, Bytes{0, 0, 1, 0}}) {
        const Expected<Image, Error> image = decodeICO(damaged, nullptr);
        ASSERT_FALSE(image);
        EXPECT_TRUE(image.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    }
    // With a sound member beside it, a damaged one is left out and the file still decodes.
    const Expected<Image, Error> kept = decodeICO(icoFile({hugeBitmap, good}), nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->representations().size(), 1u);
}

} // namespace
} // namespace zelmar::platform::linux_host
