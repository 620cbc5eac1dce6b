/*
 * Checks the average luminance of the wallpaper behind a rectangle and the choice of dark or light
 * names that rests on it. Several tests average a capture twice, with a WallpaperLuminanceMemo and
 * with a null one, and want equal answers; the varied picture is also averaged by a plain pixel
 * loop. The memo keeps averages per pixel rectangle and sums per band or row, so the order of
 * requests within a test decides what is kept. Sampler tests run on a ManualExecutor and a
 * ManualClock, so queued work waits for runUntilIdle.
 */
#include "palette/root_view/contrast/automatic_name_contrast.h"
#include "palette/root_view/contrast/backdrop_luminance.h"
#include "palette/root_view/contrast/palette_automatic_name_sampler.h"

#include "foundation/logging/log_sink.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/palette/palette_model_fixture.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

// A capture of one colour over the display (0, 0, 100, 100).
WallpaperSample uniform(std::uint8_t grey) {
    // Every pixel has the same value, so a rectangle anywhere on the display averages to that grey
    // alone. The null third member means no memo: each average of this sample is computed afresh.
    std::optional<ImageRepresentation> pixels = ImageRepresentation::filled(8, 8, {grey, grey, grey, 255});
    return {std::make_shared<const Image>(Size{8, 8}, std::vector{std::move(*pixels)}), Rect(0, 0, 100, 100), nullptr};
}

// The sRGB decoding written out as a reference apart from linearizedComponent: a straight segment
// up to 0.04045, a power curve above it. For 0.5 it gives (0.555 / 1.055)^2.4, about 0.214.
double srgbDecoded(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

TEST(BackdropLuminance, TheLinearizingCurveFollowsSRGBDecoding) {
    for (const double encoded : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        SCOPED_TRACE(encoded);
        // The tolerance leaves room for a curve that approximates the decoding. Of the values
        // listed, only 0.0 falls on the straight segment.
        EXPECT_NEAR(linearizedComponent(encoded), srgbDecoded(encoded), 0.002);
    }
    // Input outside 0 to 1 is clamped to the exact end values, so a component that rounding pushes
    // past 1 cannot raise a luminance above white's.
    EXPECT_EQ(linearizedComponent(-1), 0);
    EXPECT_EQ(linearizedComponent(2), 1);
}

TEST(BackdropLuminance, NamesTurnBlackAtTheContrastThreshold) {
    const double threshold = automaticNameContrastFilterAmount;
    // Black and white names contrast equally where (L + 0.05) / 0.05 equals 1.05 / (L + 0.05), by
    // the WCAG contrast ratio. Solved for L that is √0.0525 − 0.05, about 0.179.
    EXPECT_DOUBLE_EQ(threshold, std::sqrt(0.0525) - 0.05);
    struct Case {
        const char* name;
        double luminance;
        bool dark;
    } const cases[] = {
        {"black", 0, false},
        {"just below", threshold - 1e-9, false},
        {"at the threshold", threshold, true},
        {"just above", threshold + 1e-9, true},
        {"white", 1, true},
    };
    // The threshold itself counts as dark. The cases 1e-9 to either side pin the comparison down:
    // with > in place of >= the middle one would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contrastFillIsDark(c.luminance), c.dark);
    }
    // Mid grey (128) decodes to about 0.216, above the threshold; grey 110 to about 0.156, below.
    EXPECT_TRUE(contrastFillIsDark(*averageBackdropLuminance(uniform(128), Rect(10, 10, 20, 20))));
    EXPECT_FALSE(contrastFillIsDark(*averageBackdropLuminance(uniform(110), Rect(10, 10, 20, 20))));
    // The result is empty rather than 0, because 0 is a real answer, the average of a black
    // backdrop.
    EXPECT_FALSE(averageBackdropLuminance(uniform(128), Rect(300, 300, 10, 10))) << "off the capture";
}

// The pointer is taken by value so that the coroutine's frame shares ownership of the grey; a
// reference could dangle if the body ran after the call that made the task had returned.
Task<std::optional<ImageRepresentation>> pictureOf(std::shared_ptr<std::uint8_t> grey) {
    co_return ImageRepresentation::filled(8, 8, {*grey, *grey, *grey, 255});
}

