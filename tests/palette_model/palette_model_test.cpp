/*
 * Drives PaletteModel through its setters and reads back its cells, transitions, metrics and the
 * stored palette. A configuration that is assigned goes through the store, the cells are computed
 * again, a transition begins for what arrived or left, and the result is written back. The tests
 * count recomputations through ownership_->snapshots and changes through observers, which shows
 * that reactions end and do not feed themselves. Models made in one test share the fixture's
 * store, presentation and icon sizing, so two of them can stand for one palette on two displays.
 */
#include "palette_model/palette_model.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "items/resolution/file_system_link_reads.h"
#include "platform/linux/linux_file_system.h"
#include "store/zelmar_store.h"
#include "support/palette/palette_model_fixture.h"
#include "support/platform/hanging_fuse_folder.h"

namespace zelmar {
namespace {

using namespace test_support;

class PaletteModelCells : public PaletteModelTest {};

PaletteItem folder(int number, const std::string& name, std::int64_t savedPosition = 1) {
    return pinnedItem(number, PaletteItemKind::folder, name, savedPosition);
}

// Counts the notifications of whatever `read` reads, re-arming after each.
class NotificationCounter {
public:
    // Tracking begins here, so a counter is made after the setup whose changes should not be
    // counted.
    explicit NotificationCounter(std::function<void()> read) : read_(std::move(read)) { arm(); }
    int count() const { return count_; }

private:
    void arm() {
        // The callback only notes that arming is due, so read_ does not run again in the middle of
        // a notification. Until rearm() is called further changes are not counted. The callback
        // also captures this, so an armed counter must stay where it is and not be copied or
        // moved.
        handle_ = withObservationTracking(read_, [this] {
            ++count_;
            armPending_ = true;
        });
    }

public:
    // Re-arms after a notification (tracking is one-shot).
    void rearm() {
        // Without a notification since the last arming the tracking still stands, and a second one
        // beside it would count one change twice.
        if (armPending_) {
            armPending_ = false;
            arm();
        }
    }

private:
    std::function<void()> read_;
    // Holds the tracking of the latest arming; the next arming replaces it.
    ObservationHandle handle_;
    int count_ = 0;
    bool armPending_ = false;
};

TEST_F(PaletteModelCells, ANewModelHasItsCellsComputedOnceWithoutAnimation) {
    PaletteConfiguration palette = makePalette({folder(1, "A"), folder(2, "B")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0]), resolvedItem(palette.items[1])});

    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "B"}));
    EXPECT_EQ(names(model->contentLayout().items), (Names{"A", "B"}));
    // Both cells are new to the model, so an animated first computation would have left a
    // transition here that shows them arriving.
    EXPECT_FALSE(model->itemTransitions().presentation());

    const auto fresh = makeModel(palette);
    EXPECT_EQ(model->id(), palette.id);
    EXPECT_EQ(fresh->displayRecordID(), displayRecordID_);
}

TEST_F(PaletteModelCells, AConfigurationChangeRecomputesExactlyOnceAndIsWrittenBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    const PaletteItem added = folder(2, "B");
    std::vector<ResolvedItem> resolved = model->resolvedItems();
    resolved.push_back(resolvedItem(added));
    // B is resolved before it is in the configuration. The assignment below is then the only
    // change left to count, and B can show at once.
    model->setResolvedItems(resolved);
    NotificationCounter cells([&] { model->presentationItems(); });
    // The count is taken after the setup and compared as a difference, because making the model
    // and setting its resolved items may take snapshots too.
    const int snapshotsBefore = ownership_->snapshots;

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(added);
    model->setConfiguration(changed);

    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "B"}));
    ASSERT_TRUE(model->itemTransitionChange());
    // Only B is new, so the recorded change names B and not A, which was there before.
    EXPECT_EQ(model->itemTransitionChange()->changedItemIDs, (std::set<Uuid>{added.id}));
    ASSERT_TRUE(storedPalette());
    EXPECT_EQ(storedPalette()->items.size(), 2U);
}

TEST_F(PaletteModelCells, AnEqualConfigurationNotifiesNobodyButStillReacts) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    NotificationCounter configuration([&] { model->configuration(); });
    const std::uint64_t revision = model->previews().applicationPositionPreviewRevision();
    const int snapshotsBefore = ownership_->snapshots;

    // The setter reacts whether or not the value differs: the cells are computed again and the
    // preview revision goes up. Only the observers of the configuration are spared.
    model->setConfiguration(model->configuration());

    EXPECT_EQ(configuration.count(), 0);
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    EXPECT_GT(model->previews().applicationPositionPreviewRevision(), revision);
}

