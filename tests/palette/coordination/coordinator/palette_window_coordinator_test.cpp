/*
 * Checks that the coordinator's windows follow the store, the displays and the requests of the
 * palettes. A test puts palettes into the store, starts the coordinator and lets the executor run
 * dry, because changes are taken up by queued work and not at once. It then reads back the
 * windows, the number of layout passes and what was published. Where a test calls refreshLayout()
 * and looks before running the executor, it relies on that call doing its work directly.
 */
#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "platform/sim/ui/world_user_interface.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

// Both displays are attached, so a test can put palettes on different ones and see that a change
// to one leaves the other alone.
class CoordinatorTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        left = recordOf(1);
        right = recordOf(2);
    }

    Uuid left;
    Uuid right;
};

TEST_F(CoordinatorTest, EveryPaletteOfEveryAttachedDisplayGetsItsWindowAtTheSolvedFrame) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::left)});
    startCoordinator();
    ASSERT_EQ(coordinator->controllers().size(), 2U);
    EXPECT_EQ(frameOf(uuidNumber(1), left), expectedFrame(uuidNumber(1), left));
    EXPECT_EQ(frameOf(uuidNumber(2), right), expectedFrame(uuidNumber(2), right));
    EXPECT_TRUE(window(uuidNumber(1), left)->panel().window().isVisible());
    // The frame the panel presents must agree with the solved one too, as a window could hold the
    // right solution and still stand elsewhere.
    EXPECT_EQ(window(uuidNumber(1), left)->panel().presentedFrame(), *frameOf(uuidNumber(1), left));
}

TEST_F(CoordinatorTest, OneChangeCostsOneRefreshAndAVanishedPaletteLosesItsWindow) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::top)});
    startCoordinator();
    const std::uint64_t before = coordinator->layoutPassCount();
    // setPalettes() replaces the whole list, so leaving palette 2 out removes it.
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->layoutPassCount(), before + 1);
    EXPECT_EQ(coordinator->controllers().size(), 1U);
    // The history has to forget the palette along with its window, or a layout could go on taking
    // account of one that is gone.
    EXPECT_FALSE(coordinator->layoutHistory().contains({uuidNumber(2), right}));
}

TEST_F(CoordinatorTest, StartingTwiceArmsOnceAndARefreshThatChangesNothingCausesNoOther) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    coordinator->start();
    // Read after the second start() but before the executor runs: a refresh queued by that start
    // would make the difference 2 instead of 1, and so would a refresh set off by the one asked
    // for below.
    const std::uint64_t before = coordinator->layoutPassCount();
    coordinator->refreshLayout(true);
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->layoutPassCount(), before + 1);
    EXPECT_TRUE(coordinator->isObservationArmed());
}

TEST_F(CoordinatorTest, WaitingForTheDisplaysWithdrawsEveryWindowAndLaysNothingOut) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    // The same pointer is used until the end of the test: waiting takes the window off the screen
    // but keeps its controller, which settling then shows again.
    PaletteWindowController* controller = window(uuidNumber(1), left);
    coordinator->beginWaitingForDisplayConfiguration();
    EXPECT_TRUE(controller->isTemporarilyOrderedOut());
    EXPECT_FALSE(controller->panel().window().isVisible());
    const std::uint64_t before = coordinator->layoutPassCount();
    // Changes the edge during the wait. No pass may run for it now, yet the change must not be
    // lost: after settling, the window has to stand where the new edge puts it.
    store->setPalettes({spacerPalette(1, left, PaletteEdge::top)});
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->layoutPassCount(), before);

    coordinator->displayConfigurationDidSettle();
    executor.runUntilIdle();
    EXPECT_FALSE(controller->isTemporarilyOrderedOut());
    EXPECT_TRUE(controller->panel().window().isVisible());
    EXPECT_EQ(frameOf(uuidNumber(1), left), expectedFrame(uuidNumber(1), left));
}

// The two conditions act at different points. While the displays are unsettled no window is made
// at all; once they settle the window exists but stays hidden, until the deferral is lifted as
// well.
TEST_F(CoordinatorTest, DeferredFirstPresentationNeedsBothTheReservationAndSettledDisplays) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    makeCoordinator();
    // Both conditions are set before start(), so that the first refresh already finds them.
    coordinator->setInitialPresentationDeferred(true);
    coordinator->beginWaitingForDisplayConfiguration();
    coordinator->start();
    executor.runUntilIdle();
    EXPECT_TRUE(coordinator->controllers().empty());

    coordinator->displayConfigurationDidSettle();
    executor.runUntilIdle();
    PaletteWindowController* controller = window(uuidNumber(1), left);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->panel().window().isVisible());

    coordinator->setInitialPresentationDeferred(false);
    executor.runUntilIdle();
    EXPECT_TRUE(controller->panel().window().isVisible());
}

