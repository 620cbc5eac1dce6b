/*
 * Changes a palette model through its setters and checks what each change sets off. A new
 * configuration may be reconciled by the store, lay out the cells again, start an item transition
 * and be written back. These effects are watched separately: ownership_->snapshots rises with each
 * layout, storedPalette() shows what was written, and a NotificationCounter shows whether
 * observers were told. Baselines are taken after the setup, so that only the change under test
 * counts.
 */
#include "palette/model/palette_model.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "store/zelmar_store.h"
#include "support/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class PaletteModelCells : public PaletteModelTest {};

// The number also determines the item's identifier, so folder(1, ...) is found again as
// uuidNumber(1).
PaletteItem folder(int number, const std::string& name, std::int64_t savedPosition = 1) {
    return pinnedItem(number, PaletteItemKind::folder, name, savedPosition);
}

// Counts the notifications of whatever `read` reads, re-arming after each.
class NotificationCounter {
public:
    // Runs read once straight away, because tracking learns what to watch from what the function
    // reads.
    explicit NotificationCounter(std::function<void()> read) : read_(std::move(read)) { arm(); }
    int count() const { return count_; }

private:
    void arm() {
        handle_ = withObservationTracking(read_, [this] {
            // Only notes that tracking has ended. Until rearm is called, further changes go
            // uncounted and the count stays where it is. The callback holds this, so the counter
            // has to stay at its address.
            ++count_;
            armPending_ = true;
        });
    }

public:
    // Re-arms after a notification (tracking is one-shot).
    void rearm() {
        // Without a notification the old tracking is still active, and arming again would watch
        // the same values twice.
        if (armPending_) {
            armPending_ = false;
            arm();
        }
    }

private:
    std::function<void()> read_;
    ObservationHandle handle_;
    int count_ = 0;
    bool armPending_ = false;
};

TEST_F(PaletteModelCells, aNewModelHasItsCellsComputedOnceWithoutAnimation) {
    PaletteConfiguration palette = makePalette({folder(1, "A"), folder(2, "B")});
    auto model = makeModel(palette);
    // Resolved items arrive after construction, and even then the first cells must appear without
    // a transition.
    model->setResolvedItems({resolvedItem(palette.items[0]), resolvedItem(palette.items[1])});

    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "B"}));
    EXPECT_EQ(names(model->contentLayout().items), (Names{"A", "B"}));
    EXPECT_FALSE(model->itemTransitions().presentation());

    const auto fresh = makeModel(palette);
    EXPECT_EQ(model->id(), palette.id);
    EXPECT_EQ(fresh->displayRecordID(), displayRecordID_);
}

TEST_F(PaletteModelCells, aConfigurationChangeRecomputesExactlyOnceAndIsWrittenBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    const PaletteItem added = folder(2, "B");
    std::vector<ResolvedItem> resolved = model->resolvedItems();
    resolved.push_back(resolvedItem(added));
    // B is resolved before it is configured, so the one layout that the configuration change
    // causes can already show it.
    model->setResolvedItems(resolved);
    NotificationCounter cells([&] { model->presentationItems(); });
    // Read after the resolved items are set, so the difference covers setConfiguration alone.
    const int snapshotsBefore = ownership_->snapshots;

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(added);
    model->setConfiguration(changed);

    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "B"}));
    ASSERT_TRUE(model->itemTransitionChange());
    // Only B counts as changed; A was there before.
    EXPECT_EQ(model->itemTransitionChange()->changedItemIDs, (std::set<Uuid>{added.id}));
    ASSERT_TRUE(storedPalette());
    EXPECT_EQ(storedPalette()->items.size(), 2U);
}

TEST_F(PaletteModelCells, anEqualConfigurationNotifiesNobodyButStillReacts) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    NotificationCounter configuration([&] { model->configuration(); });
    const std::uint64_t revision = model->previews().applicationPositionPreviewRevision();
    const int snapshotsBefore = ownership_->snapshots;

    // Assigning an equal value tells no observer, yet the reaction still runs: one layout happens
    // and the preview revision rises.
    model->setConfiguration(model->configuration());

    EXPECT_EQ(configuration.count(), 0);
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    EXPECT_GT(model->previews().applicationPositionPreviewRevision(), revision);
}

TEST_F(PaletteModelCells, aConfigurationTheStoreReconcilesIsReconciledOnceAndTerminates) {
    // The application-wide exclusion removes the pinned application; the store's answer is assigned
    // inside the reaction, which stops there, so the palette is laid out once.
    GlobalSettings global = store_->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.excluded"};
    store_->setGlobal(global);
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    PaletteItem excluded = pinnedItem(2, PaletteItemKind::app, "Excluded");
    // Carries the very bundle identifier that is excluded above, so the store takes this item out
    // again.
    excluded.applicationCustomizationIdentifier =
        ApplicationCustomizationIdentifier::bundleIdentifier("com.example.excluded");
    const int snapshotsBefore = ownership_->snapshots;

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(excluded);
    model->setConfiguration(changed);

    // Both the model and the ownership object end up with A alone; the excluded application must
    // not linger in either.
    EXPECT_EQ(model->configuration().items.size(), 1U);
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
    EXPECT_EQ(ownership_->configuration->items.size(), 1U);
}

