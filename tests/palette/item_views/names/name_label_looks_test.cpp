// The looks of a strip's name labels kept between paints: made again exactly when what they show
// changes, with the wallpaper sampler still followed while a look is kept.

#include "palette/item_views/names/name_label_looks.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observation_tracking.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

// Display and labels are in points. The label lies well inside the display, so the tests reach the
// edge or the outside only by moving it.
constexpr Rect kDisplay(0, 0, 1440, 900);
constexpr Rect kLabel(100, 20, 60, 14);

// Holds one strip's kept looks together with a wallpaper sampler driven by hand: captures complete
// only when a test runs the executor, so each test decides when a new picture becomes visible.
class NameLabelLooksTest : public ::testing::Test {
protected:
    NameLabelLooksTest() {
        test_support::qtApplication();
        view_.title = "Mail";
        view_.colorMode = NameTextColorMode::automatic;
        // Gray is neither of the contrast colours, so a gray result shows that the fallback was
        // used and no sample was taken into account.
        view_.color = QColor(Qt::gray);
        view_.usesAutomaticContrast = true;
    }

    // Stands for one whole paint of a strip with a single label in slot 0. beginPaint is given the
    // fixed label position even when the label itself is elsewhere, so the display sampled for the
    // paint stays the same while the label moves.
    const NameLabelLook& paint(const PalettePresentationItemNameView& view, const Rect& label = kLabel) {
        looks_.beginPaint(wallpaper_.get(), kLabel);
        return looks_.look(0, view, metrics_, label, wallpaper_.get());
    }

    // The display shows a dark picture from now on.
    void darkenWallpaper() {
        *picture_ = test_support::plainPicture(0);
        *url_ = Url::fileURL("/Pictures/Dark.png");
        // The new picture and URL are already in place behind the shared pointers, so the refresh
        // finds both of them changed.
        wallpaper_->refreshSources();
        // The next look asks for the new picture; its capture ends in this turn.
        looks_.beginPaint(wallpaper_.get(), kLabel);
        // Runs the capture that the paint above queued; without it the next look would still be
        // based on the light picture.
        main_.runUntilIdle();
    }

    // These members are declared in the order they are needed: the sampler is built from the
    // executor, the clock, the picture and the URL, so they have to come before it.
    ManualExecutor main_;
    ManualClock clock_;
    // Held by pointer so that a test can replace the picture under a sampler that already exists.
    // It starts as plain white.
    std::shared_ptr<ImageRepresentation> picture_ =
        std::make_shared<ImageRepresentation>(test_support::plainPicture(255));
    std::shared_ptr<std::optional<Url>> url_ =
        std::make_shared<std::optional<Url>>(Url::fileURL("/Pictures/Light.png"));
    std::shared_ptr<WallpaperSampler> wallpaper_ =
        test_support::switchableWallpaperSampler(main_, clock_, kDisplay, picture_, url_);
    PaletteMetrics metrics_;
    PalettePresentationItemNameView view_;
    NameLabelLooks looks_;
};

