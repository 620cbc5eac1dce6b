// Items resolved again after path, volume and application-identity changes.

#include "support/central/central_model_fixture.h"
#include "support/central/recording_item_store.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

using test_support::RecordingItemStore;

// Checks which palettes and items the central model asks its item store to resolve again, and how
// many requests that takes. The tests put palettes into the store, build the model with
// makeModelWithStore and then start a refresh as a task on the fixture's executor. Running the
// executor until it is idle carries the task through, and the requests kept by the recording store
// show what was asked. Where timing matters, a test changes state or spawns a second task before
// it runs the executor.
class ItemRefreshTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        studioID = recordOf(2);
    }

    // The recording store has to be in the environment before the environment is moved into
    // create. Start-up work is drained here because the tests count requests from zero without
    // clearing the list, so nothing of the start-up may be left to run during a refresh.
    void makeModelWithStore() {
        ZelmarModelEnvironment environment(*store, *directory, *monitor, executor,
                                           std::make_shared<PaletteStateFactory>(executor, clock));
        environment.itemStore = itemStore;
        model = ZelmarModel::create(std::move(environment));
        executor.runUntilIdle();
    }

    // Gives the item a stored path but no resolved URL; a test that needs one pairs the item with
    // a URL in a ResolvedItem.
    static PaletteItem fileItem(int number, PaletteItemKind kind, std::string path) {
        PaletteItem item;
        item.id = uuidNumber(number);
        item.kind = std::move(kind);
        item.path = std::move(path);
        return item;
    }

    // For tests that have nothing to do between starting a task and letting it run. The handle
    // goes back to the caller so that it can check that the task really finished and did not stay
    // suspended.
    TaskHandle<void> run(Task<void> task) {
        TaskHandle<void> handle = spawn(executor, std::move(task));
        executor.runUntilIdle();
        return handle;
    }

    // Shared with the model's environment, so a test reads here what the model asked for.
    // GoogleTest builds a new fixture for each test, so the lists start empty.
    std::shared_ptr<RecordingItemStore> itemStore = std::make_shared<RecordingItemStore>();
    Uuid builtInID;
    Uuid studioID;
};

TEST_F(ItemRefreshTest, APathChangeMatchesTheFolderAndWhatLiesInItButNotItsNamesakes) {
    PaletteConfiguration files = palette(1, "Files", builtInID);
    files.items = {fileItem(101, PaletteItemKind::file, "/Users/alex/Projects/Report.txt"),
                   fileItem(102, PaletteItemKind::folder, "/Users/alex/Projects"),
                   fileItem(103, PaletteItemKind::folder, "/Users/alex/ProjectsOld"),
                   fileItem(104, PaletteItemKind::divider, "/Users/alex/Projects"),
                   fileItem(105, PaletteItemKind::file, "/Users/alex/Moved.txt")};
    files.clampSectionsToItems();
    store->setPalettes({files});
    makeModelWithStore();
    // items[4] is item 105. Its stored path lies outside Projects and just the resolved URL lies
    // inside, so it can match through the URL alone.
    ResolvedItem moved{files.items[4], Url::fileURL("/Users/alex/Projects/Moved.txt")};
    model->applyResolvedItems({moved}, uuidNumber(1), true, true);

    // 101 lies in the folder, 102 is the folder and 105 resolves into it. 103 stays out although
    // "/Users/alex/ProjectsOld" starts with the same characters, so a plain prefix test would fail
    // here. 104 has the exact path but is a divider.
    const std::set<Uuid> expected{uuidNumber(101), uuidNumber(102), uuidNumber(105)};
    // All four spellings name one folder: a trailing slash and "." add nothing, and "Other/.."
    // cancels out. The lookup must normalize the path before it compares.
    for (const std::string path :
         {"/Users/alex/Projects", "/Users/alex/Projects/", "/Users/alex/./Projects", "/Users/alex/Other/../Projects"}) {
        EXPECT_EQ(model->itemRefresh().itemsAtPath(path), (std::map<Uuid, std::set<Uuid>>{{uuidNumber(1), expected}}))
            << path;
    }
    EXPECT_TRUE(model->itemRefresh().itemsAtPath("/Users/alex/Elsewhere").empty());

    const TaskHandle<void> refresh = run(model->refreshItemsAtPath("/Users/alex/Projects"));
    EXPECT_TRUE(refresh.isFinished());
    ASSERT_EQ(itemStore->requests.size(), 1u);
    EXPECT_EQ(itemStore->requests[0].itemIDs, expected);
    EXPECT_EQ(itemStore->requests[0].trigger, ItemResolutionTrigger::directoryChange);
}