TEST_F(PaletteModelCells, AConfigurationTheStoreReconcilesIsReconciledOnceAndTerminates) {
    // The application-wide exclusion removes the pinned application; the store's answer is assigned
    // inside the reaction, which stops there, so the palette is laid out once.
    GlobalSettings global = store_->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.excluded"};
    store_->setGlobal(global);
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    PaletteItem excluded = pinnedItem(2, PaletteItemKind::app, "Excluded");
    // The item gets no resolved item in this test, so the identifier stored on it is what ties it
    // to the exclusion.
    excluded.applicationCustomizationIdentifier =
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.excluded");
    const int snapshotsBefore = ownership_->snapshots;

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(excluded);
    model->setConfiguration(changed);

    // Two items were assigned and one remains, because the store's answer replaces the assigned
    // value in the model itself.
    EXPECT_EQ(model->configuration().items.size(), 1U);
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    // The cells were computed from the reconciled configuration, so the one seen here has a single
    // item as well.
    EXPECT_EQ(ownership_->configuration->items.size(), 1U);
}

TEST_F(PaletteModelCells, EditModeReconciliationWritesTheDisplayedPositionsOnceAndTerminates) {
    // A claim stored at 3 shows first of one cell: in edit mode its stored position becomes 1.
    PaletteConfiguration palette = makePalette();
    palette.runningApplicationPositions = {{"com.example.claim", 3}};
    ownership_->runningApplications = {runningApplication("com.example.claim", 101, 1, "Claim")};
    auto model = makeModel(palette);
    // The claim's application must be available to the model before edit mode begins, or there
    // would be no displayed position to store.
    model->setAvailableRunningApplications(ownership_->runningApplications);
    NotificationCounter configuration([&] { model->configuration(); });
    const int snapshotsBefore = ownership_->snapshots;

    model->setEditingMode(EditingMode::plain());

    // Entering edit mode is the only call here. The new position comes out of the recomputation it
    // causes, and from there it reaches the configuration and the store.
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{"com.example.claim", 1}}));
    EXPECT_EQ(configuration.count(), 1);
    // Laid out once, and once more for the reconciled positions.
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 2);
    ASSERT_TRUE(storedPalette());
    EXPECT_EQ(storedPalette()->runningApplicationPositions, (ApplicationPositions{{"com.example.claim", 1}}));

    // Nothing left to reconcile: the next recomputation writes nothing.
    configuration.rearm();
    model->recomputePresentation({});
    EXPECT_EQ(configuration.count(), 1);
}

TEST_F(PaletteModelCells, DeferredRecomputationStillReconcilesRecordsAndWritesBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    // From here on a changed configuration still goes through the store and records its change,
    // but the cells stay as they were last computed.
    model->setDefersPresentationRecomputation(true);
    // The trash shows without a resolved item, so nothing but the deferral can keep its cell back
    // below.
    const PaletteItem added = pinnedItem(2, PaletteItemKind::trash);

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(added);
    model->setConfiguration(changed);

    EXPECT_EQ(names(model->presentationItems()), (Names{"A"}));
    EXPECT_TRUE(model->itemTransitionChange());
    EXPECT_EQ(storedPalette()->items.size(), 2U);
    model->setDefersPresentationRecomputation(false);
    // Computes the cells that were held back; the trash then appears without the configuration
    // being assigned again.
    model->recomputePresentation({});
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "Trash"}));
}

TEST_F(PaletteModelCells, AnExternalUpdateThatNeedsNoReconciliationIsNotWrittenBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    PaletteConfiguration pushed = model->configuration();
    pushed.name = "Pushed";
    // The flag has to enclose the assignment alone. While it is set, a configuration that needs no
    // reconciliation is taken in but not stored. Left on, it would keep later edits of that sort
    // out of the store as well.
    model->setIsApplyingExternalUpdate(true);
    model->setConfiguration(pushed);
    model->setIsApplyingExternalUpdate(false);

    // The store keeps the old name while the model has the new one, which shows that nothing was
    // written back.
    EXPECT_EQ(storedPalette()->name, "Palette");
    EXPECT_EQ(model->configuration().name, "Pushed");
}