TEST_F(CoordinatorTest, EqualFramesAreGivenToTheCompanionOnceUntilItsClosureIsInstalledAgain) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    ASSERT_FALSE(publishedFrames.empty());
    // Counted after the start has settled, so only the refreshes below can add to it.
    const std::size_t published = publishedFrames.size();
    ASSERT_EQ(publishedFrames.back().size(), 1U);
    EXPECT_EQ(publishedFrames.back()[0].frame, *frameOf(uuidNumber(1), left));
    const int notices = minimizationNotices;
    coordinator->refreshLayout(true);
    EXPECT_EQ(publishedFrames.size(), published);
    // Forgets what was last handed over, so the next refresh gives out the same frames again; a
    // newly installed receiver would otherwise wait for a palette to move.
    coordinator->resetPublishedPaletteFrames();
    coordinator->refreshLayout(true);
    EXPECT_EQ(publishedFrames.size(), published + 1);
    EXPECT_GT(minimizationNotices, notices);
}

TEST_F(CoordinatorTest, APanelThatIgnoresTheMouseWithoutPassingThroughIsNotGivenToTheCompanion) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::bottom)});
    startCoordinator();
    PaletteWindowController& ignoring = *window(uuidNumber(1), left);
    // Makes sure that ignoring the mouse is not already explained by the palette letting clicks
    // through, which is a different case.
    ASSERT_FALSE(ignoring.passesThroughDrawingSpace());
    ignoring.panel().window().setIgnoresMouseEvents(true);
    // Called directly, because a flag set on the window changes nothing in the store and so asks
    // for no refresh.
    coordinator->publishPaletteGeometry();
    ASSERT_EQ(publishedFrames.back().size(), 1U);
    EXPECT_EQ(publishedFrames.back()[0].paletteID, uuidNumber(2));
}

TEST_F(CoordinatorTest, AFileChosenInAWindowCompletesTheSelectionOnThatWindowsPalette) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::left)});
    startCoordinator();
    PaletteWindowController* chosenIn = window(uuidNumber(1), left);
    ASSERT_NE(chosenIn, nullptr);
    ASSERT_TRUE(chosenIn->onItemFileSelection);
    ItemFileSelectionRequest request;
    request.purpose = ItemFileSelectionRequest::Purpose::replaceItem;
    request.id = uuidNumber(50);
    request.itemID = uuidNumber(100);
    // Calls the controller's callback as the file panel would after a choice, so no panel has to
    // be shown here.
    chosenIn->onItemFileSelection(request, Url::fileURL("/Users/alex/Report.pdf"));
    executor.runUntilIdle();
    // No item store here takes the replacement, so the palette reports it failed.
    EXPECT_EQ(model->paletteModel(uuidNumber(1), left)->requests().itemFileSelectionFailure(), request.purpose);
    // The other palette must stay untouched: the coordinator has to pass the choice on by window
    // and not to whichever palette comes first.
    EXPECT_EQ(model->paletteModel(uuidNumber(2), right)->requests().itemFileSelectionFailure(), std::nullopt);
}

TEST_F(CoordinatorTest, APendingItemFileSelectionShowsItsPanelFromTheNextRefreshAndTheNextOneAfterIt) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::left)});
    startCoordinator();
    const auto palette = model->paletteModel(uuidNumber(1), left);
    PaletteItem lost = PaletteItem::makeBareItem(uuidNumber(60), PaletteItemKind::file);
    palette->requests().request(ItemFileSelectionRequest::Purpose::restoreAccess, lost, "Report", "/tmp/Report.pdf",
                                {});
    executor.runUntilIdle();
    ASSERT_EQ(world->ui().shownPanels().size(), 1U) << "the click on the item shows its panel at once";
    EXPECT_TRUE(window(uuidNumber(1), left)->isItemFileSelectionPanelShown());
    EXPECT_FALSE(window(uuidNumber(2), right)->isItemFileSelectionPanelShown());
    coordinator->refreshLayout(true);
    // The request is still pending during this refresh, so only the panel already open keeps it
    // from showing a second one.
    EXPECT_EQ(world->ui().shownPanels().size(), 1U) << "one panel at a time";

    world->ui().cancelPanel();
    executor.runUntilIdle();
    // Cancelling has to clear the request, or the palette would still count as waiting for an
    // answer when the next request comes.
    EXPECT_FALSE(palette->requests().itemFileSelectionRequest().has_value());
    palette->requests().request(ItemFileSelectionRequest::Purpose::replaceItem, lost, "Report", "/tmp/Report.pdf", {});
    executor.runUntilIdle();
    // shownPanels() still counts the cancelled panel, so 2 means one new panel.
    EXPECT_EQ(world->ui().shownPanels().size(), 2U) << "a later request does not wait for a display change";
}

TEST_F(CoordinatorTest, ADragEndRechecksThePointerOnceOnTheMainExecutor) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    // The drag's end is reported from another thread, so the coordinator may only queue work there
    // and leave the rest to the main executor.
    std::thread poster([this] {
        coordinator->noteNativeDragSessionDidEnd();
        coordinator->noteNativeDragSessionDidEnd();
    });
    // Joined before the executor runs, so both reports are in by then and the two threads do not
    // use it at the same time.
    poster.join();
    EXPECT_GT(executor.runUntilIdle(), 0U);
}

} // namespace
} // namespace zelmar::test_support
