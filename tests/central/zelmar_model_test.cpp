// The palette-model table of the central model and the services it does for its palette models.

#include "support/central/central_model_fixture.h"
#include "support/central/recording_item_store.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

class ZelmarModelTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        studioID = recordOf(2);
    }

    // Replaces the whole stored list, so a palette left out is deleted and an empty list deletes
    // all of them. The executor is drained before returning, so a model that follows the store has
    // caught up when the caller makes its checks.
    void storePalettes(std::vector<PaletteConfiguration> palettes) {
        for (PaletteConfiguration& each : palettes) {
            // Tests assign items directly, so the sections are fitted to them before storing. The
            // palettes come by value, so a test's own variable keeps its unclamped sections.
            each.clampSectionsToItems();
        }
        store->setPalettes(std::move(palettes));
        executor.runUntilIdle();
    }

    // Gives each model's palette and display record in table order, so a comparison with the
    // result checks the order as well as the members.
    std::vector<std::pair<Uuid, Uuid>> instances() const {
        std::vector<std::pair<Uuid, Uuid>> result;
        for (const auto& each : model->paletteModels()) {
            result.emplace_back(each->id(), each->displayRecordID());
        }
        return result;
    }

    // Counts changes of the table, re-arming after each.
    int tableChanges = 0;
    ObservationHandle tableObservation;
    // Tracks the table itself, not what its models hold: an edit inside a model does not count,
    // adding or removing a model does. The count is not reset here, and what happened before the
    // call is not counted.
    void countTableChanges() {
        tableObservation = withObservationTracking([this] { model->paletteModels(); },
                                                   [this] {
                                                       ++tableChanges;
                                                       countTableChanges();
                                                   });
    }

    Uuid builtInID;
    Uuid studioID;
};

// Covers which models exist. The first palette wants one on each of the two stored records; the
// second uses the multiple-display mode with no list of displays, so it falls back to its single
// record. That makes 2 + 1 = 3 models.
TEST_F(ZelmarModelTest, EveryDisplayPalettesHaveAModelPerStoredRecordUntilTheRecordIsForgotten) {
    PaletteConfiguration everywhere = palette(1, "Everywhere", builtInID);
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration listed = palette(2, "Listed", studioID);
    listed.displayMode = PaletteDisplayMode::multipleDisplays;
    storePalettes({everywhere, listed});
    makeModel();
    // Which of the two record identifiers sorts first is not fixed by the test, so the expected
    // order is worked out with the same text comparison the table uses.
    const auto sorted = [](Uuid a, Uuid b) {
        return a.uuidString() < b.uuidString() ? std::vector<Uuid>{a, b} : std::vector<Uuid>{b, a};
    };
    const std::vector<Uuid> displays = sorted(builtInID, studioID);
    EXPECT_EQ(instances(), (std::vector<std::pair<Uuid, Uuid>>{
                               {uuidNumber(1), displays[0]}, {uuidNumber(1), displays[1]}, {uuidNumber(2), studioID}}))
        << "ordered by palette, then display record text; an empty display list means the single record";
    // A lookup without a display gives the palette's first model in table order, which need not be
    // the one on the display the palette was created for.
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->displayRecordID(), displays[0]);

    attach({builtIn()});
    EXPECT_EQ(instances().size(), 3u) << "a detached display keeps its models";
    // Forgetting the record, unlike detaching the display, removes the models on it. The first
    // palette loses one of its two and the second loses its sole one, so 3 becomes 1.
    store->forgetDisplayRecord(studioID);
    executor.runUntilIdle();
    EXPECT_EQ(instances(), (std::vector<std::pair<Uuid, Uuid>>{{uuidNumber(1), builtInID}}));
}

// A changed setting must arrive in the existing model object. Whoever holds a pointer to the model
// or observes the table would otherwise have to start over for each edit.
TEST_F(ZelmarModelTest, AConfigurationChangeReachesTheModelInPlaceWithoutReplacingTheTable) {
    storePalettes({palette(1, "Apps", builtInID)});
    makeModel();
    const std::shared_ptr<PaletteModel> before = model->paletteModel(uuidNumber(1));
    countTableChanges();
    // The edit starts from the stored palette rather than a freshly built one, so the icon size is
    // the one thing that differs.
    PaletteConfiguration changed = *store->palette(uuidNumber(1));
    changed.appearance.iconSize = 80;
    store->updatePalette(changed);
    executor.runUntilIdle();
    EXPECT_EQ(model->paletteModel(uuidNumber(1)), before);
    EXPECT_EQ(before->configuration().appearance.iconSize, 80);
    // The table was read under tracking, so replacing the model, even with an equal one, would
    // have shown up here.
    EXPECT_EQ(tableChanges, 0);
}

// When a palette gains a display, its new model takes over the results its sibling already has. No
// second delivery is made between the change and the checks, so the items can come from nowhere
// else.
TEST_F(ZelmarModelTest, ANewDisplayOfAResolvedPaletteShowsItsResolvedItemsAtOnce) {
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.items = {browser};
    storePalettes({apps});
    makeModel();
    // The last argument says that the pass is complete. With false, as in the failed mount test,
    // the items arrive but the initial resolution stays unfinished.
    model->applyResolvedItems({resolvedApplication(browser, "com.example.Browser")}, uuidNumber(1), true, true);

    PaletteConfiguration both = *store->palette(uuidNumber(1));
    both.displayMode = PaletteDisplayMode::multipleDisplays;
    both.multipleDisplayRecordIDs = {builtInID, studioID};
    store->updatePalette(both);
    executor.runUntilIdle();
    const auto added = model->paletteModel(uuidNumber(1), studioID);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->hasCompletedInitialItemResolution());
    EXPECT_EQ(added->resolvedItems(), model->paletteModel(uuidNumber(1), builtInID)->resolvedItems());
}

