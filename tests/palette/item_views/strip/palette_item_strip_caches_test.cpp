// The strip keeps its name labels and icon bitmaps from frame to frame: whatever changed since, a
// frame drawn with what it kept equals the frame a new view draws from nothing (up to the plate's
// rounding).

#include "palette/root_view/palette_root_view.h"

#include "support/palette/palette_view_fixture.h"
#include "support/qt/image_difference.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using test_support::uuidNumber;

constexpr Point kCentre{720, 60};

class PaletteItemStripCachesTest : public test_support::PaletteViewTest {
public:
    struct Change {
        const char* name;
        // Applied once, between the frames, with the view that kept its labels and icons.
        std::function<void(PaletteItemStripCachesTest&, PaletteRootView&)> onModel;
        // Applied to each view, the kept one and the new one.
        std::function<void(PaletteRootView&)> onView;
        double scale = 2;
    };

    PaletteItemStripCachesTest() {
        base_ = makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes"), applicationItem(3, "Browser"),
                             applicationItem(4, "Photos")});
        base_.appearance.material = PaletteMaterial::dock;
        base_.appearance.iconSize = 48;
        base_.appearance.iconPadding = 6;
        base_.appearance.magnificationEnabled = true;
        base_.appearance.showNames = true;
        base_.appearance.nameTextColorMode = NameTextColorMode::stencilLight;
    }

    void useAppearance(Appearance appearance) { appearance_.setAppearance(appearance); }
    void useDisplayScale(double scale) { environment_->setDisplayScale(scale); }

    void changeAppearance(const std::function<void(PaletteAppearance&)>& change) {
        palette_ = model_->configuration();
        change(palette_.appearance);
        model_->setConfiguration(palette_);
    }

    // The pointer over the middle of cell `index`.
    void pointAt(PaletteRootView& view, std::size_t index) {
        const PaletteRenderedLayout& layout = *view.lastLayout();
        const Rect cell = layout.toScreen(layout.cells.at(index));
        presentation_->setMagnificationPoint(Point{cell.midX(), cell.midY()});
    }

    // A view that has drawn the palette at rest and magnified under the pointer, as it moved over
    // the first two cells.
    std::unique_ptr<PaletteRootView> keptView() {
        auto view = makeRootView(model_);
        render(*view);
        for (std::size_t index : {0, 1}) {
            pointAt(*view, index);
            for (int frame = 0; frame < 12; ++frame) {
                advance(0.02);
                render(*view);
            }
        }
        return view;
    }

    QImage settled(PaletteRootView& view, double scale) {
        render(view, scale);
        advance(0.5);
        return render(view, scale);
    }

    PaletteConfiguration base_;
    PaletteConfiguration palette_;
    std::shared_ptr<PaletteModel> model_;
};

TEST_F(PaletteItemStripCachesTest, AFrameFromKeptLabelsAndIconsEqualsOneDrawnFromNothing) {
    const PalettePresentationItemID notes = PalettePresentationItemID::paletteItem(uuidNumber(2));
    const std::vector<Change> changes{
        {"nothing", nullptr, nullptr},
        {"a renamed item",
         [](auto& test, auto&) {
             std::vector<ResolvedItem> resolved = resolvedViewItems(test.palette_);
             resolved.at(1).displayName = "Letters";
             test.model_->setResolvedItems(std::move(resolved));
         },
         nullptr},
        {"a larger name font", [](auto& test, auto&) { test.changeAppearance([](auto& a) { a.nameTextSize = 14; }); },
         nullptr},
        {"a regular name font",
         [](auto& test, auto&) { test.changeAppearance([](auto& a) { a.nameTextWeight = NameTextWeight::regular; }); },
         nullptr},
        {"names filled by contrast",
         [](auto& test, auto&) {
             test.changeAppearance([](auto& a) { a.nameTextColorMode = NameTextColorMode::automatic; });
         },
         nullptr},
        {"the other stencil",
         [](auto& test, auto&) {
             test.changeAppearance([](auto& a) { a.nameTextColorMode = NameTextColorMode::stencilDark; });
         },
         nullptr},
        {"the dark appearance", [](auto& test, auto&) { test.useAppearance(Appearance::darkAqua); }, nullptr},
        {"another display scale", [](auto& test, auto&) { test.useDisplayScale(1); }, nullptr, 1},
        {"another icon",
         [](auto& test, auto&) {
             test.palette_ = test.model_->configuration();
             test.palette_.items.edit(test.palette_.items.begin() + 1).path = fixtureApplication("Terminal");
             test.model_->setConfiguration(test.palette_);
             test.model_->setResolvedItems(resolvedViewItems(test.palette_));
         },
         nullptr},
        {"a pressed magnified cell", nullptr, [&](PaletteRootView& view) { view.strip().setPressedItemID(notes); }},
        {"the pointer over another cell", [](auto& test, auto& kept) { test.pointAt(kept, 3); }, nullptr},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        palette_ = base_;
        model_ = makeViewModel(palette_);
        placeWindow(*model_, kCentre, 96);
        presentation_->setMagnificationPoint(std::nullopt);
        appearance_.setAppearance(Appearance::aqua);
        environment_->setDisplayScale(2);
        auto kept = keptView();
        if (change.onModel) {
            change.onModel(*this, *kept);
        }
        if (change.onView) {
            change.onView(*kept);
        }
        const QImage fromKept = settled(*kept, change.scale);
        kept.reset();

        auto fresh = makeRootView(model_);
        render(*fresh, change.scale);
        if (change.onView) {
            change.onView(*fresh);
        }
        const QImage fromNothing = settled(*fresh, change.scale);
        ASSERT_GT(fresh->magnificationProgress(), 0.99);
        // The plate composed from what it kept may round a channel the other way.
        EXPECT_LE(test_support::largestDifference(fromKept, fromNothing), 1);
    }
}

} // namespace
} // namespace zelmar
