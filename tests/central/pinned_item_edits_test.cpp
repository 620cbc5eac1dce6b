// Removing pinned items and keeping running applications through the central model, and what the
// model follows besides the store: stored customizations and the system locale.

#include "support/central/central_model_fixture.h"
#include "support/central/listed_applications.h"
#include "support/central/recording_item_store.h"

#include "foundation/observation/observe.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Starts each test with one palette on display 1 that holds two pinned applications and also shows
// running ones. The item store is a recorder, so tests count its requests and decide what item it
// makes.
class PinnedItemEditsTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        // Has to come before makeModel(), since the model takes its item store and locale source
        // from the environment it is created with.
        useRecordingItemStore([this](ZelmarModelEnvironment& environment) {
            // Locale notices come from the test's own signal, so a test decides when and how often
            // one arrives.
            environment.observeLocaleChanges = [this](std::function<void()> onChange) {
                return localeChanges.connect(std::move(onChange));
            };
        });
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.includesRunningApplications = true;
        apps.items = {applicationItem(10, "Browser"), applicationItem(11, "Notes")};
        apps.clampSectionsToItems();
        store->setPalettes({apps});
        // Runs what storing the palette queued before the model exists.
        executor.runUntilIdle();
        makeModel();
    }

    Signal<> localeChanges;
};