// Follows two models of one palette, one on an attached display and one on a detached display. The
// attached one is kept laid out; the detached one merely notes that work is due until something
// reads it or its display comes back. The steps build on each other, since each read or attachment
// clears the deferred work.
TEST_F(ZelmarModelTest, AModelOnADisplayThatIsNotAttachedLaysOutOnlyWhenReadOrWhenItsDisplayAttaches) {
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.displayMode = PaletteDisplayMode::multipleDisplays;
    apps.multipleDisplayRecordIDs = {builtInID, studioID};
    apps.includesRunningApplications = true;
    apps.items = {browser};
    storePalettes({apps});
    attach({builtIn()});
    makeModel();
    // The pass is delivered as incomplete, which is enough to give both models items to lay out.
    model->applyResolvedItems({resolvedApplication(browser, "com.example.Browser")}, uuidNumber(1), false, true);
    executor.runUntilIdle();
    const auto shown = model->paletteModel(uuidNumber(1), builtInID);
    const auto elsewhere = model->paletteModel(uuidNumber(1), studioID);
    ASSERT_TRUE(shown && elsewhere);
    EXPECT_FALSE(shown->hasDeferredPresentationWork());
    EXPECT_TRUE(elsewhere->hasDeferredPresentationWork()) << "not laid out when made, nor when resolved";

    launch("com.example.Mail");
    EXPECT_EQ(cells(uuidNumber(1), builtInID), (std::vector<std::string>{"Browser", "Mail"}));
    // This has to be checked before the cells of the detached model are read, because the read on
    // the next line does the work and clears the flag.
    EXPECT_TRUE(elsewhere->hasDeferredPresentationWork()) << "nor when the running applications change";
    EXPECT_EQ(cells(uuidNumber(1), studioID), cells(uuidNumber(1), builtInID)) << "a read lays it out";
    EXPECT_FALSE(elsewhere->hasDeferredPresentationWork());

    bool told = false;
    // Tracking reads the cells and so leaves them laid out. The next launch then has to do two
    // things: notify this reader and defer the layout again.
    const ObservationHandle reading =
        withObservationTracking([&] { (void)elsewhere->presentationItems(); }, [&] { told = true; });
    launch("com.example.Notes");
    EXPECT_TRUE(told) << "a reader of its cells learns that they went out of date";
    EXPECT_TRUE(elsewhere->hasDeferredPresentationWork());

    // No cells are read between attaching and the check, so the attachment itself did the layout.
    // The cells read afterwards include Notes, which was launched while the display was detached.
    attach({builtIn(), studio()});
    EXPECT_FALSE(elsewhere->hasDeferredPresentationWork()) << "laid out as its display attaches";
    EXPECT_EQ(cells(uuidNumber(1), studioID), (std::vector<std::string>{"Browser", "Mail", "Notes"}));
    attach({builtIn()});
    launch("com.example.Music");
    EXPECT_TRUE(elsewhere->hasDeferredPresentationWork()) << "and put off again once it is detached";
}

// State kept beside the models is tied to the life of the palette: ownership, icon sizing, trash
// monitoring and failed mounts all go with it. Storing the same identifier again must not bring
// the old state back.
TEST_F(ZelmarModelTest, DeletingAPaletteDropsItsStatesAndARecreatedOneStartsFresh) {
    PaletteConfiguration trash = palette(1, "Trash", builtInID);
    PaletteItem trashItem;
    trashItem.id = uuidNumber(150);
    trashItem.kind = PaletteItemKind::trash;
    trash.items = {trashItem};
    storePalettes({trash});
    makeModel();
    // Marks an item so that there is an entry to lose. The mark is kept by item identifier, and
    // the item's kind does not matter for it.
    model->markMountAttemptFailed(uuidNumber(150));
    const auto ownership = model->applicationOwnership(uuidNumber(1));
    ASSERT_TRUE(ownership);
    // The local palette named trash hides the fixture's member of that name, so the member has to
    // be reached through this.
    EXPECT_TRUE(this->trash.isRunning);

    storePalettes({});
    EXPECT_TRUE(model->paletteModels().empty());
    EXPECT_FALSE(model->applicationOwnership(uuidNumber(1)));
    EXPECT_FALSE(model->iconSizingState(uuidNumber(1)));
    EXPECT_FALSE(this->trash.isRunning);
    EXPECT_TRUE(model->failedMountItemIDs().empty());

    storePalettes({trash});
    // Same palette identifier, different ownership object: the state was built anew rather than
    // found again.
    EXPECT_NE(model->applicationOwnership(uuidNumber(1)), ownership);
}

// Goes through the scopes with one process list: 10 is visible on the display and 11 is there but
// not visible. The narrowest scope keeps {10}, the display scope keeps {10, 11}, and the widest
// has no filter.
TEST_F(ZelmarModelTest, DeliveryFiltersEachPaletteByTheProcessesOfItsDisplay) {
    struct Case {
        RunningApplicationDisplayScope scope;
        bool displayInSnapshot;
        // No value means that no filter applies. That differs from an empty set, which would
        // filter out every process.
        std::optional<std::set<std::int32_t>> expected;
    };
    const Case cases[] = {
        {RunningApplicationDisplayScope::onThisDisplayAndVisible, true, std::set<std::int32_t>{10}},
        {RunningApplicationDisplayScope::onThisDisplay, true, std::set<std::int32_t>{10, 11}},
        {RunningApplicationDisplayScope::onThisDisplay, false, std::nullopt},
        {RunningApplicationDisplayScope::all, true, std::nullopt},
    };
    for (const Case& each : cases) {
        PaletteConfiguration apps = palette(1, "Apps", builtInID);
        apps.includesRunningApplications = true;
        apps.runningApplicationDisplayScope = each.scope;
        storePalettes({apps});
        // The snapshot is filled in before the model is made, so the model's first delivery
        // already works from it.
        windowMonitor.snapshotValue = RunningApplicationWindowSnapshot{};
        // When the case wants the palette's display missing, the same processes are filed under
        // the other display. The snapshot then exists but says nothing about this display, and the
        // result is no filter rather than an empty one.
        windowMonitor.snapshotValue->processVisibilityByDisplayRecordID[each.displayInSnapshot ? builtInID : studioID] =
            {{10, true}, {11, false}};
        makeModel();
        EXPECT_EQ(model->paletteModel(uuidNumber(1))->displayFilteredRunningApplicationProcessIdentifiers(),
                  each.expected);
        // Polling follows the scope alone. It also runs in the case where the display is missing
        // from the snapshot, since a later snapshot may contain it.
        EXPECT_EQ(windowMonitor.isPolling(), each.scope != RunningApplicationDisplayScope::all);
    }
}

