/*
 * Checks how a sampled wallpaper luminance becomes the shade of the item names. The fixture
 * replaces the sampling service with one that records the frame and answers 100 ms later on the
 * test clock, so a test can act between question and answer. Layout triggers a sampling, and
 * advancing the clock delivers it.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;

// Name shade from the wallpaper: the sampler answers 100 ms after it was asked.
Task<std::optional<double>> sampleLater(Clock& clock, std::optional<double> luminance) {
    co_await sleepFor(clock, 100ms);
    co_return luminance;
}

class PaletteWindowNameShadeTest : public PaletteWindowControllerTest {
protected:
    PaletteWindowControllerServices services() {
        PaletteWindowControllerServices services = PaletteWindowControllerTest::services();
        services.sampleWallpaperLuminance = [this](DisplaySnapshot, Rect frame) {
            // The luminance is read when the sampler is asked, so a changed value counts from the
            // next sampling on.
            sampledFrames.push_back(frame);
            return sampleLater(clock_, luminance);
        };
        return services;
    }

    void showSampledPalette() {
        PaletteConfiguration palette = plainPalette();
        palette.appearance.nameTextColorMode = NameTextColorMode::automatic;
        palette.appearance.showNames = true;
        palette.appearance.material = PaletteMaterial::glassTinted;
        // The factory is passed in so that the controller is built with the sampler above.
        show(palette, makePaletteWindowControllerFactory(services()));
    }

    NameTextShade shade() const { return model->dockConflict().nameTextShade(); }

    std::optional<double> luminance = 0.9;
    std::vector<Rect> sampledFrames;
};

TEST_F(PaletteWindowNameShadeTest, ASampledLuminanceSetsTheShadeAndASampleWithoutOneUsesTheAppearance) {
    showSampledPalette();
    ASSERT_FALSE(sampledFrames.empty());
    EXPECT_EQ(sampledFrames.back(), kWindowFrame);
    advance(100ms);
    EXPECT_EQ(shade(), NameTextShade::dark);
    // Forces the opposite shade, so the dark one below can only come from the second sampling.
    model->dockConflict().setNameTextShade(NameTextShade::light);
    luminance.reset();
    relayout();
    advance(100ms);
    EXPECT_EQ(shade(), NameTextShade::dark);
}

TEST_F(PaletteWindowNameShadeTest, APaletteMovedWhileItsWallpaperWasSampledKeepsItsShadeUntilTheNextSampling) {
    showSampledPalette();
    // Moves the palette before the 100 ms are over. The answer belongs to the old frame and is
    // dropped.
    controller->applyDragFrame(kWindowFrame.offsetBy(100, 0));
    advance(100ms);
    EXPECT_EQ(shade(), NameTextShade::light);
    relayout();
    advance(100ms);
    EXPECT_EQ(shade(), NameTextShade::dark);
}

} // namespace
} // namespace zelmar::testing