TEST_F(PaletteModelCells, AddedItemsGrowInUnlessSuppressed) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(pinnedItem(2, PaletteItemKind::trash));
    model->setConfiguration(changed);
    const auto& transition = model->itemTransitions().presentation();
    ASSERT_TRUE(transition);
    // An arriving cell begins at scale 0 and is already among the displayed cells, so views have
    // something to grow from.
    EXPECT_EQ(transition->itemScales.at(CellID::paletteItem(uuidNumber(2))), 0);
    EXPECT_EQ(names(model->displayedPresentationItems()), (Names{"A", "Trash"}));

    // The transition is ended without having been started. This clears the held one, so that the
    // check after the next change speaks of the divider alone.
    model->completeItemTransition(transition->generation);
    EXPECT_FALSE(model->itemTransitions().presentation());

    // Suppression is asked for by identifier before the change that brings the item. That change
    // uses it up, which the empty set below confirms.
    model->suppressItemTransitions({uuidNumber(3)});
    // The local copy already contains the trash, so the divider is the only difference from the
    // model's configuration.
    changed.items.push_back(pinnedItem(3, PaletteItemKind::divider));
    model->setConfiguration(changed);
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_TRUE(model->itemTransitions().suppressedItemTransitionIDs().empty());
    ASSERT_TRUE(model->itemTransitionChange());
    // The change is still recorded for a suppressed item, but with no identifier left to animate.
    EXPECT_TRUE(model->itemTransitionChange()->animatedItemIDs.empty());
}

TEST_F(PaletteModelCells, EnteringEditModeAnimatesOnlyTheCellsEditModeShows) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    // This application has a saved position but is not running, so its cell appears in edit mode
    // and not before.
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    EXPECT_EQ(names(model->presentationItems()), (Names{"A"}));

    model->setEditingMode(EditingMode::quick(QuickEditMode::normal));

    EXPECT_EQ(names(model->presentationItems()), (Names{"saved:com.example.saved", "A"}));
    const auto& transition = model->itemTransitions().presentation();
    ASSERT_TRUE(transition);
    // A was shown before and after the switch, so only the saved application's cell takes part in
    // the transition.
    EXPECT_EQ(transition->transitioningItemIDs, (PresentationItemIDs{CellID::applicationBundle("com.example.saved")}));
}

TEST_F(PaletteModelCells, LeavingEditModeResetsTheEditingStateAndThePopover) {
    auto model = makeModel(makePalette());
    model->markFirstLaunchPalette();
    model->setEditingMode(EditingMode::plain());
    model->showItemRemovalButtons();
    // Pointer and removal button state is set while editing, so that leaving edit mode has
    // something to reset.
    model->setPointerIsInsideWindow(true);
    EXPECT_TRUE(model->showsItemRemovalButtons());
    EXPECT_TRUE(model->toggleFirstLaunchPopover());

    model->setEditingMode(std::nullopt);

    EXPECT_FALSE(model->showsItemRemovalButtons());
    EXPECT_FALSE(model->pointerIsInsideWindow());
    EXPECT_FALSE(model->requests().showsFirstLaunchPopover());
    // Outside edit mode the toggle is refused and returns false, and the request for the removal
    // buttons that follows has no effect.
    EXPECT_FALSE(model->toggleFirstLaunchPopover());
    model->showItemRemovalButtons();
    EXPECT_FALSE(model->showsItemRemovalButtons());
}

TEST_F(PaletteModelCells, CellsAreDecoratedWithCustomizationsExtensionsAndShortcutAvailability) {
    PaletteItem shortcut = pinnedItem(2, PaletteItemKind::shortcut);
    shortcut.shortcut = ShortcutReference{"S1", "Morning"};
    PaletteConfiguration palette = makePalette({folder(1, "A"), shortcut});
    // The customization and the setting are stored before the model is made, so its cells can
    // carry them from the start.
    store_->storeItemCustomization(testing::makeItemCustomization(5, palette.id, uuidNumber(1)));
    GlobalSettings global = store_->global();
    global.hideAllFileNameExtensions = true;
    store_->setGlobal(global);
    auto model = makeModel(palette);
    // Only the folder is given a resolved item. The shortcut still gets its cell, as the count of
    // two below shows.
    model->setResolvedItems({resolvedItem(palette.items[0])});
    model->setUnavailableShortcutIDs({"S1"});

    const auto& cells = model->presentationItems();
    ASSERT_EQ(cells.size(), 2U);
    // A folder is customized as this item of this palette. An application is customized under its
    // own identity, as in the tests below.
    EXPECT_EQ(cells[0].customizationTarget, ItemCustomizationTarget::paletteItem(palette.id, uuidNumber(1)));
    ASSERT_TRUE(cells[0].customization);
    // The title of the customization takes precedence over the item's own name, A.
    EXPECT_EQ(cells[0].displayTitle(), "Custom 5");
    EXPECT_TRUE(cells[0].hideAllFileNameExtensions);
    // The availability is matched by the identifier in the shortcut reference, S1, and not by its
    // name or by the item's identifier.
    EXPECT_TRUE(cells[1].shortcutIsUnavailable);
}

