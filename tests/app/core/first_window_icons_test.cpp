// The first window of a palette among palettes that share its folders, as the composition makes it
// at a later start: it comes with every icon it shows drawn for the icon's current state, although
// each palette's first resolution reports the shared folders to the icon cache again.

#include "support/app/app_core_fixture.h"

#include "central/zelmar_model.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelmar::app {
namespace {

class FirstWindowIconsTest : public AppCoreTest {};

TEST_F(FirstWindowIconsTest, TheFirstWindowOfPalettesSharingFoldersComesWithEveryFolderDrawn) {
    launch();
    const Uuid record = settleOnTheWorldsDisplays().id();
    std::vector<PaletteConfiguration> palettes;
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right}) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette", record);
        palette.edge = edge;
        for (int number = 1; number <= 4; ++number) {
            const std::filesystem::path folder = world->hostPath("/Users/Shared/Folder " + std::to_string(number));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "Notes.txt") << "notes";
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder);
            item.path = folder.string();
            palette.items.push_back(item);
        }
        palette.clampSectionsToItems();
        palettes.push_back(palette);
    }
    controller().store().setPalettes(palettes);

    // Job by job, so that the window is looked at in the turn that made it.
    PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (coordinator.controllers().empty() && std::chrono::steady_clock::now() < giveUp) {
        if (!executor.runOne()) {
            std::this_thread::yield();
        }
    }
    ASSERT_FALSE(coordinator.controllers().empty()) << "no first window";
    const std::shared_ptr<PaletteModel> model = coordinator.controllers().begin()->second->model();
    const PaletteMetrics metrics = model->layoutMetrics();
    const double size = metrics.iconSize * metrics.runtimeScale();
    IconCacheState& icons = components().icons.iconCache->state();
    const std::vector<PalettePresentationItem> cells = model->displayedPresentationItems();
    ASSERT_EQ(cells.size(), 4u);
    for (const PalettePresentationItem& cell : cells) {
        const std::shared_ptr<const CompletedPresentationIcon> drawn = icons.completedIcon(cell);
        ASSERT_TRUE(drawn && drawn->signature) << cell.diagnosticDescription() << " is not drawn";
        EXPECT_TRUE(*drawn->signature ==
                    icons.signature(cell, size, metrics.iconSize, ItemCustomizationAppearance::light, false))
            << cell.diagnosticDescription() << " is drawn for another state";
    }
}

} // namespace
} // namespace zelmar::app