// What lies behind a rectangle is averaged once per sampling image: asked again, the same answer
// comes from the image's memo; a new image of the display starts its own.
TEST(BackdropLuminance, AveragesAreKeptPerImageAndFollowANewImage) {
    // The services hold plain pointers to the executor and the clock, so both are declared before
    // the sampler and outlive it. The executor also serves as imageWork, so one runUntilIdle
    // carries a capture all the way to a sample.
    ManualExecutor main;
    ManualClock clock;
    auto grey = std::make_shared<std::uint8_t>(240);
    WallpaperSampler::Services services;
    services.main = &main;
    services.imageWork = &main;
    services.clock = &clock;
    services.sources = [] { return std::vector{WallpaperCaptureSource{1, Rect(0, 0, 100, 100), 1, std::nullopt}}; };
    services.capture = [grey](WallpaperCaptureSource) { return pictureOf(grey); };
    const std::shared_ptr<WallpaperSampler> sampler = WallpaperSampler::create(std::move(services));
    const Rect name(10, 10, 30, 10);
    EXPECT_FALSE(sampler->sample(name)) << "the first capture is under way";
    main.runUntilIdle();

    const std::optional<WallpaperSample> bright = sampler->sample(name);
    ASSERT_TRUE(bright && bright->luminance);
    const std::optional<double> first = averageBackdropLuminance(*bright, name);
    // The same image and frame without the memo, which forces the average to be taken from the
    // pixels again. Equality is exact: the memo must give back the very value computed.
    const WallpaperSample unkept{bright->image, bright->screenFrame, nullptr};
    EXPECT_EQ(averageBackdropLuminance(*bright, name), first);
    EXPECT_EQ(averageBackdropLuminance(unkept, name), first) << "kept as computed";
    ASSERT_TRUE(first);
    // Grey 240 decodes to about 0.87, far above the threshold, and the grey 20 captured next to
    // about 0.007, far below. An average left over from the old image would therefore fail the
    // last checks.
    EXPECT_TRUE(contrastFillIsDark(*first));

    *grey = 20;
    // Ageing the image is not enough by itself: the sample call that follows, whose result is
    // ignored, asks for the new capture, and runUntilIdle completes it. Only then does the next
    // sample show grey 20.
    clock.advance(WallpaperSampler::kMaximumImageAge + std::chrono::seconds(1));
    sampler->sample(name);
    main.runUntilIdle();
    const std::optional<WallpaperSample> dark = sampler->sample(name);
    ASSERT_TRUE(dark && dark->luminance);
    // Compares which memo each sample holds, not the contents. The old sample is still alive here,
    // so the new memo cannot have reused the old one's address.
    EXPECT_NE(dark->luminance, bright->luminance);
    const std::optional<double> second = averageBackdropLuminance(*dark, name);
    ASSERT_TRUE(second);
    EXPECT_FALSE(contrastFillIsDark(*second)) << "the new image's average, not the old one's";
    EXPECT_EQ(second, averageBackdropLuminance(WallpaperSample{dark->image, dark->screenFrame, nullptr}, name));
}

// 50 by `high` pixels over the display (0, 0, 100, 2 × high), every pixel different, a band of
// translucent pixels across rows 10 ..< 14 and a transparent block at the top left.
WallpaperSample varied(std::shared_ptr<WallpaperLuminanceMemo> memo, int high = 50) {
    constexpr int wide = 50;
    Bytes bytes;
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            // Across the translucent rows alpha climbs from 60 at x = 0 to 207 at x = 49, so an
            // average that ignored the weights would come out different.
            const int alpha = x < 8 && y < 8 ? 0 : (y >= 10 && y < 14 ? 60 + 3 * x : 255);
            // Components are stored premultiplied, scaled by alpha and rounded down: 200 at alpha
            // 60 becomes 47. No component can then exceed its alpha. The remainder by 256 keeps
            // each one within a byte before scaling.
            for (const int component : {(x * 5 + y) % 256, (y * 7) % 256, (x * y) % 256}) {
                bytes.push_back(static_cast<std::uint8_t>(component * alpha / 255));
            }
            bytes.push_back(static_cast<std::uint8_t>(alpha));
        }
    }
    std::optional<ImageRepresentation> pixels =
        ImageRepresentation::make(wide, high, Size{double(wide), double(high)}, bytes);
    return {std::make_shared<const Image>(Size{double(wide), double(high)}, std::vector{std::move(*pixels)}),
            Rect(0, 0, 100, 2.0 * high), std::move(memo)};
}