TEST_F(PaletteModelCells, AnApplicationWhoseIdentityIsPendingKeepsItsCustomizationButNoTarget) {
    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::app, "Mail")});
    store_->storeItemCustomization(testing::makeApplicationCustomization(
        5, ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail"), "Post"));
    auto model = makeModel(palette);
    // The bundle identifier is enough to find the stored customization, so the title Post shows.
    // While the identity is marked pending the cell has no target, so an edit has no identity to
    // be stored under.
    model->setResolvedItems(
        {resolvedItem(palette.items[0], "com.example.mail", ApplicationCustomizationOverride::pending())});

    const Cell& cell = model->presentationItems().at(0);
    EXPECT_FALSE(cell.customizationTarget);
    ASSERT_TRUE(cell.customization);
    EXPECT_EQ(cell.displayTitle(), "Post");
}

// The cells of applications on a file system that hangs (a network or FUSE folder) are decorated
// once the read deadline passed: their identity is their path as given, whose links could not be
// resolved, and the palette's decoration on the main thread does not wait for the disk.
TEST_F(PaletteModelCells, ApplicationsOnAFileSystemThatHangsAreDecoratedAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    // Where the folder cannot be mounted the test is skipped with the reason, and does not fail.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The link reads are set before the model is made. Their file system waits no longer than 50
    // ms, which keeps the test short although the folder does not answer.
    linkReads_ = std::make_shared<FileSystemLinkReads>(
        std::make_shared<platform::linux_host::LinuxFileSystem>(std::chrono::milliseconds(50)));
    PaletteItem mail = pinnedItem(1, PaletteItemKind::app, "Mail");
    PaletteItem notes = pinnedItem(2, PaletteItemKind::app, "Notes");
    mail.path = (hanging.path() / "Mail.app").string();
    // This path has one more folder in it than the first, so more than a direct child of the
    // hanging folder is covered.
    notes.path = (hanging.path() / "Tools/Notes.app").string();
    PaletteConfiguration palette = makePalette({mail, notes});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0]), resolvedItem(palette.items[1])});

    // The first check shows that the folder was really read, the second that it was still hanging
    // afterwards. Together they mean the cells came from the deadline and not from a late answer.
    EXPECT_TRUE(hanging.asked());
    EXPECT_TRUE(hanging.hangs()) << "the decoration waited for the folder until it gave up";
    const auto& cells = model->presentationItems();
    ASSERT_EQ(cells.size(), 2U);
    // With no links resolved, the target is the very path stored in the item.
    EXPECT_EQ(cells[0].customizationTarget,
              ItemCustomizationTarget::application(ApplicationCustomizationIdentifier::filePath(mail.path)));
    EXPECT_EQ(cells[1].customizationTarget,
              ItemCustomizationTarget::application(ApplicationCustomizationIdentifier::filePath(notes.path)));
}

TEST_F(PaletteModelCells, InjectedCellsReplaceEachOtherAndAnEmptyListRemovesThem) {
    auto model = makeModel(makePalette({pinnedItem(1, PaletteItemKind::trash)}));
    model->setAdditionalSectionItems({windowCell(1, "Report")}, 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"window:Report", "Trash"}));
    // Ends the window's arrival, so that removing it below begins a transition of its own.
    model->completeItemTransition(model->itemTransitions().generation());
    // The artwork is hidden under the identifier of the window's cell, and the entry must last as
    // long as that cell can still be seen.
    model->setHiddenMinimizedWindowArtwork({windowCell(1, "Report").id});

    // The same call with an empty list takes the injected cells away. The trash belongs to the
    // configuration and is not touched.
    model->setAdditionalSectionItems({}, 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"Trash"}));
    // The window shrinks away where it was; its artwork is forgotten once it has left.
    ASSERT_TRUE(model->itemTransitions().presentation());
    EXPECT_FALSE(model->hiddenMinimizedWindowArtwork().empty());
    model->completeItemTransition(model->itemTransitions().presentation()->generation);
    EXPECT_TRUE(model->hiddenMinimizedWindowArtwork().empty());
}

TEST_F(PaletteModelCells, AnExpiredReplacementRecomputesLiveModelsOnly) {
    PaletteConfiguration palette = makePalette();
    auto model = makeModel(palette);
    const int snapshotsBefore = ownership_->snapshots;
    // Expires the replacements without touching the model. One more snapshot shows that the model
    // reacted by itself.
    ownership_->expireReplacements();
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);

    // Drops the test's hold on the model. The second expiry must then find no model to recompute,
    // so the difference stays at 1 where a further reaction would make it 2.
    model.reset();
    ownership_->expireReplacements();
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

using namespace test_support;

