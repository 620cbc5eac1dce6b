#include "palette/root_view/contrast/automatic_name_contrast.h"
#include "palette/root_view/contrast/backdrop_luminance.h"
#include "palette/root_view/contrast/palette_automatic_name_sampler.h"

#include "foundation/logging/log_sink.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/palette/palette_model_fixture.h"

#include "foundation/async/clocks/manual_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace zelmar {
namespace {

// A capture of one colour over the display (0, 0, 100, 100).
WallpaperSample uniform(std::uint8_t grey) {
    std::optional<ImageRepresentation> pixels = ImageRepresentation::filled(8, 8, {grey, grey, grey, 255});
    return {std::make_shared<const Image>(Size{8, 8}, std::vector{std::move(*pixels)}), Rect(0, 0, 100, 100)};
}

double srgbDecoded(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

TEST(BackdropLuminance, TheLinearizingCurveFollowsSRGBDecoding) {
    for (const double encoded : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        SCOPED_TRACE(encoded);
        EXPECT_NEAR(linearizedComponent(encoded), srgbDecoded(encoded), 0.002);
    }
    EXPECT_EQ(linearizedComponent(-1), 0);
    EXPECT_EQ(linearizedComponent(2), 1);
}

TEST(BackdropLuminance, NamesTurnBlackAtTheContrastThreshold) {
    const double threshold = automaticNameContrastFilterAmount;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contrastFillIsDark(c.luminance), c.dark);
    }
    // Mid grey (128) decodes to about 0.216, above the threshold; grey 110 to about 0.156, below.
    EXPECT_TRUE(contrastFillIsDark(*averageBackdropLuminance(uniform(128), Rect(10, 10, 20, 20))));
    EXPECT_FALSE(contrastFillIsDark(*averageBackdropLuminance(uniform(110), Rect(10, 10, 20, 20))));
    EXPECT_FALSE(averageBackdropLuminance(uniform(128), Rect(300, 300, 10, 10))) << "off the capture";
}

TEST(AutomaticNameContrast, FallsBackToTheResolvedColour) {
    const Color fallback{0.2, 0.4, 0.6, 1};
    EXPECT_EQ(automaticNameContrastFill(nullptr, Rect(0, 0, 10, 10), fallback), fallback);
    EXPECT_FALSE(contrastRenderingAvailable(nullptr));
    ManualExecutor main;
    ManualClock clock;
    const std::shared_ptr<WallpaperSampler> bright = test_support::fixedWallpaperSampler(
        main, clock, Rect(0, 0, 100, 100), uniform(240).image->representations().front());
    EXPECT_EQ(automaticNameContrastFill(bright.get(), Rect(10, 10, 10, 10), fallback), (Color{0, 0, 0, 1}));
}

class PaletteAutomaticNameSamplerTest : public test_support::PaletteModelTest {};

TEST_F(PaletteAutomaticNameSamplerTest, ReportsFromAnyThreadReachTheModelOnTheMainExecutor) {
    PaletteConfiguration palette = makePalette();
    palette.appearance.material = PaletteMaterial::clear;
    const auto model = makeModel(palette);
    const std::shared_ptr<WallpaperSampler> wallpaper = test_support::fixedWallpaperSampler(
        main_, clock_, Rect(0, 0, 100, 100), uniform(250).image->representations().front());
    const auto sampler = PaletteAutomaticNameSampler::create(model, wallpaper.get(), main_, [] { return false; });
    ASSERT_TRUE(sampler->baselineSamplingAvailable());
    std::thread reporter([&] { sampler->backdropDidChangeLuma(0.9); });
    reporter.join();
    EXPECT_FALSE(sampler->sampledLuminance()) << "nothing is applied off the main executor";
    main_.runUntilIdle();
    EXPECT_EQ(sampler->sampledLuminance(), 0.9);
    EXPECT_EQ(model->dockConflict().nameTextShade(), NameTextShade::dark) << "dark names over a bright backdrop";

    LogCapture log;
    sampler->backdropDidChangeLuma(std::numeric_limits<double>::quiet_NaN());
    main_.runUntilIdle();
    EXPECT_EQ(sampler->sampledLuminance(), 0.9) << "a NaN report is dropped";
    EXPECT_FALSE(log.messages().empty());

    sampler->backdropDidChangeLuma(0.01);
    sampler->resetSampling();
    main_.runUntilIdle();
    EXPECT_FALSE(sampler->sampledLuminance()) << "a report from before the reset is dropped";
}

} // namespace
} // namespace zelmar