// The average taken pixel by pixel, as the platform's filters take it.
std::optional<double> averagedByHand(const WallpaperSample& sample, int x0, int y0, int x1, int y1) {
    // The bounds are half-open, x0 and y0 included, x1 and y1 not. The loop does not check them,
    // so they must lie within the image.
    const ImageRepresentation& pixels = sample.image->representations().front();
    double sum = 0;
    double weight = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const PremultipliedPixel pixel = pixels.pixel(x, y);
            // A transparent pixel carries no weight, and dividing by its alpha below would be a
            // division by zero.
            if (pixel.alpha == 0) {
                continue;
            }
            const double alpha = pixel.alpha / 255.0;
            // Dividing by alpha undoes the premultiplication before the curve is applied, which
            // matters because the curve is not linear. A stored 47 at alpha 60 is read as 47 / 60,
            // about 0.78, and then counts with weight 60 / 255, about 0.24.
            sum += alpha *
                   linearizedLuma(pixel.red / 255.0 / alpha, pixel.green / 255.0 / alpha, pixel.blue / 255.0 / alpha);
            weight += alpha;
        }
    }
    // With nothing visible there is no average; the case within the transparent block ends here
    // with an empty result.
    return weight > 0 ? std::optional<double>(sum / weight) : std::nullopt;
}

// A palette that grows along its edge asks for a new rectangle on every frame, over the same rows:
// they are summed once across the image. Names that move under the pointer ask for short rectangles
// a little further along each frame: their rows are summed once each. Every average taken from
// those sums is the one taken pixel by pixel.
TEST(BackdropLuminance, RectanglesOverTheSameRowsAreAveragedFromOneBandOrTheirRowsSums) {
    // One memo serves all the cases in turn, so the expected banded and rowed values depend on the
    // cases before. Reordering or inserting a case can change those that follow.
    const auto memo = std::make_shared<WallpaperLuminanceMemo>();
    const WallpaperSample kept = varied(memo);
    const WallpaperSample unkept = varied(nullptr);
    struct Case {
        const char* name;
        // Screen y runs upwards, rows downwards: Rect(10, 68, 60, 12) has its top at 80, so its
        // rows run from (100 − 80) / 2 = 10 to (100 − 68) / 2 = 16. Partly covered pixels count
        // whole: Rect(20.5, 72.5, 15, 7) spans columns 10.25 to 17.75, which become 10 to 18.
        Rect screenRect;
        // The pixels it covers, one to two points, rows down from the top.
        int x0, y0, x1, y1;
        // The wide bodies get a band at their first request. The rectangles 6 to 10 pixels wide
        // get none, not even the tall one with its 40 rows.
        bool banded;
        // Its first and last rows are summed: each was asked for before.
        bool rowed;
    } const cases[] = {
        {"a palette's body", Rect(10, 68, 60, 12), 5, 10, 35, 16, true, false},
        {"the body grown", Rect(4, 68, 76, 12), 2, 10, 40, 16, true, false},
        {"the body grown to the edges", Rect(0, 68, 100, 12), 0, 10, 50, 16, true, false},
        {"the body shrunk", Rect(30, 68, 50, 12), 15, 10, 40, 16, true, false},
        {"over the transparent block", Rect(0, 84, 100, 16), 0, 0, 50, 8, true, false},
        {"within the transparent block", Rect(0, 86, 14, 14), 0, 0, 7, 7, false, false},
        {"a name", Rect(40, 36, 12, 4), 20, 30, 26, 32, false, false},
        {"the name moved a pixel along", Rect(42, 36, 12, 4), 21, 30, 27, 32, false, true},
        {"the name moved a row up, onto a new row", Rect(42, 38, 12, 4), 21, 29, 27, 31, false, false},
        {"a name over the translucent rows", Rect(20, 72, 16, 8), 10, 10, 18, 14, false, false},
        {"the same pixels from within", Rect(20.5, 72.5, 15, 7), 10, 10, 18, 14, false, false},
        {"the name moved along", Rect(22, 72, 16, 8), 11, 10, 19, 14, false, true},
        {"a tall narrow body", Rect(10, 10, 20, 80), 5, 5, 15, 45, false, false},
    };
    // A row is summed at its second use. The name over rows 30 and 31 is the first use, the same
    // name a pixel along the second; moved up to rows 29 and 30 it meets row 29 for the first
    // time, so rowed is false although row 30 is kept. The rectangle covering the same pixels from
    // within is answered by the kept average and adds no use, so its rows are summed only at the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> average = averageBackdropLuminance(kept, c.screenRect);
        // Exact equality on purpose: bands, row sums and single pixels must all lead to the same
        // double. Only the loop by hand, which adds up in its own way, is allowed a difference of
        // 1e-9.
        EXPECT_EQ(average, averageBackdropLuminance(unkept, c.screenRect)) << "as taken pixel by pixel";
        const std::optional<double> byHand = averagedByHand(kept, c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(average.has_value(), byHand.has_value());
        if (average) {
            EXPECT_NEAR(*average, *byHand, 1e-9);
        }
        EXPECT_EQ(memo->band(c.y0, c.y1) != nullptr, c.banded);
        EXPECT_EQ(memo->row(c.y0) != nullptr && memo->row(c.y1 - 1) != nullptr, c.rowed);
        const std::optional<WallpaperLuminanceMemo::PixelRect> area = backdropPixelArea(kept, c.screenRect);
        EXPECT_EQ(area, (WallpaperLuminanceMemo::PixelRect{c.x0, c.y0, c.x1, c.y1}));
    }
}

