/*
 * Checks HEIF reading at two levels: through LinuxImageCodec for whole and reduced pictures, and
 * through readHEIF and heifDimensions for damaged input. The good picture comes from a fixture on
 * disk, and most of the damaged inputs are made from its bytes in memory. The last test looks at
 * when the decoder library is mapped, which needs a process that has read no picture yet.
 */
#include "platform/linux/images/heif_reader.h"
#include "platform/linux/images/linux_image_codec.h"

#include "support/platform/loaded_libraries.h"
#include "support/test_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelmar::platform::linux_host {
namespace {

// A 24 by 16 picture, its left half red and its right half blue, encoded once with heif-enc.
Bytes fixture(const char* name) {
    // A file that can't be opened gives empty Bytes, not an error. The stream-buffer iterators
    // copy every byte, whitespace included.
    std::ifstream file(std::filesystem::path(zelmar::test_paths::testFixtures()) / "platform/linux/fixtures" / name,
                       std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Bytes halves() {
    return fixture("halves.heic");
}

// Lossy coding keeps colours near, not equal.
bool isRed(PremultipliedPixel pixel) {
    // The wide margins allow for coding loss and averaging; alpha has no such margin and must be
    // fully opaque.
    return pixel.red > 180 && pixel.green < 80 && pixel.blue < 80 && pixel.alpha == 255;
}
bool isBlue(PremultipliedPixel pixel) {
    return pixel.blue > 180 && pixel.red < 80 && pixel.green < 80 && pixel.alpha == 255;
}

TEST(HEIFReaderTest, TheCodecReadsHEICPicturesWholeAndReduced) {
    const Bytes data = halves();
    ASSERT_EQ(imageTypeOf(data), ImageType::heic);
    const LinuxImageCodec codec;
    EXPECT_EQ(codec.imageSourceProperties(data), (ImageSourceProperties{1, 24, 16}));
    struct Case {
        const char* name;
        Expected<Image, Error> image;
        int wide;
        int high;
    };
    // The limit applies to the longer side and the other follows: 24 by 16 at 12 is halved to 12
    // by 8, and at 6 it is quartered to 6 by 4. A limit of 100 does not enlarge the picture.
    const Case cases[] = {
        {"decode", codec.decode(data), 24, 16},
        {"icon at 12 pixels", codec.decodeIcon(data, 12), 12, 8},
        {"thumbnail at 6 pixels", codec.thumbnail(data, 6), 6, 4},
        {"thumbnail larger than the picture", codec.thumbnail(data, 100), 24, 16},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.image) << row.image.error().debugDescription();
        const ImageRepresentation& bitmap = row.image->representations().front();
        EXPECT_EQ(bitmap.pixelsWide(), row.wide);
        EXPECT_EQ(bitmap.pixelsHigh(), row.high);
        EXPECT_EQ(row.image->size(), (Size{double(row.wide), double(row.high)}));
        // Samples lie one column in from each edge, away from the middle where red and blue blend.
        // At 6 pixels wide they are columns 1 and 4, with the border between 2 and 3.
        EXPECT_TRUE(isRed(bitmap.pixel(1, row.high / 2)));
        EXPECT_TRUE(isBlue(bitmap.pixel(row.wide - 2, row.high / 2)));
    }
}

TEST(HEIFReaderTest, DamagedOrOversizedDataFailsAsACorruptFile) {
    const Bytes data = halves();
    Bytes truncated(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2));
    Bytes scrambled = data;
    // The first 40 bytes stay intact, so the damage lies beyond the start of the file. XOR with a
    // nonzero value changes each byte it touches.
    for (std::size_t offset = 40; offset < scrambled.size(); offset += 7) {
        scrambled[offset] ^= 0x5a;
    }
    Bytes headerOnly(data.begin(), data.begin() + 32);
    struct Case {
        const char* name;
        Bytes data;
        HEIFReadOptions options;
    };
    // Every row must end in the same Cocoa error, whatever the cause. "larger than the bound" uses
    // the undamaged bytes, so only the 16 in its options can make it fail.
    const Case cases[] = {
        {"truncated", truncated, {}},
        {"scrambled", scrambled, {}},
        {"header only", headerOnly, {}},
        {"larger than the bound", data, {std::nullopt, 16}},
        {"too many bytes", Bytes(kMaxHEIFBytes + 1, 0), {}},
        // The pictures made into a grid of damaged tiles: 24 by 16 declared, 63 by 45 decoded, and
        // pixels the decoder never wrote.
        {"decoded at another size than declared", fixture("damaged-grid.heic"), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Expected<ImageRepresentation, Error> read = readHEIF(row.data, row.options);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile))
            << read.error().debugDescription();
    }
    // Asking for dimensions reports failure as an empty result, without an error to inspect.
    EXPECT_FALSE(heifDimensions(truncated));
}

// A process that never reads a HEIF picture never maps the decoder: run in a fresh process of its
// own, since other tests of this one read pictures.
TEST(HEIFReaderTest, TheDecoderIsLoadedOnlyWhenAPictureIsRead) {
    // The "threadsafe" style starts the test binary anew for the child, where the "fast" style
    // would only fork and inherit the libraries already mapped here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the library was absent before, the
    // picture's dimensions were read, and the library is mapped afterwards. The first check has to
    // be taken before the read.
    EXPECT_EXIT(
        {
            const bool loadedBefore = test_support::libraryIsLoaded(kHEIFLibrary);
            const bool read = heifDimensions(halves()).has_value();
            std::exit(!loadedBefore && read && test_support::libraryIsLoaded(kHEIFLibrary) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zelmar::platform::linux_host