// Checks the conversion from coordinates that grow upward to window coordinates that grow
// downward. The height to flip against is that of the primary display, whatever its place in the
// list.
TEST_F(ZelmarModelTest, WindowDisplaysAreFlippedAgainstThePrimaryDisplayNotTheFirstListed) {
    const std::vector<RunningApplicationWindowDisplay> displays =
        ApplicationDelivery::windowDisplays(directory->attachedDisplays());
    ASSERT_EQ(displays.size(), 2u);
    // The check proves something only if the primary is not first. Flipping against the 900-high
    // built-in display would give tops of 900 - 900 = 0 and 900 - 1440 = -540 instead of 540 and
    // 0.
    ASSERT_EQ(displays[0].displayRecordID, builtInID) << "the built-in display is listed first";
    // The primary is 1440 high: the 900-high display at the bottom of it starts 540 down.
    EXPECT_EQ(displays[0].frame, Rect(-1440, 540, 1440, 900));
    EXPECT_EQ(displays[1].frame, Rect(0, 0, 2560, 1440));
    EXPECT_EQ(displays[1].menuBarHeight, 24);
}

// A refresh is asked for when a palette that already existed changes its scope. Its cells would
// otherwise be filtered by a snapshot taken before the change until the next poll.
TEST_F(ZelmarModelTest, AScopeChangeOfAnExistingPaletteRefreshesTheWindowsAtOnce) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.includesRunningApplications = true;
    storePalettes({apps});
    makeModel();
    PaletteConfiguration added = palette(2, "Added", builtInID);
    added.includesRunningApplications = true;
    added.runningApplicationDisplayScope = RunningApplicationDisplayScope::onThisDisplay;
    // The first palette is stored again unchanged and the second is new with a narrow scope.
    // Neither is a change of an existing scope, so the count stays at 0.
    storePalettes({apps, added});
    EXPECT_EQ(windowMonitor.refreshRequests, 0) << "a new palette is no change of scope";
    apps.runningApplicationDisplayScope = RunningApplicationDisplayScope::onThisDisplay;
    storePalettes({apps, added});
    EXPECT_EQ(windowMonitor.refreshRequests, 1);
}

// A scope request is passed on with a reader and an applier bound to one palette on one display.
// The selection may call them much later, so both have to cope with what became of the palette in
// between.
TEST_F(ZelmarModelTest, AScopeRequestAppliesOnlyToThePaletteModelItWasMadeFor) {
    // Keeps what it is given and applies nothing, which lets the test decide when to read and when
    // to apply.
    struct HeldSelection final : DisplayScopeSelection {
        void request(RunningApplicationDisplayScope scope, const Uuid&, Reader reader, Applier applier) override {
            held.emplace_back(scope, std::move(reader), std::move(applier));
        }
        std::vector<std::tuple<RunningApplicationDisplayScope, Reader, Applier>> held;
    } selection;
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.includesRunningApplications = true;
    storePalettes({apps});
    ZelmarModelEnvironment environment(*store, *directory, *monitor, executor,
                                       std::make_shared<PaletteStateFactory>(executor, clock));
    // The selection is set before the environment is moved into the model; the local environment
    // is not used after that.
    environment.displayScopeSelection = &selection;
    model = ZelmarModel::create(std::move(environment));
    // The palette exists but has no model on the second display, so the request is dropped before
    // it reaches the selection.
    model->requestRunningApplicationDisplayScope(RunningApplicationDisplayScope::onThisDisplay,
                                                 {uuidNumber(1), studioID});
    EXPECT_TRUE(selection.held.empty()) << "no model on that display";
    model->requestRunningApplicationDisplayScope(RunningApplicationDisplayScope::onThisDisplay,
                                                 {uuidNumber(1), builtInID});
    ASSERT_EQ(selection.held.size(), 1u);
    // These are references into the held list. Another accepted request could make the vector
    // reallocate and leave them dangling, so none is made from here on.
    auto& [scope, reader, applier] = selection.held.front();
    EXPECT_EQ(reader(), RunningApplicationDisplayScope::all);
    // The change goes through the applier and is then visible in the model's configuration with no
    // further step by the test.
    applier(scope);
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->configuration().runningApplicationDisplayScope,
              RunningApplicationDisplayScope::onThisDisplay);
    storePalettes({});
    // The reader looks the palette up at each call. It gave a scope before the deletion and gives
    // no value after it, rather than repeating a remembered scope.
    EXPECT_EQ(reader(), std::nullopt) << "the palette model is gone";
}

// Monitoring is driven by what the palettes need. With none stored, running applications, windows,
// badges, handoff, Dock position and game mode must all be left alone.
TEST_F(ZelmarModelTest, WithoutPalettesNothingIsMonitored) {
    makeModel();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_FALSE(windowMonitor.isPolling());
    EXPECT_FALSE(dockBadges.wantsBadges);
    EXPECT_FALSE(dockBadges.wantsHandoff);
    EXPECT_FALSE(dockPosition.isMonitoring);
    EXPECT_FALSE(gameMode.isMonitoring);
}

// Separates two effects of a delivery. The ownership revision counts deliveries, even those that
// bring nothing new, while the cells notify their readers only if they change.
TEST_F(ZelmarModelTest, AnUnchangedDeliveryLeavesModelsAloneButCountsEveryOwnershipRevision) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.includesRunningApplications = true;
    storePalettes({apps});
    makeModel();
    launch("com.example.Browser");
    const auto ownership = model->applicationOwnership(uuidNumber(1));
    // Read after the launch, whose own delivery may already have moved the revision. From here one
    // explicit delivery must add exactly 1.
    const std::uint64_t revision = ownership->revision();
    int cellChanges = 0;
    const auto palette = model->paletteModel(uuidNumber(1));
    const ObservationHandle handle =
        withObservationTracking([&] { palette->presentationItems(); }, [&] { ++cellChanges; });
    model->deliverApplicationsToPalettes(true, false);
    EXPECT_EQ(ownership->revision(), revision + 1);
    EXPECT_EQ(cellChanges, 0);
}