// Rows are summed for the first rows asked for twice; names over further rows are averaged pixel
// by pixel, to the same averages, until rows left unused make room.
TEST(BackdropLuminance, NamesBeyondTheKeptRowsAreAveragedPixelByPixel) {
    const auto memo = std::make_shared<WallpaperLuminanceMemo>();
    // Twenty rows more than the memo keeps, so the last twenty find no room in the first loop.
    constexpr int high = static_cast<int>(WallpaperLuminanceMemo::kKeptRows) + 20;
    const WallpaperSample kept = varied(memo, high);
    const WallpaperSample unkept = varied(nullptr, high);
    for (int row = 0; row < high; ++row) {
        SCOPED_TRACE(row);
        // A name one row high, a pixel further along with each row, and then one more.
        for (const int along : {0, 1}) {
            // The second name is shifted by a pixel because an identical rectangle would be
            // answered from the kept averages and not count as another use of the row. Row 0 is
            // the top one, hence high - row - 1. The furthest name ends at 60 points, still on the
            // display.
            const Rect name(2.0 * (row % 20 + along), 2.0 * (high - row - 1), 20, 2);
            EXPECT_EQ(averageBackdropLuminance(kept, name), averageBackdropLuminance(unkept, name));
            EXPECT_EQ(memo->row(row) != nullptr,
                      along == 1 && row < static_cast<int>(WallpaperLuminanceMemo::kKeptRows));
        }
    }
    EXPECT_EQ(memo->keptRowCount(), WallpaperLuminanceMemo::kKeptRows);
    EXPECT_FALSE(backdropPixelArea(WallpaperSample{}, Rect(0, 0, 10, 10))) << "no image, no pixels";

    // Names move on to the rows beyond and stay there: the rows left behind make room for theirs.
    constexpr int keptRows = static_cast<int>(WallpaperLuminanceMemo::kKeptRows);
    // Enough requests for row 0, last used at the start of the loop above, to count as stale.
    // Columns repeat every 7 and rows every 20, so a rectangle comes back only after 140 requests.
    for (std::uint64_t use = 0; use < 2 * WallpaperLuminanceMemo::kStaleRowUses; ++use) {
        const int row = keptRows + static_cast<int>(use % 20);
        const Rect name(2.0 * static_cast<double>(use % 7), 2.0 * (high - row - 1), 20, 2);
        ASSERT_EQ(averageBackdropLuminance(kept, name), averageBackdropLuminance(unkept, name)) << row;
    }
    EXPECT_FALSE(memo->row(0)) << "unused for long";
    EXPECT_TRUE(memo->row(keptRows)) << "in use";
    // Only an upper bound: rows that were let go need not all have been replaced yet.
    EXPECT_LE(memo->keptRowCount(), WallpaperLuminanceMemo::kKeptRows);
}

