// The first window of a palette among palettes that share its folders, as the composition makes it
// at a later start: it comes with every icon it shows drawn for the icon's current state, and the
// shared folders are reloaded once, not once for each palette's first resolution.

#include "support/app/app_core_fixture.h"

#include "central/zelmar_model.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zelmar::app {
namespace {

class FirstWindowIconsTest : public AppCoreTest {
protected:
    // Three palettes on three edges, each holding the same four folders.
    std::vector<std::string> storePalettesSharingFolders() {
        const Uuid record = settleOnTheWorldsDisplays().id();
        std::vector<std::string> folders;
        for (int number = 1; number <= 4; ++number) {
            const std::filesystem::path folder = world->hostPath("/Users/Shared/Folder " + std::to_string(number));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "Notes.txt") << "notes";
            folders.push_back(folder.string());
        }
        std::vector<PaletteConfiguration> palettes;
        for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right}) {
            PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette", record);
            palette.edge = edge;
            for (const std::string& folder : folders) {
                PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder);
                item.path = folder;
                palette.items.push_back(item);
            }
            palette.clampSectionsToItems();
            palettes.push_back(palette);
        }
        controller().store().setPalettes(palettes);
        return folders;
    }

    // Runs jobs one by one until `done`, waiting for the background queues' work meanwhile.
    bool runJobsUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            if (!executor.runOne()) {
                std::this_thread::yield();
            }
        }
        return done();
    }
};

TEST_F(FirstWindowIconsTest, TheFirstWindowOfPalettesSharingFoldersComesWithEveryFolderDrawn) {
    launch();
    storePalettesSharingFolders();

    // Job by job, so that the window is looked at in the turn that made it.
    PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    ASSERT_TRUE(runJobsUntil([&] { return !coordinator.controllers().empty(); })) << "no first window";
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

// Each palette's first resolution finds the folders resolved as the one before found them: the icon
// cache, which reloads what it is told of and has every palette showing it draw it again, is told
// of each folder once.
TEST_F(FirstWindowIconsTest, FoldersThePalettesShareAreReportedForReloadingOnceAtTheStart) {
    launch();
    std::map<std::string, int> reports;
    const Connection reporting =
        components().central.zelmarModel->itemIconSourcesChanged().connect([&](const std::set<std::string>& paths) {
            for (const std::string& path : paths) {
                ++reports[path];
            }
        });
    const std::vector<std::string> folders = storePalettesSharingFolders();

    PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    ASSERT_TRUE(runJobsUntil([&] {
        const auto& models = components().central.zelmarModel->paletteModels();
        return coordinator.controllers().size() == 3 && executor.isIdle() &&
               std::ranges::all_of(models,
                                   [](const auto& model) { return model->hasCompletedInitialItemResolution(); });
    })) << "the palettes did not all resolve and show";
    std::map<std::string, int> once;
    for (const std::string& folder : folders) {
        once[folder] = 1;
    }
    EXPECT_EQ(reports, once);
}

} // namespace
} // namespace zelmar::app