// Saved applications are found through the stored positions alone: the palette has no items and
// the test launches nothing.
TEST_F(ZelmarModelTest, ClaimKeysNameTheSavedApplicationsPalettesShow) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.includesRunningApplications = true;
    // The second key has the custom prefix, but the rest contains a space and an exclamation mark,
    // which are outside the base64 alphabet. It cannot be decoded and is therefore kept whole as a
    // key.
    apps.runningApplicationPositions = {{"com.example.Mail", 2}, {"customAppId:not base64!", 3}};
    storePalettes({apps});
    makeModel();
    std::set<std::string> keys;
    for (const auto& [identifier, descriptor] : model->paletteModel(uuidNumber(1))->savedApplications()) {
        keys.insert(identifier);
    }
    EXPECT_EQ(keys, (std::set<std::string>{"com.example.Mail", "customAppId:not base64!"}))
        << "a custom key that is not canonical base64 counts as a bundle identifier";
}

// Guards the cost of a start. Decorating 40 palettes once per delivery would decorate the table 40
// times; instead the requests are gathered into one run on the executor.
TEST_F(ZelmarModelTest, TheDeliveriesOfManyPalettesShareOneDecorationOfTheWholeTable) {
    // A start delivers every palette's results one after the other; each delivery asks for the
    // decoration of every palette's cells.
    std::vector<PaletteConfiguration> palettes;
    for (int number = 1; number <= 40; ++number) {
        PaletteConfiguration apps = palette(number, "Apps " + std::to_string(number), builtInID);
        // Item identifiers run from 1001 to 1040, apart from the palette numbers 1 to 40, so no
        // two palettes share an item.
        apps.items = {applicationItem(1000 + number, "Browser")};
        palettes.push_back(apps);
    }
    storePalettes(palettes);
    makeModel();
    // Decoration asked for while the model was made is finished first, so the count below starts
    // from a quiet state.
    executor.runUntilIdle();
    const std::uint64_t before = model->sharedTableDecorationCount();

    for (const PaletteConfiguration& apps : palettes) {
        model->applyResolvedItems({resolvedApplication(apps.items[0], "com.example.Browser")}, apps.id, true, true);
        // Each palette must show its item right after its own delivery, although the shared
        // decoration has not run yet.
        EXPECT_EQ(model->paletteModel(apps.id)->displayedPresentationItems().size(), 1u);
    }
    EXPECT_EQ(model->sharedTableDecorationCount(), before) << "none inline";
    // All 40 requests are still pending here, and draining the executor serves them together: the
    // count rises by 1.
    executor.runUntilIdle();
    EXPECT_EQ(model->sharedTableDecorationCount(), before + 1);
}

// At the quit the models stop following the store, and the table's decoration a delivery asked
// for just before never runs: the windows are about to go.
TEST_F(ZelmarModelTest, OnceItStopsFollowingChangesNoStoreChangeOrAskedDecorationReachesThePalettes) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.items = {applicationItem(1001, "Browser")};
    storePalettes({apps});
    makeModel();
    executor.runUntilIdle();
    const std::uint64_t decorations = model->sharedTableDecorationCount();
    // The executor is deliberately not drained after this delivery, so its decoration is still
    // pending when the model stops following changes.
    model->applyResolvedItems({resolvedApplication(apps.items[0], "com.example.Browser")}, apps.id, true, true);

    model->stopFollowingChanges();
    // Counting starts after the stop, so any change seen would come from the store update that
    // follows.
    countTableChanges();
    storePalettes({apps, palette(2, "More", builtInID)});
    executor.runUntilIdle();
    EXPECT_EQ(tableChanges, 0);
    EXPECT_EQ(instances().size(), 1u) << "the stored palette made no model";
    EXPECT_EQ(model->sharedTableDecorationCount(), decorations) << "the decoration asked for before never ran";
    // A delivery can still be made after the stop; what must not follow is the decoration it asks
    // for.
    model->applyResolvedItems({resolvedApplication(apps.items[0], "com.example.Browser")}, apps.id, true, true);
    executor.runUntilIdle();
    EXPECT_EQ(model->sharedTableDecorationCount(), decorations) << "nor does one asked for after";
}

// A failed mount is remembered by item and stamped on later results that are still unmounted. A
// resolved result ends the memory, so the three deliveries below have to run in this order.
TEST_F(ZelmarModelTest, AFailedMountMarksUnresolvedResultsUntilTheItemResolves) {
    PaletteItem volume;
    volume.id = uuidNumber(160);
    volume.kind = PaletteItemKind::volume;
    volume.path = "/Volumes/Backup";
    volume.volume = VolumeReference{"Backup"};
    PaletteConfiguration volumes = palette(1, "Volumes", builtInID);
    volumes.items = {volume};
    storePalettes({volumes});
    makeModel();
    ResolvedItem unmounted{volume, Url::fileURL(volume.path, DirectoryHint::isDirectory)};
    unmounted.status = ResolvedItem::Status::unmounted;
    // The failure is reported before any result exists, so the model has to keep it until the
    // first delivery.
    model->markMountAttemptFailed(volume.id);

    // Delivers a result that does not carry the failure mark itself and returns the mark as the
    // model shows it. A true result therefore comes from the model's memory, not from the
    // delivered item.
    const auto delivered = [&](ResolvedItem::Status status) {
        ResolvedItem result = unmounted;
        result.status = status;
        model->applyResolvedItems({result}, uuidNumber(1), true, false);
        return model->paletteModel(uuidNumber(1))->resolvedItems().front().mountAttemptFailed;
    };
    EXPECT_TRUE(delivered(ResolvedItem::Status::unmounted));
    EXPECT_FALSE(model->paletteModel(uuidNumber(1))->hasCompletedInitialItemResolution()) << "progress only";
    EXPECT_FALSE(delivered(ResolvedItem::Status::resolved));
    // The same status as in the first delivery now gives false: resolving erased the failure and
    // did not just hide it for that one result.
    EXPECT_FALSE(delivered(ResolvedItem::Status::unmounted));
}