TEST_F(NameLabelLooksTest, ALookIsKeptWhileNothingItShowsChangesAndMadeAgainWhenAnythingDoes) {
    struct Case {
        const char* name;
        std::function<void(PalettePresentationItemNameView&, Rect&)> change;
    };
    // Each case alters one input of the look. Moving the label by 300 points leaves its colour
    // black on the plain picture, yet it still has to count as a new look, because other pixels
    // lie behind it.
    const std::vector<Case> cases{
        {"title", [](PalettePresentationItemNameView& view, Rect&) { view.title = "Notes"; }},
        {"fallback colour", [](PalettePresentationItemNameView& view, Rect&) { view.color = QColor(Qt::red); }},
        {"stencil", [](PalettePresentationItemNameView& view, Rect&) { view.pixelLength = 0.5; }},
        {"frame on screen", [](PalettePresentationItemNameView&, Rect& label) { label = label.offsetBy(300, 0); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NameLabelLooks fresh;
        // Starting from an empty set keeps the looks of one case from being taken for those of the
        // next.
        looks_ = fresh;
        paint(view_);
        const std::size_t made = looks_.lookCount();
        paint(view_);
        EXPECT_EQ(looks_.lookCount(), made) << "kept";
        PalettePresentationItemNameView changed = view_;
        Rect label = kLabel;
        test.change(changed, label);
        // The expected value is made directly from the view, past the kept looks, so a stale look
        // cannot pass just because the counter rose.
        EXPECT_EQ(paint(changed, label), changed.look(metrics_, label, wallpaper_.get()));
        EXPECT_EQ(looks_.lookCount(), made + 1);
    }
}

TEST_F(NameLabelLooksTest, AKeptLookFollowsTheWallpaperBehindItAndItsPaintStillWatchesTheSampler) {
    EXPECT_EQ(paint(view_).color, QColor(Qt::black)) << "black over a light picture";
    bool changed = false;
    // The look was already made by the paint above, so the tracked paint only reuses it. The
    // sampler must be read all the same, or the later change would notify nobody and the label
    // would stay black.
    const ObservationHandle watch = withObservationTracking([&] { paint(view_); }, [&] { changed = true; });
    const std::size_t made = looks_.lookCount();
    darkenWallpaper();
    EXPECT_TRUE(changed) << "a paint whose every look was kept still follows the sampler";
    EXPECT_EQ(paint(view_).color, QColor(Qt::white)) << "white over a dark one";
    EXPECT_EQ(looks_.lookCount(), made + 1);
}

// The sampling image is 256 by 160 pixels over the 1440 by 900 display: 0.18 pixels a point. The
// picture is white left of x = 720 and black from there on.
TEST_F(NameLabelLooksTest, ALabelThatMovesKeepsItsLookWhileItCoversTheSameSampledPixels) {
    *picture_ = test_support::twoTonePicture();
    *url_ = Url::fileURL("/Pictures/Halves.png");
    wallpaper_->refreshSources();
    looks_.beginPaint(wallpaper_.get(), kLabel);
    // Lets the capture of the two-tone picture finish before any case samples it.
    main_.runUntilIdle();

    PalettePresentationItemNameView plain = view_;
    // Without automatic contrast the look does not depend on the wallpaper, so even a move onto
    // the black half keeps it and its gray colour.
    plain.usesAutomaticContrast = false;
    struct Case {
        const char* name;
        const PalettePresentationItemNameView& view;
        std::optional<Rect> from;
        std::optional<Rect> to;
        bool kept;
        QColor color;
    };
    // The label spans x 100 to 160, sampled columns 17.8 to 28.4. One point along gives 18.0 to
    // 28.6 once rounded, but the start is really 17.96, still in column 17, so the look is kept.
    // Three points along starts at 18.3, in column 18, so it is made again although the colour
    // stays black. From x = 715 only 5 of the 60 points lie on the white half, hence white text.
    const Case cases[] = {
        {"a point along", view_, kLabel, kLabel.offsetBy(1, 0), true, Qt::black},
        {"a point up and a little along", view_, kLabel, kLabel.offsetBy(0.5, 1), true, Qt::black},
        {"onto the next pixels", view_, kLabel, kLabel.offsetBy(3, 0), false, Qt::black},
        {"grown by half a point", view_, kLabel, Rect(99.5, 20, 61, 14), true, Qt::black},
        {"onto the black half", view_, kLabel, kLabel.offsetBy(900, 0), false, Qt::white},
        {"across the halves' edge", view_, Rect(680, 20, 60, 14), Rect(715, 20, 60, 14), false, Qt::white},
        {"without a contrast fill, anywhere", plain, kLabel, kLabel.offsetBy(900, 0), true, Qt::gray},
        {"leaving the screen", view_, kLabel, std::nullopt, false, Qt::gray},
        {"off screen", view_, std::nullopt, std::nullopt, true, Qt::gray},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NameLabelLooks fresh;
        looks_ = fresh;
        looks_.beginPaint(wallpaper_.get(), kLabel);
        (void)looks_.look(0, test.view, metrics_, test.from, wallpaper_.get());
        // The first look is already counted here, so the comparison below sees only what the
        // second paint made.
        const std::size_t made = looks_.lookCount();
        looks_.beginPaint(wallpaper_.get(), kLabel);
        const NameLabelLook moved = looks_.look(0, test.view, metrics_, test.to, wallpaper_.get());
        EXPECT_EQ(looks_.lookCount(), test.kept ? made : made + 1);
        EXPECT_EQ(moved, test.view.look(metrics_, test.to, wallpaper_.get())) << "as made afresh";
        EXPECT_EQ(moved.color, test.color);
    }
}

// A label left undrawn needs its look made only when that look would ask the sampler for itself.
TEST_F(NameLabelLooksTest, OnlyALabelBesideThePaintsSampleAsksTheSamplerItself) {
    // The paint takes its sample for the display that holds this label, and the questions below
    // are answered against that sample.
    looks_.beginPaint(wallpaper_.get(), kLabel);
    PalettePresentationItemNameView plain = view_;
    plain.usesAutomaticContrast = false;
    EXPECT_FALSE(looks_.asksTheSampler(view_.usesAutomaticContrast, kLabel, wallpaper_.get()))
        << "on the paint's display";
    EXPECT_TRUE(looks_.asksTheSampler(view_.usesAutomaticContrast, Rect(1500, 20, 60, 14), wallpaper_.get()))
        << "beside it";
    // This label runs from x = 1410 to 1470, past the display's edge at 1440. Being partly on the
    // display is not enough for the paint's sample to serve it.
    EXPECT_TRUE(looks_.asksTheSampler(view_.usesAutomaticContrast, Rect(1410, 20, 60, 14), wallpaper_.get()))
        << "across its edge";
    EXPECT_FALSE(looks_.asksTheSampler(plain.usesAutomaticContrast, Rect(1500, 20, 60, 14), wallpaper_.get()))
        << "no contrast fill";
    EXPECT_FALSE(looks_.asksTheSampler(view_.usesAutomaticContrast, std::nullopt, wallpaper_.get())) << "not on screen";
}

} // namespace
} // namespace zelmar