TEST_F(PinnedItemEditsTest, RemovingAnItemForgetsItsFailedMountStoresThePaletteAndResolvesItAgain) {
    // Item 10 is stored in the palette and 77 is not. Both are marked, so that removal can be seen
    // to clear the mark in either case.
    model->markMountAttemptFailed(uuidNumber(10));
    model->markMountAttemptFailed(uuidNumber(77));
    model->removeItem(uuidNumber(77), uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    EXPECT_FALSE(model->failedMountItemIDs().contains(uuidNumber(77))) << "also when no such item is stored";

    model->removeItem(uuidNumber(10), uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    EXPECT_FALSE(model->failedMountItemIDs().contains(uuidNumber(10)));
    // Both removals reached the item store, the one for the unknown item too. The count is
    // asserted because the next line reads the second entry.
    ASSERT_EQ(itemStore->removals.size(), 2u);
    EXPECT_TRUE(itemStore->removals[1].hadPlacement) << "ordered by the palette model's placement";
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->configuration().items.size(), 1u);
    // Guards the calls to back() below, which need at least one request.
    ASSERT_FALSE(itemStore->requests.empty());
    EXPECT_EQ(itemStore->requests.back().trigger, ItemResolutionTrigger::configuration);
    EXPECT_FALSE(itemStore->requests.back().forcesRefresh) << "unchanged items keep their resolution";

    const std::size_t passes = itemStore->requests.size();
    // No palette 9 exists, so there is no model to take a placement from. The removal is still
    // recorded, but the number of requests stays the same.
    model->removeItem(uuidNumber(11), uuidNumber(9), std::nullopt);
    executor.runUntilIdle();
    EXPECT_FALSE(itemStore->removals.back().hadPlacement) << "a palette without a model gets no placement";
    EXPECT_EQ(itemStore->requests.size(), passes) << "and no pass, as it has no model to resolve for";
}

TEST_F(PinnedItemEditsTest, KeepingARunningApplicationPinsItWhereItsCellStands) {
    launch("com.example.Mail");
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
    // The iterator points into the monitor's own list, so no application may start or quit while
    // the test uses it.
    const auto mail = std::find_if(monitor->applications().begin(), monitor->applications().end(),
                                   [](const auto& each) { return each.localizedName == "Mail"; });
    ASSERT_NE(mail, monitor->applications().end());
    ASSERT_TRUE(palette->canKeepRunningApplication(*mail));

    // The recorder has no item to give yet. The model then reports the failure on the palette's
    // requests under the application's name and leaves the stored items at two.
    model->keepRunningApplication(*mail, uuidNumber(1), recordOf(1));
    ASSERT_TRUE(palette->requests().keepRunningApplicationFailure());
    EXPECT_EQ(palette->requests().keepRunningApplicationFailure()->displayName, "Mail")
        << "no item could be made for its bundle";
    EXPECT_EQ(store->palette(uuidNumber(1))->items.size(), 2u);

    PaletteItem made = applicationItem(12, "Mail");
    // Deliberately the wrong kind, to show that the model sets it to app before storing.
    made.kind = PaletteItemKind::file;
    itemStore->madeItem = made;
    model->keepRunningApplication(*mail, uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    // Copied, because the palette returned by the store is a temporary and iterators into its
    // items would not outlive the statement.
    const std::vector<PaletteItem> stored = store->palette(uuidNumber(1))->items;
    const auto kept =
        std::find_if(stored.begin(), stored.end(), [](const auto& item) { return item.id == uuidNumber(12); });
    ASSERT_NE(kept, stored.end());
    EXPECT_EQ(kept->kind, PaletteItemKind::app) << "whatever kind the item store gave it";
    // One entry after two attempts: the failed one cancelled nothing.
    EXPECT_EQ(itemStore->cancellations, std::vector<Uuid>{uuidNumber(1)});

    // Even with nothing to make, a third request to the recorder would be counted. The count stays
    // at 2, so the model sees that Mail is pinned before it asks for an item.
    itemStore->madeItem.reset();
    model->keepRunningApplication(*mail, uuidNumber(1), std::nullopt);
    EXPECT_EQ(itemStore->made.size(), 2u) << "a pinned application is not kept twice";
}

TEST_F(PinnedItemEditsTest, KeepingBeforeTheFirstResolutionStartsExactlyOneRefreshAndAfterItNone) {
    launch("com.example.Mail");
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
    // Copied rather than held as an iterator, because it is used again after the executor has run
    // several times.
    const RunningApplicationDescriptor mail =
        *std::find_if(monitor->applications().begin(), monitor->applications().end(),
                      [](const auto& each) { return each.localizedName == "Mail"; });
    // The precondition for the first half: no resolution has finished yet, so keeping the
    // application has to start one.
    ASSERT_FALSE(palette->hasCompletedInitialItemResolution());
    itemStore->madeItem = applicationItem(12, "Mail");
    const std::size_t before = itemStore->requests.size();
    model->keepRunningApplication(mail, uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    EXPECT_EQ(itemStore->requests.size(), before + 1);
    EXPECT_TRUE(palette->hasCompletedInitialItemResolution());

    // Unpins Mail so that it can be kept a second time, now with the first resolution done.
    model->removeItem(uuidNumber(12), uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    // Counted after the removal's own work has run, so that its request is not mistaken for one
    // caused by keeping the application.
    const std::size_t afterRemoval = itemStore->requests.size();
    itemStore->madeItem = applicationItem(13, "Mail");
    model->keepRunningApplication(mail, uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    EXPECT_EQ(itemStore->requests.size(), afterRemoval) << "the palette model brings its own items up to date";
}

TEST_F(PinnedItemEditsTest, AChangedCustomizationRedecoratesCellsAndAnUnchangedOneAssignsNothing) {
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
    PaletteItem report;
    report.id = uuidNumber(20);
    report.kind = PaletteItemKind::file;
    report.path = "/Users/alex/Report.pdf";
    PaletteConfiguration stored = *store->palette(uuidNumber(1));
    // Replaces both applications, so the report is the only cell to expect.
    stored.items = {report};
    stored.clampSectionsToItems();
    store->updatePalette(stored);
    executor.runUntilIdle();
    ResolvedItem resolved{report, Url::fileURL(report.path)};
    resolved.displayName = "Report";
    // Hands the resolution to the model directly instead of waiting for the recorder, which gives
    // the palette a cell that can be renamed.
    model->applyResolvedItems({resolved}, uuidNumber(1), false, true);
    executor.runUntilIdle();
    ASSERT_EQ(palette->presentationItems().size(), 1u);
    int changes = 0;
    // The first function reads the cells and so settles what is watched; the second counts
    // changes. The cast marks the result as unused on purpose.
    ObservationHandle watching = observe(
        executor, [&] { (void)palette->presentationItems(); }, [&] { ++changes; });
    store->setCustomName("Work Report", ItemCustomizationTarget::paletteItem(uuidNumber(1), uuidNumber(20)),
                         std::nullopt);
    executor.runUntilIdle();
    // One new name causes one change, not several steps in between.
    EXPECT_EQ(changes, 1);
    const auto named = std::find_if(palette->presentationItems().begin(), palette->presentationItems().end(),
                                    [](const auto& cell) { return cell.displayTitle() == "Work Report"; });
    EXPECT_NE(named, palette->presentationItems().end());

    // Stores the same name for the same target again. If the model assigned equal cells anew, the
    // counter would rise to 2.
    store->setCustomName("Work Report", ItemCustomizationTarget::paletteItem(uuidNumber(1), uuidNumber(20)),
                         std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1) << "the same name stored again reaches no palette model";
}

TEST_F(PinnedItemEditsTest, ALocaleChangeReadsApplicationsAgainAndDeliversOncePerNotice) {
    auto listed = std::make_shared<test_support::ListedApplications>();
    // The set-up's model listens to the same signal and uses the same recorder. Left alive, it
    // would react as well and spoil the counts below.
    model.reset();
    executor.runUntilIdle();
    ZelmarModelEnvironment environment(*store, *directory, *listed, executor,
                                       std::make_shared<PaletteStateFactory>(executor, clock));
    // The recorder is shared with the former model and keeps its earlier requests, so the test
    // compares with a count taken once the new model has settled.
    environment.itemStore = itemStore;
    environment.observeLocaleChanges = [this](std::function<void()> onChange) {
        return localeChanges.connect(std::move(onChange));
    };
    model = ZelmarModel::create(std::move(environment));
    executor.runUntilIdle();
    const std::size_t passes = itemStore->requests.size();

    // Both notices arrive before the executor runs. They are not merged into one: each brings its
    // own refresh, invalidation and request, hence the counts of 2.
    localeChanges.emit();
    localeChanges.emit();
    // The task exists while notices wait to be handled and is gone once the queue is empty.
    ASSERT_TRUE(model->localeObservationTask());
    executor.runUntilIdle();
    EXPECT_EQ(listed->refreshes, 2);
    EXPECT_EQ(listed->savedApplicationInvalidations, 2) << "after each identity refresh";
    EXPECT_EQ(itemStore->requests.size(), passes + 2);
    EXPECT_EQ(itemStore->requests.back().trigger, ItemResolutionTrigger::configuration);
    EXPECT_FALSE(model->localeObservationTask());

    model.reset();
    // The signal outlives the model here. The refresh count stays at 2, so no handler was left
    // behind.
    localeChanges.emit();
    executor.runUntilIdle();
    EXPECT_EQ(listed->refreshes, 2) << "the model's subscription ended with it";
}

} // namespace
} // namespace zelmar