// The palette has two models that receive the same results, but a changed source is reported once
// per delivery. Comparing within each model in turn would report it twice.
TEST_F(ZelmarModelTest, ChangedIconSourcesAreReportedOnceAgainstThePalettesFirstModel) {
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.displayMode = PaletteDisplayMode::multipleDisplays;
    apps.multipleDisplayRecordIDs = {builtInID, studioID};
    apps.items = {browser};
    storePalettes({apps});
    makeModel();
    std::vector<std::set<std::string>> reports;
    const Connection reporting =
        model->itemIconSourcesChanged().connect([&](const std::set<std::string>& paths) { reports.push_back(paths); });
    ResolvedItem resolved = resolvedApplication(browser, "com.example.Browser");
    model->applyResolvedItems({resolved}, uuidNumber(1), true, true);
    // An identical second delivery adds no report, so three deliveries leave two reports.
    model->applyResolvedItems({resolved}, uuidNumber(1), true, true);
    // Moving from the application's own icon to a separate icon file changes what both paths stand
    // for, so the third delivery reports the application path together with the icon path.
    resolved.iconSource = ResolvedItem::IconSource(std::string("/Library/Icons/Browser.icns"));
    model->applyResolvedItems({resolved}, uuidNumber(1), true, true);
    EXPECT_EQ(reports,
              (std::vector<std::set<std::string>>{{"/Applications/Browser.app"},
                                                  {"/Applications/Browser.app", "/Library/Icons/Browser.icns"}}));
    for (const auto& each : model->paletteModels()) {
        EXPECT_EQ(each->resolvedItems().front().iconSource, resolved.iconSource);
    }
}

// Palettes holding the same application resolve it one after another, each on its own pass. The
// icon cache reloads a path it is told of, and every palette showing the path draws it again: a
// path is told again only when what it is drawn from differs from what was told last.
TEST_F(ZelmarModelTest, APathOtherPalettesResolvedToTheSameSourceIsNotReportedAgain) {
    std::vector<PaletteConfiguration> palettes;
    for (int number = 1; number <= 3; ++number) {
        PaletteConfiguration apps = palette(number, "Apps " + std::to_string(number), builtInID);
        // The items have the identifiers 101, 201 and 301 but the same application path. Only the
        // path can tell the model that they share an icon.
        apps.items = {applicationItem(number * 100 + 1, "Browser")};
        palettes.push_back(apps);
    }
    storePalettes(palettes);
    makeModel();
    std::vector<std::set<std::string>> reports;
    const Connection reporting =
        model->itemIconSourcesChanged().connect([&](const std::set<std::string>& paths) { reports.push_back(paths); });
    // Delivers one result to one palette and returns just the reports of that delivery, because
    // the exchange empties the list each time. The executor is not drained, so reports have to
    // arrive during the call.
    const auto deliver = [&](int number, ResolvedItem::Status status) {
        ResolvedItem resolved = resolvedApplication(palettes[number - 1].items.front(), "com.example.Browser");
        resolved.status = status;
        model->applyResolvedItems({resolved}, uuidNumber(number), true, true);
        return std::exchange(reports, {});
    };
    const std::vector<std::set<std::string>> browser{{"/Applications/Browser.app"}};
    // What was told last decides, not what the palette itself held before. Resolved is told for
    // palette 1 and then matches for palette 2; missing is told for palette 3 and then matches for
    // 1 and 2, although both held resolved until then; resolved from palette 2 differs again and
    // is told.
    EXPECT_EQ(deliver(1, ResolvedItem::Status::resolved), browser);
    EXPECT_EQ(deliver(2, ResolvedItem::Status::resolved), std::vector<std::set<std::string>>{})
        << "the first palette's report reloaded it";
    EXPECT_EQ(deliver(3, ResolvedItem::Status::missing), browser);
    EXPECT_EQ(deliver(1, ResolvedItem::Status::missing), std::vector<std::set<std::string>>{});
    EXPECT_EQ(deliver(2, ResolvedItem::Status::missing), std::vector<std::set<std::string>>{});
    EXPECT_EQ(deliver(2, ResolvedItem::Status::resolved), browser) << "back from what was told last";
    EXPECT_EQ(model->paletteModel(uuidNumber(3))->resolvedItems().front().status, ResolvedItem::Status::missing)
        << "every result still reaches its palette";
}

// An override applies to application items. One aimed at a folder is ignored, even though a model
// holds an item with that identifier.
TEST_F(ZelmarModelTest, CustomizationOverridesReachOnlyApplicationItemsThatModelsHold) {
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteItem folder;
    folder.id = uuidNumber(102);
    folder.kind = PaletteItemKind::folder;
    folder.path = "/Users/alex/Documents";
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.items = {browser, folder};
    storePalettes({apps});
    makeModel();
    model->applyResolvedItems({resolvedApplication(browser, "com.example.Browser"),
                               ResolvedItem{folder, Url::fileURL(folder.path, DirectoryHint::isDirectory)}},
                              uuidNumber(1), true, true);
    const auto custom = ApplicationCustomizationOverride::resolved("custom.browser");
    model->applyApplicationCustomizationOverride(folder.id, custom);
    model->applyApplicationCustomizationOverride(browser.id, custom);
    // Overrides are gathered and reach the models when the executor runs, so the items are read
    // after draining it.
    executor.runUntilIdle();
    const auto& items = model->paletteModel(uuidNumber(1))->resolvedItems();
    EXPECT_EQ(items[0].applicationCustomizationOverride, custom);
    EXPECT_EQ(items[1].applicationCustomizationOverride, ApplicationCustomizationOverride{});
}

// Covers the path from the item store's callback into the models, and the callback's behaviour
// once the central model has been destroyed.
TEST_F(ZelmarModelTest, AnOverrideTheItemStoreReportsReachesTheModelsUntilTheModelIsGone) {
    const auto itemStore = std::make_shared<test_support::RecordingItemStore>(store.get());
    // The hook has to be set before makeModel, which builds the environment that the model takes
    // the item store from.
    configureEnvironment = [&](ZelmarModelEnvironment& environment) { environment.itemStore = itemStore; };
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.items = {browser};
    storePalettes({apps});
    makeModel();
    // The model installs this callback while it is made. Without it the calls below would fail on
    // an empty function, hence the assertion.
    ASSERT_TRUE(itemStore->onOverrideChanged);
    model->applyResolvedItems({resolvedApplication(browser, "com.example.Browser")}, uuidNumber(1), true, true);
    const auto custom = ApplicationCustomizationOverride::resolved("custom.browser");
    itemStore->onOverrideChanged(browser.id, custom);
    executor.runUntilIdle();
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->resolvedItems().front().applicationCustomizationOverride, custom);

    model.reset();
    // The store still holds the callback and calls it with the model gone. There is nothing left
    // to compare: the test passes if the call returns without touching the destroyed model.
    itemStore->onOverrideChanged(browser.id, ApplicationCustomizationOverride{});
}