// Stored palettes can hold anything: the model lays them out, reconciles and writes them back in
// and out of edit mode without crashing, looping or showing two cells with one identifier.
TEST_F(PaletteModelCells, BadStoredInputIsLaidOutWithUniqueCellsInAndOutOfEditMode) {
    // Keeps the messages about the bad input; the last check needs at least one.
    LogCapture logs;
    // This item goes in twice, so two items share one identifier while each cell must still have
    // its own.
    PaletteItem repeated = folder(1, "A", 0);
    PaletteConfiguration palette =
        makePalette({repeated, folder(2, "B", 2'000'000), pinnedItem(3, PaletteItemKind::divider),
                     folder(4, "C", std::numeric_limits<std::int64_t>::min())});
    // Stored as read, past the fixture's clean-up.
    palette.items.push_back(repeated);
    // A palette of this size has neither a section 99 nor a section -5, so both indexes lie
    // outside it, one on each side.
    palette.runningApplicationSection = 99;
    palette.minimizedWindowSection = -5;
    // The keys include two that differ only in case and one that does not follow the form of the
    // others. The positions include 0, a negative one and one far beyond the number of cells.
    palette.runningApplicationPositions = {
        {"com.example.far", 5'000'000}, {"COM.EXAMPLE.FAR", -1}, {"customAppId:%%%", 3}, {"com.example.zero", 0}};
    for (int index = 0; index < 500; ++index) {
        // The remainder by 7 spreads 500 processes over seven bundle identifiers, so 71 or 72
        // share each one. The process numbers 1000 to 1499 keep the processes themselves apart.
        ownership_->runningApplications.push_back(runningApplication("com.example.same" + std::to_string(index % 7),
                                                                     1000 + index,
                                                                     static_cast<std::uint64_t>(index + 1), "Same"));
    }
    auto model = makeModel(palette);
    model->setAvailableRunningApplications(ownership_->runningApplications);
    std::vector<ResolvedItem> resolved;
    for (const PaletteItem& item : palette.items) {
        resolved.push_back(resolvedItem(item));
    }
    model->setResolvedItems(resolved);

    // Edit mode comes first, so the second pass lays out what the first one reconciled and wrote
    // back.
    for (const std::optional<EditingMode> mode : {std::optional(EditingMode::plain()), std::optional<EditingMode>()}) {
        model->setEditingMode(mode);
        PresentationItemIDs ids;
        for (const Cell& cell : model->presentationItems()) {
            // insert() reports false for an identifier that is already in the set, so a repeated
            // cell fails here and is named.
            EXPECT_TRUE(ids.insert(cell.id).second) << cell.id.description();
        }
        // An empty palette would pass the check for unique identifiers too, so a minimum of cells
        // is asked for as well.
        EXPECT_GT(model->presentationItems().size(), 3U);
    }
    EXPECT_FALSE(logs.messages().empty());
}

class PaletteModelWindowQueries : public PaletteModelTest {};

TEST_F(PaletteModelWindowQueries, VisibilityFollowsThePresentationFullScreenGameModeAndDockConflicts) {
    PaletteConfiguration palette = makePalette();
    // Sets the palette's own part in its visibility to known values, so that each step below
    // changes a single condition.
    palette.visibility = PaletteVisibility::show;
    palette.hideDuringGameMode = false;
    palette.reserveSpaceInMacOS = false;
    palette.dockConflictBehavior = PaletteDockConflictBehavior::hide;
    palette.dockConflictTrigger = PaletteDockConflictTrigger::sameDisplay;
    auto model = makeModel(palette);
    EXPECT_FALSE(model->fullScreenBehavior());
    EXPECT_FALSE(model->isSuppressed());

    presentation_->setMode(PalettePresentationMode::hidden);
    // The hidden presentation leaves the effective visibility as configured, while autoHidden
    // overrides show with autoHide.
    EXPECT_EQ(model->effectiveVisibility(), PaletteVisibility::show);
    presentation_->setMode(PalettePresentationMode::autoHidden);
    EXPECT_EQ(model->effectiveVisibility(), PaletteVisibility::autoHide);
    presentation_->setMode(PalettePresentationMode::normal);

    // The geometry's second field is empty, and still the Dock counts as a conflict. With the
    // behavior set to hide, that suppresses the palette.
    model->dockConflict().setDockGeometry(DockGeometry{DockPosition::bottom, std::nullopt});
    EXPECT_TRUE(model->isSuppressed());
    // Edit mode lifts the suppression while the Dock geometry stays the same. The geometry is
    // cleared after it, so the conflict does not reach into the next checks.
    model->setEditingMode(EditingMode::plain());
    EXPECT_FALSE(model->isSuppressed());
    model->setEditingMode(std::nullopt);
    model->dockConflict().setDockGeometry(std::nullopt);

    // The palette has hideDuringGameMode off, so an active game mode changes nothing.
    model->dockConflict().setIsGameModeActive(true);
    EXPECT_FALSE(model->isSuppressed());

    GlobalSettings global = store_->global();
    global.fullScreenBehavior = GlobalSettings::FullScreenBehavior::hide;
    store_->setGlobal(global);
    // Names the model's own display as one in full screen. The behavior in the global settings
    // then applies to this model, where the first check of the test found none.
    presentation_->setFullScreenDisplayRecordIDs({displayRecordID_});
    EXPECT_EQ(model->fullScreenBehavior(), GlobalSettings::FullScreenBehavior::hide);
    EXPECT_TRUE(model->isSuppressed());
}

