// The strip's name labels: a paint that leaves a label undrawn still makes the sampler reads of
// that label's look, so that a new sample behind it repaints it.

#include "palette/item_views/names/palette_strip_names_view.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observation_tracking.h"
#include "ui/drawing/paint_reach.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/qt/qt_application.h"
#include "support/uuids.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

constexpr Rect kFirstDisplay(0, 0, 1440, 900);
constexpr Rect kSecondDisplay(1440, 0, 1440, 900);

PalettePresentationItem shortcut(int number, const std::string& name) {
    return PalettePresentationItem{PalettePresentationItem::Shortcut{
        PaletteItem::makeShortcut(test_support::uuidNumber(number), ShortcutReference{name, name})}};
}

TEST(PaletteStripNamesViewTest, ALabelLeftUndrawnBesideThePaintsSampleStillFollowsTheSamplerBehindIt) {
    test_support::qtApplication();
    ManualExecutor main;
    ManualClock clock;
    // Only the first display's sampling image is made; one behind the second is captured when asked.
    const std::shared_ptr<WallpaperSampler> wallpaper = test_support::primedWallpaperSampler(
        main, clock,
        [] {
            return std::vector{WallpaperCaptureSource{1, kFirstDisplay, 2, std::nullopt},
                               WallpaperCaptureSource{2, kSecondDisplay, 2, std::nullopt}};
        },
        [](WallpaperCaptureSource) { return test_support::capturedPicture(test_support::plainPicture(255)); });
    const std::vector<PalettePresentationItem> items{shortcut(1, "Mail"), shortcut(2, "Notes")};
    PaletteMetrics metrics;
    PaletteAppearance appearance;
    appearance.nameTextColorMode = NameTextColorMode::automatic;
    platform::qt::QtTextMeasurement measurement;
    // The content's origin lies at (100, 200) on screen: the first label on the first display, the
    // second on the second, far outside what the paint reaches.
    const std::vector<NameLayerRecord> records{{0, Rect(0, 100, 60, 14), {}, false},
                                               {1, Rect(1500, 100, 60, 14), {}, false}};
    const PaletteStripNamesView::Inputs inputs{items, metrics,         appearance, Point{100, 200},
                                               1,     wallpaper.get(), measurement};
    PaletteStripNamesView names;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool drewAll = true;
    bool sampleChanged = false;
    const ObservationHandle watch = withObservationTracking(
        [&] {
            QPainter painter(&image);
            painter.setClipRect(QRect(0, 0, 200, 200));
            drewAll = names.paint(painter, ui::PaintReach(painter), records, inputs);
        },
        [&] { sampleChanged = true; });
    EXPECT_FALSE(drewAll);
    main.runUntilIdle();
    EXPECT_TRUE(sampleChanged) << "the capture behind the undrawn label ends in a change the paint watches";
}

} // namespace
} // namespace zelmar