// A palette of many applications, resolved, for the changes of a few of them.
class ResolvedItemChangesTest : public ZelmarModelTest {
protected:
    void SetUp() override {
        ZelmarModelTest::SetUp();
        itemStore = std::make_shared<test_support::RecordingItemStore>(store.get());
        // Set after the base setup and before makeModel, so the model is created with the
        // recording store.
        configureEnvironment = [this](ZelmarModelEnvironment& environment) { environment.itemStore = itemStore; };
        PaletteConfiguration apps = palette(1, "Apps", builtInID);
        apps.displayMode = PaletteDisplayMode::multipleDisplays;
        apps.multipleDisplayRecordIDs = {builtInID, studioID};
        for (int index = 0; index < 40; ++index) {
            // Item identifiers run from 100 to 139, so an item's position in the list is its
            // number minus 100. The tests below rely on this, for example 103 at index 3 and 130
            // at index 30.
            apps.items.push_back(applicationItem(100 + index, "App" + std::to_string(index)));
        }
        storePalettes({apps});
        makeModel();
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : apps.items) {
            // The size is read before the new result is appended, so the first item gets App0 and
            // the names match those of the items.
            resolved.push_back(resolvedApplication(item, "com.example.App" + std::to_string(resolved.size())));
        }
        model->applyResolvedItems(resolved, uuidNumber(1), true, true);
        // The first delivery and the work it queued are finished before counting starts, so later
        // tests begin with no publications and nothing pending.
        executor.runUntilIdle();
        ASSERT_EQ(model->paletteModels().size(), 2u);
        for (const auto& each : model->paletteModels()) {
            countPublications(*each);
        }
    }

    // Counts the assignments of each model's resolved items that changed them, re-arming after each.
    std::map<PaletteModel*, int> publications;
    std::map<PaletteModel*, ObservationHandle> trackings;
    // Called again from its own callback, which replaces the tracking handle of that model. The
    // callback refers to the model directly, so the model has to stay alive while its changes are
    // counted.
    void countPublications(PaletteModel& palette) {
        trackings[&palette] = withObservationTracking([&palette] { palette.resolvedItems(); },
                                                      [this, &palette] {
                                                          ++publications[&palette];
                                                          countPublications(palette);
                                                      });
    }

    std::shared_ptr<test_support::RecordingItemStore> itemStore;
};

// Overrides reported in one turn are gathered by item and applied together. Three reports for two
// items must cost each model one notification and no copy of its 40 results. The second turn
// repeats this on lists that have already been edited in place.
TEST_F(ResolvedItemChangesTest, OverridesOfOneTurnReachEachModelInOneUpdateTouchingOnlyTheirItems) {
    const auto first = ApplicationCustomizationOverride::resolved("custom.first");
    const auto later = ApplicationCustomizationOverride::resolved("custom.later");
    const auto other = ApplicationCustomizationOverride::resolved("custom.other");
    for (int turn = 0; turn < 2; ++turn) {
        std::map<PaletteModel*, const ResolvedItem*> storage;
        std::map<PaletteModel*, std::uint64_t> builds;
        for (const auto& each : model->paletteModels()) {
            // The address of the first element identifies the list's storage. If it is the same
            // after the update, the list was neither copied nor reallocated.
            storage[each.get()] = each->resolvedItems().data();
            builds[each.get()] = each->resolvedItemPositionBuildCount();
            publications[each.get()] = 0;
        }
        // Turn 0 names item 103 and turn 1 names item 104, so each turn changes an item the other
        // leaves alone.
        const Uuid named = uuidNumber(103 + turn);
        itemStore->onOverrideChanged(named, first);
        // The other item gets an override in turn 0 and loses it in turn 1, which shows that an
        // empty override is applied as a removal and not skipped.
        itemStore->onOverrideChanged(uuidNumber(130), turn == 0 ? other : ApplicationCustomizationOverride{});
        // A second report for the same item in the same turn: the last one must win, and the first
        // must never be published on its own.
        itemStore->onOverrideChanged(named, later);
        executor.runUntilIdle();
        for (const auto& each : model->paletteModels()) {
            EXPECT_EQ(publications[each.get()], 1) << "turn " << turn;
            const std::vector<ResolvedItem>& items = each->resolvedItems();
            EXPECT_EQ(items.data(), storage[each.get()]) << "the list is edited where it is, not copied";
            // The first turn may have to build the lookup from item to position, so the build
            // count is compared in the second turn alone, when the lookup already exists.
            if (turn == 1) {
                EXPECT_EQ(each->resolvedItemPositionBuildCount(), builds[each.get()])
                    << "the positions hold across an edit in place";
            }
            for (std::size_t index = 0; index < items.size(); ++index) {
                ApplicationCustomizationOverride expected{};
                // Index 3 keeps the override of turn 0 through turn 1, and index 4 gains one in
                // turn 1. Index 30 has one after turn 0 and none after turn 1, and every other
                // item stays untouched.
                if (index == 3 || (turn == 1 && index == 4)) {
                    expected = later;
                } else if (index == 30 && turn == 0) {
                    expected = other;
                }
                EXPECT_EQ(items[index].applicationCustomizationOverride, expected) << "turn " << turn << " " << index;
            }
        }
    }
}

// Keeps the order of events across the queue: an override still waiting when a delivery arrives
// must not be applied on top of it. Applied late, it would replace the newer delivered value with
// the older reported one.
TEST_F(ResolvedItemChangesTest, AnOverrideReportedBeforeADeliveryReachesTheModelsBeforeIt) {
    itemStore->onOverrideChanged(uuidNumber(105), ApplicationCustomizationOverride::resolved("custom.reported"));
    // This is a copy, so changing it does not touch the model. The override reported above is
    // still queued, because the executor has not run.
    std::vector<ResolvedItem> delivered = model->paletteModel(uuidNumber(1))->resolvedItems();
    delivered[5].applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("custom.delivered");
    model->applyResolvedItems(delivered, uuidNumber(1), true, true);
    // Draining gives a leftover queued override its chance to overwrite the delivery before the
    // check is made.
    executor.runUntilIdle();
    for (const auto& each : model->paletteModels()) {
        EXPECT_EQ(each->resolvedItems()[5].applicationCustomizationOverride,
                  ApplicationCustomizationOverride::resolved("custom.delivered"));
    }
}