// Released rows are made again only for names that come back to them twice, as at first; the
// averages kept meanwhile stay.
TEST(WallpaperLuminanceMemo, ReleasedRowsAreMadeAgainOnlyForRowsUsedTwiceSince) {
    const auto memo = std::make_shared<WallpaperLuminanceMemo>();
    const WallpaperSample kept = varied(memo, 20);
    const WallpaperSample unkept = varied(nullptr, 20);
    // Both names cover row 14: the display is 40 points high and their top is at 12, so (40 − 12)
    // / 2. The four names in this test each start one pixel further along, so none finds a kept
    // average and each one uses the row.
    const Rect name(2, 10, 20, 2);
    const Rect moved(4, 10, 20, 2);
    ASSERT_EQ(averageBackdropLuminance(kept, name), averageBackdropLuminance(unkept, name));
    ASSERT_EQ(averageBackdropLuminance(kept, moved), averageBackdropLuminance(unkept, moved));
    ASSERT_GT(memo->keptRowCount(), 0u);

    memo->releaseRows();
    EXPECT_EQ(memo->keptRowCount(), 0u);
    // The memo is keyed by pixels, not screen points, so the name has to be converted before it
    // can be looked up.
    const std::optional<WallpaperLuminanceMemo::PixelRect> area = backdropPixelArea(kept, name);
    ASSERT_TRUE(area);
    EXPECT_TRUE(memo->find(*area)) << "the average stays";
    const Rect again(6, 10, 20, 2);
    EXPECT_EQ(averageBackdropLuminance(kept, again), averageBackdropLuminance(unkept, again));
    EXPECT_EQ(memo->keptRowCount(), 0u) << "rows used once since";
    const Rect further(8, 10, 20, 2);
    EXPECT_EQ(averageBackdropLuminance(kept, further), averageBackdropLuminance(unkept, further));
    EXPECT_GT(memo->keptRowCount(), 0u) << "and then again";
}

TEST(WallpaperLuminanceMemo, KeepsTheLastRectanglesAndAnswerlessOnes) {
    WallpaperLuminanceMemo memo;
    using PixelRect = WallpaperLuminanceMemo::PixelRect;
    memo.store(PixelRect{0, 0, 0, 0}, std::nullopt);
    // Together with the entry above this stores one more than kKept, so exactly the first one has
    // to go.
    for (int index = 1; index <= static_cast<int>(WallpaperLuminanceMemo::kKept); ++index) {
        memo.store(PixelRect{index, 0, index + 1, 1}, index / 100.0);
    }
    EXPECT_FALSE(memo.find(PixelRect{0, 0, 0, 0})) << "the oldest made room";
    const int last = static_cast<int>(WallpaperLuminanceMemo::kKept);
    // The outer optional tells whether the rectangle is kept, the inner one whether it has an
    // average. Keeping them apart lets a rectangle without pixels be remembered as such instead of
    // looking unknown.
    EXPECT_EQ(memo.find(PixelRect{last, 0, last + 1, 1}), std::optional<std::optional<double>>(last / 100.0));
    EXPECT_EQ(memo.find(PixelRect{1, 0, 2, 1}), std::optional<std::optional<double>>(0.01));
    memo.store(PixelRect{5, 5, 5, 5}, std::nullopt);
    const std::optional<std::optional<double>> none = memo.find(PixelRect{5, 5, 5, 5});
    ASSERT_TRUE(none) << "a rectangle without pixels is kept too";
    EXPECT_FALSE(*none);
}