TEST_F(PaletteModelWindowQueries, InitialResolutionPollingAndTransitionQueries) {
    auto bare =
        makeModel(makePalette({pinnedItem(1, PaletteItemKind::divider), pinnedItem(2, PaletteItemKind::trash)}));
    // A divider and the trash have no file to resolve, so a palette of these alone is ready at
    // once. The folder in the next palette has to be waited for.
    EXPECT_FALSE(bare->isAwaitingInitialItemResolution());

    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::folder, "A")});
    palette.showsMinimizedWindows = true;
    auto model = makeModel(palette);
    EXPECT_TRUE(model->isAwaitingInitialItemResolution());
    model->setHasCompletedInitialItemResolution(true);
    EXPECT_FALSE(model->isAwaitingInitialItemResolution());

    // No transition is held yet, so no cell can be outside the target of one.
    EXPECT_TRUE(model->presentationItemsOutsideTransitionTarget().empty());
    model->setAdditionalSectionItems({windowCell(1, "Report")}, 1);
    EXPECT_TRUE(model->needsMinimizedWindowPolling());
    GlobalSettings global = store_->global();
    // An interval of 0 turns polling off, although the palette still shows minimized windows and
    // the cell of one is present.
    global.minimizedWindowPollingIntervalSeconds = 0;
    store_->setGlobal(global);
    EXPECT_FALSE(model->needsMinimizedWindowPolling());
}

TEST_F(PaletteModelWindowQueries, ApplicationsWithAPendingIdentityAreListed) {
    PaletteConfiguration palette =
        makePalette({pinnedItem(1, PaletteItemKind::app, "Mail"), pinnedItem(2, PaletteItemKind::app, "Notes")});
    auto model = makeModel(palette);
    model->setResolvedItems(
        {resolvedItem(palette.items[0], "com.example.mail", ApplicationCustomizationOverride::pending()),
         resolvedItem(palette.items[1], "com.example.notes")});
    // Both applications are resolved and have a bundle identifier. Only Mail's identity is marked
    // pending, so Notes is left out.
    EXPECT_EQ(names(model->applicationItemsWithPendingCustomization()), (Names{"Mail"}));
}

TEST_F(PaletteModelWindowQueries, RequestsForAFileComeOneAtATimeAndAreClearedByTheirOwnIdentifier) {
    PaletteItem volume = pinnedItem(1, PaletteItemKind::volume, "Backup");
    volume.volume = VolumeReference{};
    // The volume's stored name differs from the display name Backup set below, so the check can
    // tell which of them the request uses. It uses the volume's.
    volume.volume.edit().name = "Backup Disk";
    PaletteConfiguration palette = makePalette({volume, pinnedItem(2, PaletteItemKind::folder, "Docs")});
    auto model = makeModel(palette);
    ResolvedItem resolved = resolvedItem(palette.items[0]);
    resolved.displayName = "Backup";
    model->requestAccessRestoration(resolved, platform::ModifierFlags{platform::ModifierFlags::option});
    const auto request = model->requests().itemFileSelectionRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->displayName, "Backup Disk");
    EXPECT_EQ(request->purpose, ItemFileSelectionRequest::Purpose::restoreAccess);

    model->setEditingMode(EditingMode::plain());
    // One request is open already, so this one is dropped and not queued. It has to be made again
    // after the first is cleared, as is done below.
    model->requestItemReplacement(uuidNumber(2));
    EXPECT_EQ(model->requests().itemFileSelectionRequest(), request);

    // An identifier that is not the request's own leaves it in place, so a late dismissal of an
    // earlier request cannot take away the current one.
    model->requests().clearItemFileSelectionRequest(Uuid::random());
    EXPECT_EQ(model->requests().itemFileSelectionRequest(), request);
    model->requests().clearItemFileSelectionRequest(request->id);
    // The folder has no displayed cell yet: its name comes from its path.
    model->requestItemReplacement(uuidNumber(2));
    ASSERT_TRUE(model->requests().itemFileSelectionRequest());
    EXPECT_EQ(model->requests().itemFileSelectionRequest()->displayName, "Docs");
    EXPECT_EQ(model->requests().itemFileSelectionRequest()->purpose, ItemFileSelectionRequest::Purpose::replaceItem);
}

