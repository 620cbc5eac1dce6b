/*
 * Compares a whole magnified palette with stored pictures, once light with names and once dark
 * without. The fixture builds the palette, places its window, renders once to get a layout, then
 * puts the pointer over the second icon and lets the magnification settle. Each test checks that
 * progress has reached 1 before it compares, so a picture is never taken in mid-animation.
 */
#include "palette/root_view/palette_root_view.h"

#include "support/palette/palette_view_fixture.h"
#include "support/qt/golden_image.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

using test_support::pinnedItem;

constexpr Point kPaletteCentre{720, 60};

// One palette of applications (one running with a Dock badge), a divider, a spacer, a folder and
// the Trash, magnified under the pointer over its second icon.
class PaletteRootViewGoldenTest : public test_support::PaletteViewTest {
protected:
    std::unique_ptr<PaletteRootView> magnifiedPalette(bool showNames) {
        // A folder that is there: one that is not shows the document icon.
        PaletteItem documents = pinnedItem(6, PaletteItemKind::folder, "Documents");
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zelmarvek-golden" / "Documents";
        std::filesystem::create_directories(folder);
        documents.path = folder.string();
        PaletteConfiguration palette = makePalette(
            {applicationItem(1, "Mail"), applicationItem(2, "Notes"), pinnedItem(3, PaletteItemKind::divider),
             PaletteItem::makeSpacer(PaletteSpacerKind::regular, test_support::uuidNumber(4)),
             applicationItem(5, "Browser"), documents, pinnedItem(7, PaletteItemKind::trash)});
        palette.showsRunningApplicationIndicators = true;
        palette.appearance.material = PaletteMaterial::dock;
        palette.appearance.iconSize = 48;
        palette.appearance.iconPadding = 6;
        palette.appearance.magnificationEnabled = true;
        palette.appearance.magnificationAmount = 0.6;
        palette.appearance.showNames = showNames;
        // A fixed colour mode, so the names do not depend on what lies behind them.
        palette.appearance.nameTextColorMode = NameTextColorMode::stencilLight;
        runFixtureApplication("Mail", 401);
        model_ = makeViewModel(palette);
        PaletteRootActions actions;
        actions.items.badgeLabel = [](const PalettePresentationItem& item, const PaletteConfiguration&) {
            return item.applicationBundleIdentifier() == "com.example.Mail" ? std::optional<std::string>("3")
                                                                            : std::nullopt;
        };
        placeWindow(*model_, kPaletteCentre, 96);
        auto view = makeRootView(model_, std::move(actions));
        // The first render makes the layout that lastLayout returns; without it there would be no
        // cell to point at.
        render(*view);
        // Over the second icon.
        const PaletteRenderedLayout& layout = *view->lastLayout();
        // Cells are in the palette's own coordinates and the pointer is given in screen
        // coordinates. Index 1 is Notes.
        const Rect second = layout.toScreen(layout.cells.at(1));
        presentation_->setMagnificationPoint(Point{second.midX(), second.midY()});
        // Gives the magnification time to run to its end, which both tests assert.
        advance(0.3);
        return view;
    }

    // Shared with the view and kept by the fixture, so it lives on after magnifiedPalette returns.
    std::shared_ptr<PaletteModel> model_;
};

TEST_F(PaletteRootViewGoldenTest, LightPaletteWithNamesMagnified) {
    auto view = magnifiedPalette(true);
    ASSERT_EQ(view->magnificationProgress(), 1);
    EXPECT_TRUE(test_support::matchesGolden(render(*view), "palette-root-view-light"));
}

TEST_F(PaletteRootViewGoldenTest, DarkPaletteMagnified) {
    // Set before the palette is built, so its first render is already dark.
    appearance_.setAppearance(Appearance::darkAqua);
    auto view = magnifiedPalette(false);
    ASSERT_EQ(view->magnificationProgress(), 1);
    EXPECT_TRUE(test_support::matchesGolden(render(*view), "palette-root-view-dark"));
}

} // namespace
} // namespace zelmar