// A name over more rows than the memo has room for: only as many of them as fit are worth making,
// so none is summed across the image to be thrown away.
TEST(WallpaperLuminanceMemo, RowsAskedForTogetherAreWorthMakingOnlyWhileThereIsRoom) {
    WallpaperLuminanceMemo memo;
    constexpr int room = 2;
    constexpr int kept = static_cast<int>(WallpaperLuminanceMemo::kKeptRows) - room;
    std::array<WallpaperLuminanceMemo::RowUse, 8> uses;
    // Fills the memo to two rows below its limit. The sums are left empty, since only the number
    // of rows and their presence are checked.
    for (int y = 0; y < kept; ++y) {
        memo.useRows(y, std::span(uses).first(1));
        memo.storeRow(
            std::make_shared<const WallpaperLuminanceMemo::Band>(WallpaperLuminanceMemo::Band{y, y + 1, {}, {}}));
    }
    ASSERT_EQ(memo.keptRowCount(), static_cast<std::size_t>(kept));
    // Rows 100 to 107 must not be among those stored above, which holds while kKeptRows − 2 is at
    // most 100. The first request only records a use; at the second all eight qualify, but just
    // two fit.
    memo.useRows(100, uses);
    EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const auto& use) { return use.worthMaking; }), 0)
        << "rows used for the first time";
    memo.useRows(100, uses);
    EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const auto& use) { return use.worthMaking; }), room);
    EXPECT_TRUE(uses[0].worthMaking && uses[1].worthMaking) << "the first rows take the room";
    memo.useRows(0, std::span(uses).first(1));
    EXPECT_TRUE(uses[0].sums && !uses[0].worthMaking) << "a kept row is given";
}

TEST(AutomaticNameContrast, FallsBackToTheResolvedColour) {
    const Color fallback{0.2, 0.4, 0.6, 1};
    EXPECT_EQ(automaticNameContrastFill(nullptr, Rect(0, 0, 10, 10), fallback), fallback);
    EXPECT_FALSE(contrastRenderingAvailable(nullptr));
    ManualExecutor main;
    ManualClock clock;
    const std::shared_ptr<WallpaperSampler> bright = test_support::fixedWallpaperSampler(
        main, clock, Rect(0, 0, 100, 100), uniform(240).image->representations().front());
    // With a sampler the fallback is not used: grey 240 averages to about 0.87, so the fill is
    // opaque black.
    EXPECT_EQ(automaticNameContrastFill(bright.get(), Rect(10, 10, 10, 10), fallback), (Color{0, 0, 0, 1}));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PaletteAutomaticNameSamplerTest : public test_support::PaletteModelTest {};

TEST_F(PaletteAutomaticNameSamplerTest, ReportsFromAnyThreadReachTheModelOnTheMainExecutor) {
    PaletteConfiguration palette = makePalette();
    palette.appearance.material = PaletteMaterial::clear;
    const auto model = makeModel(palette);
    // The name sampler is handed a plain pointer to this one, so the shared pointer is held here
    // for the whole test.
    const std::shared_ptr<WallpaperSampler> wallpaper = test_support::fixedWallpaperSampler(
        main_, clock_, Rect(0, 0, 100, 100), uniform(250).image->representations().front());
    const auto sampler = PaletteAutomaticNameSampler::create(model, wallpaper.get(), main_, [] { return false; });
    ASSERT_TRUE(sampler->baselineSamplingAvailable());
    std::thread reporter([&] { sampler->backdropDidChangeLuma(0.9); });
    // Once joined, the report has certainly been made, so the empty value below shows that it is
    // waiting on the main executor and not that the thread was late.
    reporter.join();
    EXPECT_FALSE(sampler->sampledLuminance()) << "nothing is applied off the main executor";
    main_.runUntilIdle();
    EXPECT_EQ(sampler->sampledLuminance(), 0.9);
    EXPECT_EQ(model->dockConflict().nameTextShade(), NameTextShade::dark) << "dark names over a bright backdrop";

    LogCapture log;
    // The log capture is already in place, so the message about the dropped report lands in it.
    // The earlier 0.9 has to survive.
    sampler->backdropDidChangeLuma(std::numeric_limits<double>::quiet_NaN());
    main_.runUntilIdle();
    EXPECT_EQ(sampler->sampledLuminance(), 0.9) << "a NaN report is dropped";
    EXPECT_FALSE(log.messages().empty());

    // Both calls come before the executor runs, so the report is still queued when the reset
    // happens. Afterwards neither 0.01 nor the earlier 0.9 may remain.
    sampler->backdropDidChangeLuma(0.01);
    sampler->resetSampling();
    main_.runUntilIdle();
    EXPECT_FALSE(sampler->sampledLuminance()) << "a report from before the reset is dropped";
}

} // namespace
} // namespace zelmar