TEST_F(PaletteModelWindowQueries, TheFirstLaunchPopoverShowsOnceAndTogglesOnlyWhileEditing) {
    auto model = makeModel(makePalette());
    model->markFirstLaunchPalette();
    // Stands for the user closing the popover. Marking the palette a second time must not bring it
    // back.
    model->requests().setShowsFirstLaunchPopover(false);
    model->markFirstLaunchPalette();
    EXPECT_FALSE(model->requests().showsFirstLaunchPopover());
    EXPECT_FALSE(model->toggleFirstLaunchPopover());
    model->setEditingMode(EditingMode::plain());
    EXPECT_TRUE(model->toggleFirstLaunchPopover());
    // The result says whether the toggle was allowed and not whether the popover shows: this
    // second call returns true and hides it.
    EXPECT_TRUE(model->toggleFirstLaunchPopover());
    EXPECT_FALSE(model->requests().showsFirstLaunchPopover());
}

TEST_F(PaletteModelWindowQueries, ASharedIconSizeIsCommittedByTheDisplayThatOwnsIt) {
    PaletteConfiguration palette = makePalette();
    // The position varies by display and the icon size does not. The two models therefore share
    // one size and with it one sizing session.
    palette.varyByDisplay = {PaletteDisplayAttribute::position};
    palette.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration elsewhere = palette;
    elsewhere.singleDisplayRecordID = uuidNumber(701);
    auto other = makeModel(elsewhere);
    auto model = makeModel(palette);
    int committed = 0;
    int ended = 0;
    model->setDidCommitIconSizing([&] { ++committed; });
    model->setDidEndIconSizing([&] { ++ended; });

    EXPECT_TRUE(model->beginIconSizing());
    {
        LogCapture capture;
        // The session belongs to the first model, so the second is refused, and the refusal writes
        // one message to the "windows" log.
        EXPECT_FALSE(other->beginIconSizing());
        EXPECT_EQ(capture.messages("windows").size(), 1U);
    }
    EXPECT_TRUE(model->ownsIconSizingInteraction());
    // Both models see the shared session, but only the one that began it owns it.
    EXPECT_TRUE(other->hasIconSizingSession());
    EXPECT_FALSE(other->ownsIconSizingInteraction());
    // Writes the size straight into the shared session, in place of a drag. The live appearance
    // and the metrics follow it before anything is committed.
    iconSizing_->sessions.begin()->second.iconSize = 96;
    EXPECT_EQ(model->liveIconSizingAppearance()->iconSize, 96);
    EXPECT_EQ(model->computeMetrics().iconSize, 96);

    // A commit by a model that does not own the session leaves the session as it is.
    other->commitIconSizing();
    EXPECT_TRUE(model->hasIconSizingSession());
    model->setEditingMode(EditingMode::plain());
    // Leaving edit mode commits the owner's open session. The size 96 goes into the configuration
    // and the store, and both callbacks run once.
    model->setEditingMode(std::nullopt);
    EXPECT_EQ(model->configuration().appearance.iconSize, 96);
    EXPECT_EQ(storedPalette()->appearance.iconSize, 96);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(model->hasIconSizingSession());
    // The session is gone, so the display that was refused before can begin one now.
    EXPECT_TRUE(other->beginIconSizing());
}

TEST_F(PaletteModelWindowQueries, AResizePlacementIsKeptOnlyWhenThePositionVariesByDisplay) {
    const ResolutionKey key(1440, 900, 2);
    PalettePlacement placement;
    placement.offset = 42;
    PaletteConfiguration palette = makePalette();
    palette.varyByDisplay = {};
    auto shared = makeModel(palette);
    // Neither model has begun a session, so the commit is about the placement alone.
    shared->commitIconSizing(std::pair{key, placement});
    // All displays share the position here, so a placement measured on one of them is not kept.
    EXPECT_FALSE(shared->configuration().placements.contains(key));

    palette.varyByDisplay = {PaletteDisplayAttribute::position};
    auto varying = makeModel(palette);
    varying->commitIconSizing(std::pair{key, placement});
    ASSERT_TRUE(varying->configuration().placements.contains(key));
    EXPECT_EQ(varying->configuration().placements.at(key).offset, 42);
}