TEST_F(PaletteModelCells, editModeReconciliationWritesTheDisplayedPositionsOnceAndTerminates) {
    // A claim stored at 3 shows first of one cell: in edit mode its stored position becomes 1.
    PaletteConfiguration palette = makePalette();
    palette.runningApplicationPositions = {{"com.example.claim", 3}};
    ownership_->runningApplications = {runningApplication("com.example.claim", 101, 1, "Claim")};
    auto model = makeModel(palette);
    model->setAvailableRunningApplications(ownership_->runningApplications);
    NotificationCounter configuration([&] { model->configuration(); });
    const int snapshotsBefore = ownership_->snapshots;

    model->setEditingMode(EditingMode::plain());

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

TEST_F(PaletteModelCells, deferredRecomputationStillReconcilesRecordsAndWritesBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    // Holds back only the cells. The change is still recorded for transitions and written to the
    // store, so a later recomputation has just the presentation to catch up on.
    model->setDefersPresentationRecomputation(true);
    const PaletteItem added = pinnedItem(2, PaletteItemKind::trash);

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(added);
    model->setConfiguration(changed);

    EXPECT_EQ(names(model->presentationItems()), (Names{"A"}));
    EXPECT_TRUE(model->itemTransitionChange());
    EXPECT_EQ(storedPalette()->items.size(), 2U);
    model->setDefersPresentationRecomputation(false);
    // Called explicitly after the flag is cleared; the Trash cell is expected only from here on.
    model->recomputePresentation({});
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "Trash"}));
}

TEST_F(PaletteModelCells, anExternalUpdateThatNeedsNoReconciliationIsNotWrittenBack) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    PaletteConfiguration pushed = model->configuration();
    pushed.name = "Pushed";
    // Marks the new value as coming from outside. The model takes it over, but the store keeps the
    // name "Palette", since writing it back would echo the update to its source.
    model->setIsApplyingExternalUpdate(true);
    model->setConfiguration(pushed);
    model->setIsApplyingExternalUpdate(false);

    EXPECT_EQ(storedPalette()->name, "Palette");
    EXPECT_EQ(model->configuration().name, "Pushed");
}

TEST_F(PaletteModelCells, addedItemsGrowInUnlessSuppressed) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});

    PaletteConfiguration changed = model->configuration();
    changed.items.push_back(pinnedItem(2, PaletteItemKind::trash));
    model->setConfiguration(changed);
    const auto& transition = model->itemTransitions().presentation();
    ASSERT_TRUE(transition);
    // A new cell starts at scale 0 and grows from there. It is already among the displayed cells,
    // so its place exists from the start.
    EXPECT_EQ(transition->itemScales.at(CellID::paletteItem(uuidNumber(2))), 0);
    EXPECT_EQ(names(model->displayedPresentationItems()), (Names{"A", "Trash"}));

    // The generation names the transition that has finished, here the current one, and completing
    // it clears the presentation.
    model->completeItemTransition(transition->generation);
    EXPECT_FALSE(model->itemTransitions().presentation());

    // Suppression lasts for one change: the next configuration uses it up and leaves the set
    // empty. The change itself is still recorded, only with no animated items.
    model->suppressItemTransitions({uuidNumber(3)});
    changed.items.push_back(pinnedItem(3, PaletteItemKind::divider));
    model->setConfiguration(changed);
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_TRUE(model->itemTransitions().suppressedItemTransitionIDs().empty());
    ASSERT_TRUE(model->itemTransitionChange());
    EXPECT_TRUE(model->itemTransitionChange()->animatedItemIDs.empty());
}

TEST_F(PaletteModelCells, enteringEditModeAnimatesOnlyTheCellsEditModeShows) {
    PaletteConfiguration palette = makePalette({folder(1, "A")});
    // An application with a saved position that is not running has no cell in normal use. Edit
    // mode shows it, and its position of 1 puts it before A.
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    EXPECT_EQ(names(model->presentationItems()), (Names{"A"}));

    model->setEditingMode(EditingMode::quick(QuickEditMode::normal));

    EXPECT_EQ(names(model->presentationItems()), (Names{"saved:com.example.saved", "A"}));
    const auto& transition = model->itemTransitions().presentation();
    ASSERT_TRUE(transition);
    // A was visible before, so it is not part of the transition.
    EXPECT_EQ(transition->transitioningItemIDs, (PresentationItemIDs{CellID::applicationBundle("com.example.saved")}));
}

