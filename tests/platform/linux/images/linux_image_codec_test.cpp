/*
 * Tests the Linux image codec from end to end: PNG and TIFF writing, PNG and icon family reading,
 * reduced icons and thumbnails, and the properties told before decoding. Results are compared with
 * independent references: libpng's own writer, a small LZW reader, the `resampled` function and
 * sums worked out by hand. Where memory matters, a DecodeMemoryMeter shared with the codec records
 * decode counts and peak bytes, and the tests check these against fixed bounds.
 */
#include "platform/linux/images/linux_image_codec.h"

#include "support/images/png_files.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <vector>

namespace zelmar::platform::linux_host {
namespace {

// Even columns are opaque and odd ones fully transparent with zero colour, so the pixels are valid
// premultiplied values and survive the trip through unpremultiplied PNG exactly. Pixel (2, 1) has
// 2 * 37 + 11 = 85, giving {85, 42, 7, 255}. Averaging neighbours mixes the two alphas, which
// shows errors in weighting.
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

using test_support::icnsFamily;
using test_support::oneBitPNGOfZeros;

// `bitmap` written by libpng's own writer (unpremultiplied RGBA), interlaced or not.
Bytes libpngWritten(const ImageRepresentation& bitmap, bool interlaced) {
    return test_support::writePNG({bitmap.pixelsWide(), bitmap.pixelsHigh(), 8, PNG_COLOR_TYPE_RGBA, interlaced},
                                  [&](int y, std::uint8_t* row) {
                                      for (int x = 0; x < bitmap.pixelsWide(); ++x) {
                                          const PremultipliedPixel p = bitmap.pixel(x, y);
                                          const auto plain = [&](std::uint8_t c) {
                                              // Undoes the premultiplication with rounding: 100 at
                                              // alpha 128 becomes (25500 + 64) / 128 = 199. Alpha
                                              // 0 is handled apart to avoid dividing by zero, and
                                              // the clamp keeps the result within a byte.
                                              return static_cast<std::uint8_t>(
                                                  p.alpha == 0 ? 0 : std::min(255, (c * 255 + p.alpha / 2) / p.alpha));
                                          };
                                          std::uint8_t* out = row + static_cast<std::size_t>(x) * 4;
                                          out[0] = plain(p.red);
                                          out[1] = plain(p.green);
                                          out[2] = plain(p.blue);
                                          out[3] = p.alpha;
                                      }
                                  });
}

// A read of a 4096-pixel source to 128 pixels holds its 128² target (320 KiB with its sums), a
// row and libpng's state; the whole source would be 64 MiB.
constexpr std::size_t kReducedReadBound = 1024 * 1024;

// An independent reader of TIFF's LZW stream, to check the writer against.
Bytes lzwDecompress(const Bytes& stream) {
    std::vector<Bytes> table;
    const auto reset = [&] {
        // Codes 0 to 255 stand for single bytes. 256 (clear) and 257 (end) keep empty slots, so
        // the first learned string gets code 258.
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
    // Ends at the end code or when fewer bits remain than one code needs, so padding in the last
    // byte is not read as data.
    while (bitPosition + width <= stream.size() * 8) {
        std::uint32_t code = 0;
        for (int bit = 0; bit < width; ++bit, ++bitPosition) {
            // TIFF packs codes from the most significant bit of each byte down.
            code = (code << 1) | ((stream[bitPosition / 8] >> (7 - bitPosition % 8)) & 1);
        }
        if (code == 257) {
            break;
        }
        if (code == 256) {
            reset();
            width = 9;
            // The first code after a clear has no predecessor, so it must add no string to the
            // table.
            previous.reset();
            continue;
        }
        Bytes entry;
        if (code < table.size()) {
            entry = table[code];
        } else {
            // The code names the string about to be added, which the writer used one step before
            // the reader can know it. That string is the previous one plus its own first byte. The
            // stream must be well formed: a first code after a clear is never beyond the table.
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
        // TIFF widens its codes one entry early: with 511 slots filled, 511 + 1 reaches 512 and
        // the next code has 10 bits. The width stops at 12. An error of one here would misread
        // everything that follows.
        if (table.size() + 1 >= (1u << width) && width < 12) {
            ++width;
        }
    }
    return out;
}

TEST(LinuxImageCodec, PNGRoundTripKeepsPremultipliedPixels) {
    const LinuxImageCodec codec;
    const ImageRepresentation bitmap = gradient(13, 5);
    auto png = codec.encodePNG(bitmap);
    ASSERT_TRUE(png);
    EXPECT_EQ(imageTypeOf(*png), ImageType::png);
    auto image = codec.decode(*png);
    ASSERT_TRUE(image) << image.error().description;
    ASSERT_EQ(image->representations().size(), 1u);
    // Pixels are compared premultiplied on both sides, although the PNG in between stores them
    // unpremultiplied.
    EXPECT_EQ(image->representations()[0].pixels(), bitmap.pixels());
    EXPECT_EQ(image->size(), (Size{13, 5}));
}

TEST(LinuxImageCodec, AStoredPNGIsWrittenRowByRowAndHoldsItsRowsAsTheyAre) {
    const LinuxImageCodec codec;
    Bytes png;
    std::vector<int> asked;
    const auto fill = [&](int y, std::span<std::uint8_t> row) {
        asked.push_back(y);
        for (std::size_t x = 0; x < row.size() / 4; ++x) {
            // x * 3 + y * 20 is at most 117 + 100 = 217, so no value wraps, and each of the two
            // pixels checked below has its own: (3, 2) gives 49 and (39, 5) gives 217.
            const auto value = static_cast<std::uint8_t>(x * 3 + static_cast<std::size_t>(y) * 20);
            std::copy_n(std::array<std::uint8_t, 4>{value, 10, 200, 255}.begin(), 4, row.begin() + x * 4);
        }
    };
    // The sink may be called with pieces of any length, so it appends them.
    ASSERT_TRUE(writeStoredPNG(
        40, 6, fill, [&](std::span<const std::uint8_t> bytes) { png.insert(png.end(), bytes.begin(), bytes.end()); }));
    // Each row is asked for once and from the top down, which lets a caller produce rows as they
    // are needed.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_GE(png.size(), std::size_t{6 * 161}) << "a filter byte before each row of 160 bytes, nothing deflated";
    const Expected<Image, Error> decoded = codec.decode(png);
    ASSERT_TRUE(decoded) << decoded.error().description;
    const ImageRepresentation& pixels = decoded->representations().front();
    EXPECT_EQ(pixels.pixelsWide(), 40);
    EXPECT_EQ(pixels.pixel(3, 2), (PremultipliedPixel{49, 10, 200, 255}));
    EXPECT_EQ(pixels.pixel(39, 5), (PremultipliedPixel{217, 10, 200, 255}));

    const auto failing = [](std::span<const std::uint8_t>) { throw std::runtime_error("disk full"); };
    // An exception from the sink passes through the writer to the caller.
    EXPECT_THROW(static_cast<void>(writeStoredPNG(40, 6, fill, failing)), std::runtime_error);
    // An empty width is refused before any output: the sink throws, so a single call to it would
    // fail this check with an exception.
    EXPECT_FALSE(writeStoredPNG(0, 6, fill, failing));
}

TEST(LinuxImageCodec, IconFamiliesYieldTheirPNGMembersWithPointSizes) {
    const LinuxImageCodec codec;
    const Bytes small = *codec.encodePNG(*ImageRepresentation::filled(32, 32, {0, 0, 255, 255}));
    const Bytes large = *codec.encodePNG(*ImageRepresentation::filled(64, 64, {255, 0, 0, 255}));
    // Points come from the member's type and not from its pixels: "ic07" means 128 points although
    // its PNG is only 64 pixels wide. The "TOC " entry is no picture and yields no representation.
    const Bytes family = icnsFamily({{"ic12", small}, {"TOC ", Bytes(8)}, {"ic07", large}});
    auto image = codec.decode(family);
    ASSERT_TRUE(image) << image.error().description;
    ASSERT_EQ(image->representations().size(), 2u);
    EXPECT_EQ(image->representations()[0].size(), (Size{32, 32}));
    EXPECT_EQ(image->representations()[0].pixelsWide(), 32);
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
    // The first member's big-endian length is at bytes 12 to 15, after the 8-byte family header
    // and the 4-byte type. Setting byte 13 raises it to more than 16 million, far beyond the data.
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
    // Whole and reduced reads take the same inputs and must report the same error, so callers need
    // to handle only one.
    for (const auto& [name, data] : cases) {
        auto image = codec.decode(data);
        ASSERT_FALSE(image) << name;
        EXPECT_TRUE(image.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile)) << name;
        auto icon = codec.decodeIcon(data, 64);
        ASSERT_FALSE(icon) << name;
        EXPECT_TRUE(icon.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile)) << name;
    }
    EXPECT_TRUE(codec.decode(overlong)) << "a family shorter than declared is read as far as it goes";
    EXPECT_TRUE(codec.decodeIcon(overlong, 64));
}

TEST(LinuxImageCodec, HostileIconsAreRefusedOrReducedWithinASmallMemoryBound) {
    auto meter = std::make_shared<DecodeMemoryMeter>();
    const LinuxImageCodec codec(meter);

    // At one bit a pixel the rows come to 32 MiB, yet zeros deflate to under 1 MiB; as RGBA the
    // picture would take 1 GiB. The size of the file therefore says little about the cost of
    // decoding it.
    const Bytes huge = oneBitPNGOfZeros(16384, 16384);
    ASSERT_LT(huge.size(), 1024u * 1024u) << "the test sends little";
    auto refused = codec.decodeIcon(huge, 128);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    // The meter keeps the largest peak so far, so this tight bound has to be checked before the
    // larger read below.
    EXPECT_LT(meter->largestPeakBytes(), 256u * 1024u) << "refused from its header";

    auto reduced = codec.decodeIcon(oneBitPNGOfZeros(4096, 4096), 128);
    ASSERT_TRUE(reduced) << reduced.error().description;
    ASSERT_EQ(reduced->representations().size(), 1u);
    const ImageRepresentation& bitmap = reduced->representations().front();
    EXPECT_EQ(bitmap.pixelsWide(), 128);
    EXPECT_EQ(bitmap.pixelsHigh(), 128);
    EXPECT_EQ(reduced->byteCost(), 128u * 128u * 4u);
    // A zero bit in a grey PNG is black, and a picture without transparency comes out opaque.
    EXPECT_EQ(bitmap.pixel(64, 64), (PremultipliedPixel{0, 0, 0, 255}));
    EXPECT_EQ(reduced->size(), (Size{128, 128})) << "a PNG's points are its pixels";
    EXPECT_LE(meter->largestPeakBytes(), kReducedReadBound);

    // Many large members, and one too large to read: only the one closest above 128 pixels is read.
    const Bytes large = oneBitPNGOfZeros(4096, 4096);
    const Bytes family = icnsFamily({{"ic10", large},
                                     {"ic10", large},
                                     {"ic09", oneBitPNGOfZeros(2048, 2048)},
                                     {"ic14", oneBitPNGOfZeros(16384, 16384)},
                                     {"ic10", large},
                                     {"ic08", oneBitPNGOfZeros(1024, 1024)},
                                     {"ic10", large}});
    // The counter runs on over all reads of this codec, so only the difference belongs to the next
    // call.
    const std::size_t readsBefore = meter->decodeCount();
    auto icon = codec.decodeIcon(family, 128);
    ASSERT_TRUE(icon) << icon.error().description;
    EXPECT_EQ(meter->decodeCount() - readsBefore, 1u);
    ASSERT_EQ(icon->representations().size(), 1u);
    EXPECT_EQ(icon->representations().front().pixelsWide(), 128);
    // The "ic08" member is 1024 pixels wide here; reduced to 128 it keeps an eighth of its 256
    // points, which is 32.
    EXPECT_EQ(icon->size(), (Size{32, 32})) << "the 256-point member at an eighth of its pixels";
    EXPECT_LE(meter->largestPeakBytes(), kReducedReadBound);
}

TEST(LinuxImageCodec, IconFamiliesAreReadFromTheMemberClosestAtOrAboveTheSize) {
    const LinuxImageCodec codec;
    // The red value equals the side, so any pixel of the result tells which member it was read
    // from.
    const auto member = [&](int side, std::uint8_t red) {
        return *codec.encodePNG(*ImageRepresentation::filled(side, side, {red, 0, 0, 255}));
    };
    // The broken "ic08" must be passed over: it would be the largest by type, and the request for
    // 500 pixels would otherwise land on it.
    const Bytes family = icnsFamily({{"ic11", member(32, 32)},
                                     {"ic07", member(128, 128)},
                                     {"TOC ", Bytes(8)},
                                     {"icp6", member(64, 64)},
                                     {"ic08", bytesFromString("not a png member")}});
    struct Case {
        int pixelDimension;
        std::uint8_t member;
        int pixels;
        double points;
    };
    // Each row gives the size asked for, the member chosen, then the resulting pixels and points.
    // 40 skips the 32-pixel member and reduces the 64. 500 exceeds them all and gets the largest,
    // 128, without enlarging. 0 counts as one pixel: 1/32 of the 16 points of "ic11" is 0.5.
    const std::vector<Case> cases = {
        {16, 32, 16, 8},   {32, 32, 32, 16},     {40, 64, 40, 40}, {64, 64, 64, 64},
        {65, 128, 65, 65}, {500, 128, 128, 128}, {0, 32, 1, 0.5},
    };
    for (const Case& test : cases) {
        auto icon = codec.decodeIcon(family, test.pixelDimension);
        ASSERT_TRUE(icon) << test.pixelDimension;
        const ImageRepresentation& bitmap = icon->representations().front();
        EXPECT_EQ(bitmap.pixel(0, 0).red, test.member) << test.pixelDimension;
        EXPECT_EQ(bitmap.pixelsWide(), test.pixels) << test.pixelDimension;
        EXPECT_EQ(icon->size(), (Size{test.points, test.points})) << test.pixelDimension;
    }
}

TEST(LinuxImageCodec, ReducedReadsAverageTheSourceAndInterlacedImagesReadAlike) {
    const LinuxImageCodec codec;
    const ImageRepresentation bitmap = gradient(8, 4);
    const Bytes plain = libpngWritten(bitmap, false);
    const Bytes interlaced = libpngWritten(bitmap, true);
    auto reduced = codec.decodeIcon(plain, 4);
    ASSERT_TRUE(reduced) << reduced.error().description;
    // Reading row by row into the target must give the same pixels as decoding everything and
    // resampling it: 8 by 4 becomes 4 by 2, in boxes of 2 by 2.
    EXPECT_EQ(reduced->representations().front(), *resampled(bitmap, 4, 2))
        << "each target pixel averages the four it covers";
    EXPECT_EQ(codec.decodeIcon(interlaced, 4)->representations().front(), reduced->representations().front());

    // Odd sizes leave some of the seven passes without pixels.
    for (const auto& [wide, high] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{3, 9}}) {
        const ImageRepresentation odd = gradient(wide, high);
        const Bytes oddPlain = libpngWritten(odd, false);
        const Bytes oddInterlaced = libpngWritten(odd, true);
        EXPECT_EQ(codec.decode(oddInterlaced)->representations().front().pixels(), odd.pixels()) << wide;
        const ImageRepresentation oddReduced = codec.decodeIcon(oddPlain, 5)->representations().front();
        // The target's size is taken from the result, so this compares the weighting and leaves
        // the rounding of the shorter side open.
        EXPECT_EQ(oddReduced.pixels(), resampled(odd, oddReduced.pixelsWide(), oddReduced.pixelsHigh())->pixels())
            << wide << ": partly covered source pixels count by the share they cover";
        EXPECT_EQ(codec.decodeIcon(oddInterlaced, 5)->representations().front(),
                  codec.decodeIcon(oddPlain, 5)->representations().front())
            << wide;
    }
}

TEST(LinuxImageCodec, ImageSourcesTellTheirImagesAndTheFirstOnesSizeBeforeDecoding) {
    const LinuxImageCodec codec;
    const Bytes png = *codec.encodePNG(gradient(12, 7));
    const Bytes member = *codec.encodePNG(gradient(5, 3));
    // Twelve bytes hold the 8-byte PNG signature and half of the first chunk's 8-byte header:
    // enough to recognise the type, too little for the dimensions.
    const Bytes headerless(png.begin(), png.begin() + 12);
    struct Case {
        const char* name;
        Bytes data;
        ImageSourceProperties expected;
    };
    // The count covers PNG members only, so "TOC " is not included, and the size is that of the
    // first picture in file order, 5 by 3, not the largest. Data with no picture gives default
    // properties.
    const std::vector<Case> cases = {
        {"png", png, {1, 12, 7}},
        {"icon family", icnsFamily({{"TOC ", Bytes(8)}, {"ic12", member}, {"ic07", png}}), {2, 5, 3}},
        {"png without its header", headerless, {1, std::nullopt, std::nullopt}},
        {"icon family without png members", icnsFamily({{"TOC ", Bytes(8)}}), {}},
        {"text", bytesFromString("not an image"), {}},
        {"empty", Bytes(), {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(codec.imageSourceProperties(test.data), test.expected) << test.name;
    }
}

TEST(LinuxImageCodec, ThumbnailsOfLargePicturesAreReadRowByRowWithinTheirBound) {
    auto meter = std::make_shared<DecodeMemoryMeter>();
    const LinuxImageCodec codec(meter);
    // Beyond 4096 a side each row is averaged across before it is summed down: columns alternate
    // one white and two black, so a 16-column box averages 5 or 6 sixteenths of white.
    const int wide = 16384;
    // 1040 rows in boxes of 16 make 65 target rows, matching the 16 columns per box across.
    const int high = 1040;
    const Bytes stripes =
        test_support::writePNG({wide, high, 1, PNG_COLOR_TYPE_GRAY, false}, [&](int, std::uint8_t* row) {
            for (int x = 0; x < wide; x += 3) {
                // Eight pixels share a byte, the leftmost in the highest bit. The bits are only
                // ever added, which relies on the row arriving zeroed.
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        });
    auto thumbnail = codec.thumbnail(stripes, 1024);
    ASSERT_TRUE(thumbnail) << thumbnail.error().description;
    const ImageRepresentation& bitmap = thumbnail->representations().front();
    ASSERT_EQ(bitmap.pixelsWide(), 1024);
    ASSERT_EQ(bitmap.pixelsHigh(), 65);
    EXPECT_EQ(thumbnail->size(), (Size{1024, 65}));
    for (int x = 0; x < bitmap.pixelsWide(); ++x) {
        // Counts the white columns of this box anew. Box 0 covers columns 0 to 15 and has 6 (0, 3,
        // ... 15), so 95.6; box 1 has 5, so 79.7. The tolerance of 1 covers rounding.
        int whites = 0;
        for (int column = x * 16; column < x * 16 + 16; ++column) {
            whites += column % 3 == 0 ? 1 : 0;
        }
        const double exact = whites * 255.0 / 16;
        const PremultipliedPixel pixel = bitmap.pixel(x, 32);
        ASSERT_NEAR(pixel.red, exact, 1) << x;
        ASSERT_EQ(pixel.alpha, 255) << x;
    }
    // A fixed 2 MiB plus 20 bytes for each target pixel, the same rate as the 320 KiB for 128²
    // pixels above. The bound follows the thumbnail's size, not the 16384-pixel source.
    EXPECT_LE(meter->largestPeakBytes(), 2 * 1024 * 1024 + 1024u * 65 * 20);

    struct Case {
        const char* name;
        Bytes data;
        std::optional<int> maxPixelSize;
        int pixelsWide;
        int pixelsHigh;
    };
    // The shorter side is scaled and rounded: 3384 * 374 / 6016 = 210.4 gives 210, and at 2048 it
    // is exactly 1152. A limit of 0 still yields one pixel. For an icon family the first member is
    // read, whatever the limit.
    const std::vector<Case> cases = {
        {"reduced to its limit", oneBitPNGOfZeros(6016, 3384), 374, 374, 210},
        {"smaller than its limit", oneBitPNGOfZeros(300, 200), 300, 300, 200},
        {"without a limit, at most the largest thumbnail", oneBitPNGOfZeros(6016, 3384), std::nullopt, 2048, 1152},
        {"an impossible limit", oneBitPNGOfZeros(300, 200), 0, 1, 1},
        {"an icon family's first member", icnsFamily({{"ic10", oneBitPNGOfZeros(64, 32)}, {"ic07", Bytes(8)}}), 16, 16,
         8},
    };
    for (const Case& test : cases) {
        auto made = codec.thumbnail(test.data, test.maxPixelSize);
        ASSERT_TRUE(made) << test.name << ": " << made.error().description;
        EXPECT_EQ(made->representations().front().pixelsWide(), test.pixelsWide) << test.name;
        EXPECT_EQ(made->representations().front().pixelsHigh(), test.pixelsHigh) << test.name;
    }

    // 30,000 pixels wide: refused from the header, having cost little.
    const Bytes huge = oneBitPNGOfZeros(30000, 100);
    // The dimensions can still be told for a picture that is too large to decode.
    EXPECT_EQ(codec.imageSourceProperties(huge), (ImageSourceProperties{1, 30000, 100}));
    const std::size_t before = meter->largestPeakBytes();
    auto refused = codec.thumbnail(huge, 374);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    // An unchanged maximum shows that the refused read never needed more memory than the earlier
    // ones.
    EXPECT_EQ(meter->largestPeakBytes(), before);
    for (const Bytes& bad : {bytesFromString("not an image"), Bytes(), icnsFamily({})}) {
        EXPECT_FALSE(codec.thumbnail(bad, 64));
    }
}

TEST(LinuxImageCodec, TIFFIsLZWCompressedAssociatedAlphaRGBA) {
    const LinuxImageCodec codec;
    const ImageRepresentation bitmap = gradient(40, 30);
    auto tiff = codec.encodeTIFF(bitmap);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(imageTypeOf(*tiff), ImageType::tiff);
    // Skips to the compressed strip: the 8-byte header, a 2-byte entry count, 11 entries of 12
    // bytes, the 4-byte link to the next directory and 8 bytes of values stored outside the
    // entries, 154 in all. A tag added to the writer moves the strip, and this sum has to follow.
    const Bytes strip(tiff->begin() + 8 + 2 + 11 * 12 + 4 + 8, tiff->end());
    EXPECT_EQ(lzwDecompress(strip), bitmap.pixels());
}

TEST(LinuxImageCodec, LZWStreamsSurviveTableResets) {
    Bytes data;
    for (int index = 0; index < 200000; ++index) {
        // The first term repeats every 251 bytes, while the shifted one changes every 512, so
        // learned strings keep going stale and the 12-bit code space fills up several times. The
        // product stays below 2^31 for 200,000 steps, so the int does not overflow.
        data.push_back(static_cast<std::uint8_t>((index * 7919) % 251 ^ (index >> 9)));
    }
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(data)), data);
    // No input at all must still make a stream that the reader can finish, and a single byte is
    // the shortest one with data.
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(Bytes())), Bytes());
    EXPECT_EQ(lzwDecompress(tiffLZWCompress(Bytes{42})), Bytes{42});
}

} // namespace
} // namespace zelmar::platform::linux_host