TEST_F(PaletteModelWindowQueries, ANewEdgeIsStoredAndTheRenderedMetricsFollowIt) {
    auto model = makeModel(makePalette());
    model->setEdge(PaletteEdge::left);
    EXPECT_EQ(model->configuration().edge, PaletteEdge::left);
    // The stored palette is resolved for this display first, since the edge may be held as one
    // display's own value and not in the shared part.
    EXPECT_EQ(storedPalette()->resolvedForDisplay(displayRecordID_).edge, PaletteEdge::left);
    // No view runs in this test, so the rendered metrics can follow the new edge only through the
    // model. Left behind, they would still describe a horizontal palette.
    ASSERT_TRUE(model->geometry().renderedMetrics());
    EXPECT_FALSE(model->geometry().renderedMetrics()->isHorizontal);
    EXPECT_EQ(model->layoutMetrics(), *model->geometry().renderedMetrics());
}

class PaletteModelState : public PaletteModelTest {};

TEST_F(PaletteModelState, ANewModelStartsWithItsInitialValuesAndItsCellsComputed) {
    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::folder, "A")});
    auto model = makeModel(palette);

    EXPECT_TRUE(model->isVisibleForTooltips());
    EXPECT_EQ(model->geometry().currentAnchor(), PaletteAnchor::free);
    EXPECT_EQ(model->dockConflict().nameTextShade(), NameTextShade::light);
    EXPECT_EQ(model->geometry().contentLengthAlignment(), 0.5);
    EXPECT_EQ(model->geometry().runtimeScale(), 1.0);
    EXPECT_FALSE(model->isEditing());
    EXPECT_EQ(model->presentationItems().size(), 1U);

    // The same palette on another display makes a second model with an equal id(). Code that looks
    // for one model has to compare the display record as well.
    palette.singleDisplayRecordID = uuidNumber(701);
    auto other = makeModel(palette);
    EXPECT_EQ(other->id(), model->id());
    EXPECT_NE(other->displayRecordID(), model->displayRecordID());
}

TEST_F(PaletteModelState, OnlyADifferentSetOfUnavailableShortcutsRecomputesAndItDoesNotAnimate) {
    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::folder, "A"),
                                                PaletteItem::makeShortcut(uuidNumber(2), {"shortcut", "Morning"})});
    // With animation switched on, finding no transition further down is due to how this setter
    // recomputes and not to the setting.
    ASSERT_TRUE(palette.appearance.animateTransitions);
    // Cells not computed yet: the recomputation that brings them would show them arriving if it
    // were animated.
    auto model = makeModel(palette, false);
    // An empty result means that no shortcut cell exists, which the checks keep apart from a
    // shortcut that is available.
    const auto shortcutIsUnavailable = [&] {
        for (const auto& cell : model->presentationItems()) {
            if (std::holds_alternative<PalettePresentationItem::Shortcut>(cell.content.value())) {
                return std::optional(cell.shortcutIsUnavailable);
            }
        }
        return std::optional<bool>();
    };
    const int before = ownership_->snapshots;

    // A new model starts with an empty set, so this is no change and its cells stay uncomputed.
    model->setUnavailableShortcutIDs({});
    EXPECT_EQ(ownership_->snapshots, before);
    EXPECT_EQ(shortcutIsUnavailable(), std::nullopt) << "the same set recomputes nothing";
    model->setUnavailableShortcutIDs({"shortcut"});
    EXPECT_EQ(ownership_->snapshots, before + 1);
    EXPECT_EQ(shortcutIsUnavailable(), true);
    EXPECT_FALSE(model->itemTransitions().presentation()) << "the cells show at once";
    // The new set replaces the old one and is not added to it, so the shortcut is available again.
    model->setUnavailableShortcutIDs({"other"});
    EXPECT_EQ(ownership_->snapshots, before + 2);
    EXPECT_EQ(shortcutIsUnavailable(), false);
}

TEST_F(PaletteModelState, LeavingNoEditModeForNoneResetsThePointerButKeepsTheFirstLaunchPopover) {
    auto model = makeModel(makePalette());
    model->markFirstLaunchPalette();
    model->setPointerIsInsideWindow(true);

    // The setter reacts even though nothing was being edited: the pointer flag is cleared. The
    // popover closes only on a real change out of edit mode, which the second half of the test
    // makes.
    model->setEditingMode(std::nullopt);

    EXPECT_FALSE(model->pointerIsInsideWindow());
    EXPECT_TRUE(model->requests().showsFirstLaunchPopover());

    model->setEditingMode(EditingMode::plain());
    model->setEditingMode(std::nullopt);
    EXPECT_FALSE(model->requests().showsFirstLaunchPopover());
}

} // namespace
} // namespace zelmar
