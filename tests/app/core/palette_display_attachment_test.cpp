// Palettes of displays that are not attached, as the program composes them on a later start: a
// palette whose display is not attached is neither laid out nor given icon work, and once its
// display attaches it lays out, keeps its icons and shows its window with its items.

#include "support/app/app_core_fixture.h"

#include "central/zelmar_model.h"
#include "display/display_change_watcher.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

class PaletteDisplayAttachmentTest : public AppCoreTest {
protected:
    // Past a display change's delay, the display watcher's confirmation and every fade and slide of
    // the windows.
    void settle() {
        executor.runUntilIdle();
        clock.advance(DisplayChangeWatcher::kChangeDelay, executor);
        clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
        clock.advance(std::chrono::seconds(2), executor);
    }

    PaletteItem pinnedFile(const std::string& name) {
        const std::filesystem::path path = world->homeDirectory() / "Documents" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << name;
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::file);
        item.path = path.string();
        return item;
    }

    std::optional<Uuid> recordOfDisplay(platform::DisplayID number) {
        for (const DisplayDirectory::AttachedDisplay& display :
             components().store.displayDirectory->attachedDisplays()) {
            if (display.snapshot.directDisplayID == number) {
                return display.id();
            }
        }
        return std::nullopt;
    }
};

TEST_F(PaletteDisplayAttachmentTest, APaletteOfADisplayThatIsNotAttachedLaysOutOnlyOnceItsDisplayAttaches) {
    // A first start on both displays stores their records; a palette of three files goes on the
    // second one.
    attachSecondDisplay();
    launch();
    settle();
    const std::optional<Uuid> second = recordOfDisplay(2);
    ASSERT_TRUE(second);
    PaletteConfiguration elsewhere = PaletteConfiguration::makeNew("Elsewhere", *second);
    elsewhere.includesRunningApplications = false;
    const std::vector<std::string> names = {"Plan.txt", "Notes.txt", "Budget.txt"};
    for (const std::string& name : names) {
        elsewhere.items.push_back(pinnedFile(name));
    }
    elsewhere.clampSectionsToItems();
    std::vector<PaletteConfiguration> palettes = controller().store().palettes();
    palettes.push_back(elsewhere);
    controller().store().setPalettes(palettes);
    controller().store().flushPendingWrites();
    settle();
    ASSERT_NE(components().paletteWindows.coordinator->controller({elsewhere.id, *second}), nullptr);

    // The later start finds the second display gone.
    TearDown();
    queues = makeQueues(executor);
    ASSERT_TRUE(world->displays().detach(2));
    launch();
    settle();
    const std::shared_ptr<PaletteModel> model = components().central.zelmarModel->paletteModel(elsewhere.id, *second);
    ASSERT_NE(model, nullptr) << "the palette has its model for the stored display";
    EXPECT_TRUE(model->hasDeferredPresentationWork()) << "not laid out";
    const std::size_t records = components().icons.iconCache->presentationRecordCount();

    attachSecondDisplay();
    settle();
    EXPECT_FALSE(model->hasDeferredPresentationWork()) << "laid out as its display attaches";
    PaletteWindowController* window = components().paletteWindows.coordinator->controller({elsewhere.id, *second});
    ASSERT_NE(window, nullptr) << "and shown";
    EXPECT_EQ(window->model(), model);
    std::vector<std::string> shown;
    for (const PalettePresentationItem& cell : model->presentationItems()) {
        shown.push_back(cell.displayTitle());
    }
    EXPECT_EQ(shown, names);
    EXPECT_GE(components().icons.iconCache->presentationRecordCount(), records + names.size())
        << "its cells' icons are kept only now";
}

} // namespace
} // namespace zelmar::app