TEST_F(ItemRefreshTest, APaletteOnSeveralDisplaysIsResolvedOnceForAnIdentityRefresh) {
    PaletteConfiguration everywhere = palette(1, "Everywhere", builtInID);
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    store->setPalettes({everywhere, palette(2, "Other", studioID)});
    makeModelWithStore();
    // The first palette has a model on both displays and the second has one on a single display: 2
    // + 1 = 3.
    ASSERT_EQ(model->paletteModels().size(), 3u);
    const TaskHandle<void> refresh =
        run(model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::primaryAction));
    EXPECT_TRUE(refresh.isFinished());
    std::set<Uuid> palettes;
    for (const auto& request : itemStore->requests) {
        palettes.insert(request.paletteID);
        // An unset item set means that the request is not narrowed to particular items of the
        // palette.
        EXPECT_FALSE(request.itemIDs);
        EXPECT_EQ(request.trigger, ItemResolutionTrigger::primaryAction);
    }
    // The set of palette IDs drops duplicates, so it could not reveal a palette requested twice.
    // Two requests covering two different IDs leave exactly one for each palette, although there
    // are three models.
    EXPECT_EQ(itemStore->requests.size(), 2u);
    EXPECT_EQ(palettes, (std::set<Uuid>{uuidNumber(1), uuidNumber(2)}));
    for (const auto& each : model->paletteModels()) {
        EXPECT_TRUE(each->hasCompletedInitialItemResolution()) << "results reach every display's model";
    }
}

TEST_F(ItemRefreshTest, VolumeChangesReportedBeforeTheRefreshBeginsAreHandledTogether) {
    PaletteConfiguration volumes = palette(1, "Volumes", builtInID);
    volumes.items = {fileItem(101, PaletteItemKind::folder, "/Volumes/Backup/Photos"),
                     fileItem(102, PaletteItemKind::folder, "/Users/alex/Documents")};
    volumes.clampSectionsToItems();
    store->setPalettes({volumes});
    makeModelWithStore();
    model->applyResolvedItems({ResolvedItem{volumes.items[0], Url::fileURL("/Volumes/Backup/Photos")},
                               ResolvedItem{volumes.items[1], Url::fileURL("/Users/alex/Documents")}},
                              uuidNumber(1), true, true);
    // Declared before the connection because the connected callback appends to it by reference.
    std::vector<std::set<std::string>> stale;
    const Connection staleSources =
        model->itemIconSourcesChanged().connect([&](const std::set<std::string>& paths) { stale.push_back(paths); });

    const VolumeChange backup{Url::fileURL("/Volumes/Backup", DirectoryHint::isDirectory),
                              std::nullopt,
                              true,
                              std::nullopt,
                              true,
                              std::nullopt};
    const VolumeChange other{Url::fileURL("/Volumes/Other", DirectoryHint::isDirectory),
                             std::nullopt,
                             true,
                             std::nullopt,
                             true,
                             std::nullopt};
    // Both changes are spawned before the executor runs, so the second is already waiting when the
    // shared refresh begins.
    const TaskHandle<void> first = spawn(executor, model->handleVolumeChange(backup));
    const TaskHandle<void> second = spawn(executor, model->handleVolumeChange(other));
    executor.runUntilIdle();
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    // The braces build a list with the single element 2: one query that covered two changes.
    // Handling them separately would give {1, 1}.
    EXPECT_EQ(itemStore->volumeQueries, std::vector<std::size_t>{2}) << "one batch of both changes";
    ASSERT_EQ(itemStore->requests.size(), 1u);
    // Photos lies under /Volumes/Backup. Documents is on neither volume, and nothing in the
    // palette is on /Volumes/Other, so one item is left to resolve.
    EXPECT_EQ(itemStore->requests[0].itemIDs, std::set<Uuid>{uuidNumber(101)});
    EXPECT_EQ(stale, (std::vector<std::set<std::string>>{{"/Volumes/Backup/Photos"}}));
    EXPECT_TRUE(model->itemRefresh().pendingVolumeChanges().empty());
}

TEST_F(ItemRefreshTest, APaletteDeletedBeforeItsChildRunsMakesNoRequest) {
    store->setPalettes({palette(1, "Gone", builtInID)});
    makeModelWithStore();
    const TaskHandle<void> refresh =
        spawn(executor, model->reresolvePalette(uuidNumber(1), std::nullopt, ItemResolutionTrigger::requested));
    store->setPalettes({});
    // Brings the model in line with the emptied store before the executor runs, so the palette is
    // gone by the time the spawned work looks for it.
    model->synchronizePaletteModels(true, false);
    executor.runUntilIdle();
    EXPECT_TRUE(refresh.isFinished());
    EXPECT_TRUE(itemStore->requests.empty());

    const TaskHandle<void> orphan =
        spawn(executor, model->reresolvePalette(uuidNumber(1), std::nullopt, ItemResolutionTrigger::requested));
    // Here the fixture lets go of the model itself while the task is still pending. The task has
    // to finish all the same and not wait for a model that may no longer exist.
    model.reset();
    executor.runUntilIdle();
    EXPECT_TRUE(orphan.isFinished());
}

} // namespace
} // namespace zelmar