// With two models, one has to copy the delivered list and the last one can take it over. A
// delivery then costs one copy less than there are models.
TEST_F(ResolvedItemChangesTest, ADeliveryHandsItsListToThePalettesLastModelWithoutACopy) {
    std::vector<ResolvedItem> delivered = model->paletteModel(uuidNumber(1))->resolvedItems();
    // One name is changed so that the delivered list differs from the one the models hold and has
    // to be assigned.
    delivered[7].displayName = "Renamed";
    // Taken before the move. Moving a vector hands over its buffer, so the address shows where the
    // list ended up.
    const ResolvedItem* storage = delivered.data();
    model->applyResolvedItems(std::move(delivered), uuidNumber(1), true, true);
    const auto& models = model->paletteModels();
    EXPECT_NE(models.front()->resolvedItems().data(), storage);
    EXPECT_EQ(models.back()->resolvedItems().data(), storage);
    for (const auto& each : models) {
        EXPECT_EQ(each->resolvedItems()[7].displayName, "Renamed");
    }
}

// Marking a failed mount edits the one affected item in both models without replacing their lists.
// Unlike an override it takes effect at once: the executor is not drained before the checks.
TEST_F(ResolvedItemChangesTest, AFailedMountChangesOnlyItsItemWhereTheListIs) {
    std::map<PaletteModel*, const ResolvedItem*> storage;
    for (const auto& each : model->paletteModels()) {
        storage[each.get()] = each->resolvedItems().data();
    }
    model->markMountAttemptFailed(uuidNumber(120));
    for (const auto& each : model->paletteModels()) {
        const std::vector<ResolvedItem>& items = each->resolvedItems();
        EXPECT_EQ(items.data(), storage[each.get()]);
        EXPECT_EQ(publications[each.get()], 1);
        for (std::size_t index = 0; index < items.size(); ++index) {
            // Item 120 sits at index 20. It is an application, so the mark depends on the
            // identifier and not on the item being a volume.
            EXPECT_EQ(items[index].mountAttemptFailed, index == 20) << index;
        }
    }
}

// The store asks the central model for the placement of a palette's content through a function it
// holds. With several models for one palette the first in the table answers, so the result does
// not depend on which display is asking.
TEST_F(ZelmarModelTest, TheStoreGetsThePlacementOfThePalettesFirstModelAndNoneWithoutOne) {
    PaletteConfiguration everywhere = palette(1, "Everywhere", builtInID);
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    everywhere.items = {applicationItem(101, "Browser")};
    storePalettes({everywhere});
    makeModel();
    // This refers to the function inside the store, so the calls below use whatever the store
    // holds at that time, including after the model is gone.
    const auto& provider = store->paletteContentPlacement();
    ASSERT_TRUE(provider);
    ASSERT_EQ(model->paletteModels().size(), 2u);
    const PaletteConfiguration stored = *store->palette(uuidNumber(1));
    EXPECT_EQ(provider(stored), model->paletteModels().front()->makeContentPlacement());
    EXPECT_EQ(provider(palette(9, "Unknown", builtInID)), std::nullopt);

    model.reset();
    // The function outlives the model it asks and then answers with no value, just as it does for
    // an unknown palette.
    EXPECT_EQ(provider(stored), std::nullopt);
}

// Both palettes are set to hide for the Dock, but one reserves screen space and so does not give
// way. It gets no geometry, even while the Dock is being monitored for the other palette.
TEST_F(ZelmarModelTest, DockGeometryGoesOnlyToPalettesThatGiveWayToTheDock) {
    PaletteConfiguration giving = palette(1, "Giving", builtInID);
    giving.dockConflictBehavior = PaletteDockConflictBehavior::hide;
    giving.reserveSpaceInMacOS = false;
    PaletteConfiguration reserving = palette(2, "Reserving", builtInID);
    reserving.dockConflictBehavior = PaletteDockConflictBehavior::hide;
    reserving.reserveSpaceInMacOS = true;
    storePalettes({giving, reserving});
    makeModel();
    EXPECT_TRUE(dockPosition.isMonitoring);
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->dockConflict().dockGeometry(), dockPosition.geometry);
    EXPECT_EQ(model->paletteModel(uuidNumber(2))->dockConflict().dockGeometry(), std::nullopt);

    giving.dockConflictBehavior = PaletteDockConflictBehavior::none;
    // The palette that remains set to hide is the one reserving space, so nobody needs the
    // geometry: monitoring stops, and the geometry already handed out is withdrawn.
    storePalettes({giving, reserving});
    EXPECT_FALSE(dockPosition.isMonitoring);
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->dockConflict().dockGeometry(), std::nullopt);
}

TEST_F(ZelmarModelTest, GameModeIsObservedOnlyWhileAPaletteHidesDuringIt) {
    PaletteConfiguration hiding = palette(1, "Hiding", builtInID);
    hiding.hideDuringGameMode = true;
    storePalettes({hiding});
    makeModel();
    EXPECT_TRUE(gameMode.isMonitoring);
    // The callback takes no value, so the state has to be set before it is called for the model to
    // read it.
    gameMode.active = true;
    gameMode.onChange();
    EXPECT_TRUE(model->paletteModel(uuidNumber(1))->dockConflict().isGameModeActive());
    hiding.hideDuringGameMode = false;
    storePalettes({hiding});
    EXPECT_FALSE(gameMode.isMonitoring);
    // The monitor still says that game mode is active. The palette must nevertheless drop the
    // state when it stops hiding for it, or it could stay hidden with nobody left to report the
    // end.
    EXPECT_FALSE(model->paletteModel(uuidNumber(1))->dockConflict().isGameModeActive());
}