TEST_F(PaletteModelCells, leavingEditModeResetsTheEditingStateAndThePopover) {
    auto model = makeModel(makePalette());
    // Makes the popover available; toggling it returns true only while it can be shown, which also
    // needs edit mode.
    model->markFirstLaunchPalette();
    model->setEditingMode(EditingMode::plain());
    model->showItemRemovalButtons();
    model->setPointerIsInsideWindow(true);
    EXPECT_TRUE(model->showsItemRemovalButtons());
    EXPECT_TRUE(model->toggleFirstLaunchPopover());

    model->setEditingMode(std::nullopt);

    EXPECT_FALSE(model->showsItemRemovalButtons());
    EXPECT_FALSE(model->pointerIsInsideWindow());
    EXPECT_FALSE(model->requests().showsFirstLaunchPopover());
    EXPECT_FALSE(model->toggleFirstLaunchPopover());
    // Outside edit mode the request has no effect, so the buttons cannot come back by this route.
    model->showItemRemovalButtons();
    EXPECT_FALSE(model->showsItemRemovalButtons());
}

TEST_F(PaletteModelCells, cellsAreDecoratedWithCustomizationsExtensionsAndShortcutAvailability) {
    PaletteItem shortcut = pinnedItem(2, PaletteItemKind::shortcut);
    // The identifier S1 links the item to the list of unavailable shortcuts set below.
    shortcut.shortcut = ShortcutReference{"S1", "Morning"};
    PaletteConfiguration palette = makePalette({folder(1, "A"), shortcut});
    // The customization is filed under the palette and item 1, so the first cell takes it up, and
    // the 5 returns in the title "Custom 5".
    store_->storeItemCustomization(testing::makeItemCustomization(5, palette.id, uuidNumber(1)));
    GlobalSettings global = store_->global();
    global.hideAllFileNameExtensions = true;
    store_->setGlobal(global);
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    model->setUnavailableShortcutIDs({"S1"});

    const auto& cells = model->presentationItems();
    ASSERT_EQ(cells.size(), 2U);
    EXPECT_EQ(cells[0].customizationTarget, ItemCustomizationTarget::paletteItem(palette.id, uuidNumber(1)));
    ASSERT_TRUE(cells[0].customization);
    EXPECT_EQ(cells[0].displayTitle(), "Custom 5");
    EXPECT_TRUE(cells[0].hideAllFileNameExtensions);
    EXPECT_TRUE(cells[1].shortcutIsUnavailable);
}

TEST_F(PaletteModelCells, anApplicationWhoseIdentityIsPendingKeepsItsCustomizationButNoTarget) {
    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::app, "Mail")});
    store_->storeItemCustomization(testing::makeApplicationCustomization(
        5, ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail"), "Post"));
    auto model = makeModel(palette);
    // While the identity is pending, the customization is still found by bundle identifier and
    // supplies the title "Post". The cell gets no target, so nothing new can be filed under an
    // identity that is not settled.
    model->setResolvedItems(
        {resolvedItem(palette.items[0], "com.example.mail", ApplicationCustomizationOverride::pending())});

    const Cell& cell = model->presentationItems().at(0);
    EXPECT_FALSE(cell.customizationTarget);
    ASSERT_TRUE(cell.customization);
    EXPECT_EQ(cell.displayTitle(), "Post");
}

TEST_F(PaletteModelCells, injectedCellsReplaceEachOtherAndAnEmptyListRemovesThem) {
    auto model = makeModel(makePalette({pinnedItem(1, PaletteItemKind::trash)}));
    model->setAdditionalSectionItems({windowCell(1, "Report")}, 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"window:Report", "Trash"}));
    // Ends the window's growing in, so the transition checked later can only be its removal.
    model->completeItemTransition(model->itemTransitions().generation());
    model->setHiddenMinimizedWindowArtwork({windowCell(1, "Report").id});

    // The empty list takes the window out of the presentation at once, but the transition keeps it
    // on screen while it shrinks. Its artwork therefore stays hidden until that transition
    // completes.
    model->setAdditionalSectionItems({}, 1);
    EXPECT_EQ(names(model->presentationItems()), (Names{"Trash"}));
    // The window shrinks away where it was; its artwork is forgotten once it has left.
    ASSERT_TRUE(model->itemTransitions().presentation());
    EXPECT_FALSE(model->hiddenMinimizedWindowArtwork().empty());
    model->completeItemTransition(model->itemTransitions().presentation()->generation);
    EXPECT_TRUE(model->hiddenMinimizedWindowArtwork().empty());
}

TEST_F(PaletteModelCells, anExpiredReplacementRecomputesLiveModelsOnly) {
    PaletteConfiguration palette = makePalette();
    auto model = makeModel(palette);
    const int snapshotsBefore = ownership_->snapshots;
    ownership_->expireReplacements();
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);

    // Once the model is gone, the same expiry must cause no layout, so the ownership object must
    // not reach a destroyed model.
    model.reset();
    ownership_->expireReplacements();
    EXPECT_EQ(ownership_->snapshots - snapshotsBefore, 1);
}

} // namespace
} // namespace zelmar