// Two models of one palette share its stored positions, so at most one of them may reconcile at a
// time. The right goes to the first model in table order that is being edited.
TEST_F(ZelmarModelTest, OnlyTheFirstEditedModelOfAPaletteReconcilesPositions) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.displayMode = PaletteDisplayMode::multipleDisplays;
    apps.multipleDisplayRecordIDs = {builtInID, studioID};
    storePalettes({apps});
    makeModel();
    const auto first = model->paletteModels()[0];
    const auto second = model->paletteModels()[1];
    EXPECT_FALSE(model->mayReconcileApplicationPositions(*first)) << "nobody edits";
    first->setEditingMode(EditingMode::plain());
    second->setEditingMode(EditingMode::plain());
    EXPECT_TRUE(model->mayReconcileApplicationPositions(*first));
    EXPECT_FALSE(model->mayReconcileApplicationPositions(*second));
    // The right is worked out from the current editing modes, so it passes to the second model as
    // soon as the first one stops editing.
    first->setEditingMode(std::nullopt);
    EXPECT_TRUE(model->mayReconcileApplicationPositions(*second));
}

// A request that names no display is answered with the palette's first model, while a report that
// names a display keeps it.
TEST_F(ZelmarModelTest, RequestsWithoutADisplayGoToThePalettesFirstModel) {
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.displayMode = PaletteDisplayMode::multipleDisplays;
    apps.multipleDisplayRecordIDs = {builtInID, studioID};
    storePalettes({apps});
    makeModel();
    std::vector<PaletteInstanceID> edits;
    std::vector<std::pair<PaletteInstanceID, bool>> menus;
    // Nobody is connected yet, so this request is lost rather than kept for later. The single
    // entry expected in edits belongs to the same request made after connecting.
    model->requestEditPalette(uuidNumber(1));
    const Connection editing =
        model->editPaletteRequested().connect([&](const PaletteInstanceID& instance) { edits.push_back(instance); });
    const Connection tracking = model->paletteContextMenuTracking().connect(
        [&](const PaletteInstanceID& instance, bool open) { menus.emplace_back(instance, open); });
    model->requestEditPalette(uuidNumber(1));
    // No palette has this identifier, so there is no model to name and nothing is emitted.
    model->requestEditPalette(uuidNumber(9));
    model->reportContextMenuTracking(uuidNumber(1), studioID, true);
    // Read from the table, because the sort order of the two record identifiers decides which
    // display comes first.
    const Uuid first = model->paletteModels()[0]->displayRecordID();
    EXPECT_EQ(edits, (std::vector<PaletteInstanceID>{{uuidNumber(1), first}}));
    EXPECT_EQ(menus, (std::vector<std::pair<PaletteInstanceID, bool>>{{{uuidNumber(1), studioID}, true}}));
}

TEST_F(ZelmarModelTest, VisibilityByNameIgnoresCaseAndCountsEveryMatchingPalette) {
    storePalettes({palette(1, "Dock", builtInID), palette(2, "Dock 2", builtInID), palette(3, "dock", studioID)});
    makeModel();
    // Both given names match both palettes 1 and 3 when case is ignored, yet each palette counts
    // once: 2, not 4. A name has to match in full, so "Dock 2" is left out.
    EXPECT_EQ(model->setVisibilityOfPalettesNamed(PaletteVisibility::autoHide, {"DOCK", "dock"}), 2u);
    EXPECT_EQ(store->palette(uuidNumber(1))->visibility, PaletteVisibility::autoHide);
    EXPECT_EQ(store->palette(uuidNumber(2))->visibility, PaletteVisibility::show);
    EXPECT_EQ(model->paletteModel(uuidNumber(3))->configuration().visibility, PaletteVisibility::autoHide);
    const std::size_t writes = backend->writes.size();
    EXPECT_EQ(model->setVisibilityOfPalettesNamed(PaletteVisibility::show, {"Nothing"}), 0u);
    executor.runUntilIdle();
    // Without a match nothing may be written, and draining the executor first makes sure that a
    // delayed write would be seen.
    EXPECT_EQ(backend->writes.size(), writes);
}

// The palette and its model exist throughout. Only the attachment of its display changes, and the
// answer follows it in both directions that matter: false while detached and true once attached.
TEST_F(ZelmarModelTest, ASpaceReservingPaletteCountsOnlyOnAnAttachedDisplay) {
    PaletteConfiguration reserving = palette(1, "Reserving", studioID);
    reserving.reserveSpaceInMacOS = true;
    storePalettes({reserving});
    makeModel();
    attach({builtIn()});
    EXPECT_FALSE(model->hasSpaceReservingPaletteOnAttachedDisplay());
    attach({builtIn(), studio()});
    EXPECT_TRUE(model->hasSpaceReservingPaletteOnAttachedDisplay());
}

// A placement worked out for one palette on one display is stored under its screen resolution and
// shown by the model. Synchronizing the same value again must not wake the model's observers, and
// a display without a model is reported in the log.
TEST_F(ZelmarModelTest, AResolvedPlacementIsStoredAndReachesOnlyModelsThatDiffer) {
    storePalettes({palette(1, "Apps", builtInID)});
    makeModel();
    const ResolutionKey resolution(1440, 900, 2);
    PalettePlacement placement;
    placement.anchor = PaletteAnchor::cornerMin;
    placement.offset = 40;
    const PaletteInstanceID instance{uuidNumber(1), builtInID};
    model->synchronizeResolvedPlacement(placement, std::nullopt, instance, resolution);
    EXPECT_EQ(store->palette(uuidNumber(1))->resolvedForDisplay(builtInID).placements.at(resolution), placement);
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->configuration().placements.at(resolution), placement);

    int changes = 0;
    const auto palette = model->paletteModel(uuidNumber(1));
    const ObservationHandle handle = withObservationTracking([&] { palette->configuration(); }, [&] { ++changes; });
    model->synchronizeResolvedPlacement(placement, std::nullopt, instance, resolution);
    EXPECT_EQ(changes, 0) << "the model already shows this placement";

    // Capturing starts before the call that should log. The message is then searched for among all
    // those of the category, so other messages there do not matter.
    LogCapture capture;
    model->synchronizeResolvedPlacement(placement, std::nullopt, {uuidNumber(1), studioID}, resolution);
    const std::vector<std::string> windows = capture.messages("windows");
    EXPECT_NE(std::find(windows.begin(), windows.end(),
                        "Could not synchronize resolved placement for palette " + uuidNumber(1).uuidString() +
                            " on display " + studioID.uuidString()),
              windows.end());
}

} // namespace
} // namespace zelmar
