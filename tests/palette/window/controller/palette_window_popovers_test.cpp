/*
 * Covers the windows that accompany a palette: the folder popup, the customization popover, the
 * first launch tip and the Done button. The controller decides when each may stand, and the
 * companions log records what was shown, where, and how often it was closed. Edit mode is the main
 * switch: it closes the folder popup, and it is required for the customization and the tip. A
 * customization also has a session with a life of its own, so several tests check the session and
 * the popover separately.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::testing {
namespace {

using namespace std::chrono_literals;

// A palette with a spacer (standing in for a folder item: the popup asks nothing of its kind)
// and the Trash (which has a customization target of its own).
class PaletteWindowPopoversTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        // Prepared here but shown only by showPalette, so that a test can still change it, for
        // instance to auto-hide.
        palette = plainPalette();
        palette.items = {PaletteItem::makeSpacer(PaletteSpacerKind::regular, folderID),
                         PaletteItem::makeTrash(trashID)};
        // Follows the change of the item list, so the sections fit the two items.
        palette.clampSectionsToItems();
    }

    void showPalette() {
        show(palette);
        // The presentation ids exist only once the palette is shown, so they are looked up by the
        // ids chosen for the items.
        for (const auto& cell : model->displayedPresentationItems()) {
            if (cell.id.paletteItemID() == folderID) {
                folderItem = cell.id;
            }
            if (cell.id.paletteItemID() == trashID) {
                trashItem = cell.id;
                // Takes the target stored in the cell if there is one, and builds it otherwise.
                trashTarget = cell.customizationTarget ? *cell.customizationTarget
                                                       : *cell.makeCustomizationTarget(model->id(), model->linkReads());
            }
        }
        // A fatal assertion in a helper only leaves the helper. The calling test goes on, so a
        // missing cell shows up as this failure first.
        ASSERT_TRUE(folderItem && trashItem);
    }

    // A session that is never read: the popup panel is the one that would load it.
    std::shared_ptr<FolderContentsSession> folderSession() {
        const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
        auto sortState =
            std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true, [](const auto&) {});
        return FolderContentsSession::make({folder, "Work", folder, sortState, nullptr, FileOperations{}, {}, &main_});
    }

    std::shared_ptr<ItemCustomizationPopoverSession> customizationSession() {
        ItemCustomizationPopoverActions actions;
        actions.dismiss = [this] { ++dismissals; };
        // Every reading of the stored label past the session's own first one is a reload.
        actions.loadCustomLabel = [this, created = false]() mutable -> std::optional<FolderLabelColor> {
            // The counter lives in the lambda itself: the first read adds 0, each later one adds
            // 1.
            reloads += created ? 1 : 0;
            created = true;
            return std::nullopt;
        };
        return ItemCustomizationPopoverSession::create(main_, "Trash", false, std::move(actions));
    }

    void presentFolder() {
        controller->presentFolderContents(*folderItem, folderSession(), FolderContentsStyle::list, 250, {});
    }

    // A press in the palette panel at a point of the hosting view's flipped space.
    platform::InputEvent pressAt(Point flipped, platform::ModifierFlags modifiers = {}) const {
        platform::InputEvent event;
        event.type = platform::EventType::leftMouseDown;
        event.windowNumber = panelWindow().windowNumber();
        // Window coordinates run upwards from the bottom edge. In a panel 80 points high, a
        // flipped y of 10 becomes 70.
        event.locationInWindow = Point(flipped.x, panelWindow().frame().height() - flipped.y);
        event.modifierFlags = modifiers;
        return event;
    }

    const Uuid folderID = Uuid::random();
    const Uuid trashID = Uuid::random();
    PaletteConfiguration palette;
    std::optional<PalettePresentationItemID> folderItem;
    std::optional<PalettePresentationItemID> trashItem;
    ItemCustomizationTarget trashTarget;
    int dismissals = 0;
    int reloads = 0;
};

TEST_F(PaletteWindowPopoversTest, AFolderPopupShowsBesideItsItemAndASecondRequestClosesIt) {
    showPalette();
    presentFolder();
    ASSERT_EQ(companions->folderShows, 1);
    EXPECT_EQ(model->folderContentsItemID(), folderItem);
    // The 250 percent passed by presentFolder arrives as 100, so the value is capped on the way.
    EXPECT_EQ(companions->folderListMaxHeightPercent, 100);
    const Rect cell = controller->itemFrame(*folderItem, false, Rect::zero());
    const Rect panel = panelWindow().frame();
    // The cell is measured from the top, the anchor from the bottom of the screen. With a panel
    // from 0 to 80 and a cell from 10 to 66, the anchor starts at 80 - 66 = 14 and ends at 70.
    EXPECT_EQ(companions->folderAnchor,
              Rect(panel.minX() + cell.minX(), panel.maxY() - cell.maxY(), cell.size.width, cell.size.height));
    // The same call acts as a toggle: for an item whose popup is open it closes the popup and
    // shows nothing new.
    presentFolder();
    EXPECT_EQ(companions->folderShows, 1);
    EXPECT_FALSE(controller->folderContentsPresentation().has_value());
    EXPECT_FALSE(model->folderContentsItemID().has_value());
    EXPECT_EQ(companions->folderCloses, 1);
}

TEST_F(PaletteWindowPopoversTest, AClickOnTheOpenFoldersCellClosesItsPopupAndAControlClickIsNotTaken) {
    showPalette();
    presentFolder();
    const Rect cell = controller->itemFrame(*folderItem, true, Rect::zero());
    const Point middle(cell.midX(), cell.midY());
    ASSERT_TRUE(companions->folderCallbacks.onParentMouseDown);
    // A control click is left to others: the answer is false and the popup stays open.
    EXPECT_FALSE(companions->folderCallbacks.onParentMouseDown(
        pressAt(middle, platform::ModifierFlags{platform::ModifierFlags::control})));
    EXPECT_TRUE(controller->folderContentsPresentation().has_value());
    // 40 points right of the cell, so this press is not the folder's and is not taken either.
    EXPECT_FALSE(controller->handleFolderParentMouseDown(pressAt(Point(cell.maxX() + 40, middle.y))));
    EXPECT_TRUE(controller->handleFolderParentMouseDown(pressAt(middle)));
    EXPECT_FALSE(controller->folderContentsPresentation().has_value());
}

TEST_F(PaletteWindowPopoversTest, EnteringEditModeClosesTheFolderPopupAndNoneOpensWhileEditing) {
    showPalette();
    presentFolder();
    setEditingMode(EditingMode::plain());
    EXPECT_FALSE(controller->folderContentsPresentation().has_value());
    // Asked again during editing, the controller refuses, and the number of shows stays at one.
    presentFolder();
    EXPECT_FALSE(controller->folderContentsPresentation().has_value());
    EXPECT_EQ(companions->folderShows, 1);
}

TEST_F(PaletteWindowPopoversTest, AnOpenFolderPopupPinsAnAutoHidingPaletteAndClosingItUnpins) {
    palette.visibility = PaletteVisibility::autoHide;
    showPalette();
    moveTo(Point(720, 2));
    ASSERT_TRUE(controller->isRevealed());
    presentFolder();
    EXPECT_EQ(controller->autoHide().machine().state, AutoHideStateMachine::State::pinnedVisible);
    // Leaves the palette and waits long enough for it to hide, which the pin prevents.
    moveTo(Point(700, 500));
    advance(2s);
    EXPECT_TRUE(controller->isRevealed());
    controller->closeFolderContents();
    // No time is advanced here. The pointer has already been away, so removing the pin hides the
    // palette at once.
    EXPECT_FALSE(controller->isRevealed());
}

TEST_F(PaletteWindowPopoversTest, ACustomizationOutsideEditModeIsRefusedAndItsSessionEnds) {
    showPalette();
    LogCapture capture;
    auto session = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, session, Rect(10, 10, 40, 40));
    EXPECT_TRUE(session->isDismissed());
    // The refused session is ended through its dismiss action, exactly once, although no popover
    // was ever shown.
    EXPECT_EQ(dismissals, 1);
    const auto messages = capture.messages("windows");
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Refusing to show an item-customization popover outside edit mode for palette " +
                            model->id().uuidString()),
              messages.end());
    EXPECT_EQ(companions->popoverShows, 0);
}

TEST_F(PaletteWindowPopoversTest, HidingThePaletteOnlyHidesThePopoverAndRemovingTheItemEndsIt) {
    showPalette();
    setEditingMode(EditingMode::plain());
    auto session = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, session, Rect(10, 10, 40, 40));
    ASSERT_TRUE(companions->popoverShown);
    // The session has read the label once by itself, so a count of at least one means that showing
    // the popover read it afresh.
    EXPECT_GE(reloads, 1);
    controller->setTemporarilyOrderedOut(true);
    controller->withdrawWindows();
    EXPECT_FALSE(companions->popoverShown);
    // Hiding must not end the session, because the same one is shown again when the windows
    // return.
    EXPECT_FALSE(session->isDismissed());
    controller->restoreWindows();
    // Restoring the windows is enough; nobody presents the customization a second time.
    EXPECT_TRUE(companions->popoverShown);

    PaletteConfiguration without = model->configuration();
    // With its item gone the customization has nothing to edit, so now the session ends as well,
    // unlike after hiding.
    without.items.eraseIf([&](const PaletteItem& item) { return item.id == trashID; });
    without.clampSectionsToItems();
    // Without a transition the Trash leaves the displayed cells at once.
    model->setSuppressesNextPresentationAnimation(true);
    model->setConfiguration(without);
    relayout();
    EXPECT_TRUE(session->isDismissed());
    EXPECT_FALSE(controller->itemCustomizationPresentation().has_value());
    EXPECT_FALSE(companions->popoverShown);
}

// The request's anchor is the cell on screen; where no frame of the item is found the popover
// stands there, wherever the window lies.
TEST_F(PaletteWindowPopoversTest, WithoutAFrameOfItsItemTheCustomizationStandsAtTheRequestsScreenAnchor) {
    showPalette();
    setEditingMode(EditingMode::plain());
    const Rect panel(300, 500, 400, 90);
    const std::shared_ptr<CompanionPanelLog> log = std::make_shared<CompanionPanelLog>();
    PalettePopovers::Environment environment;
    // Captures the local panel rectangle by reference, so the rectangle has to outlive the
    // popovers object declared below.
    environment.windowState = [&] {
        PalettePopovers::WindowState state;
        // Lets nothing but the missing item frame influence the outcome: editing, presentable,
        // revealed and visible all hold.
        state.isEditing = state.isPresentable = state.isRevealed = state.isPanelVisible = true;
        state.panelFrame = panel;
        return state;
    };
    environment.parentWindow = [this]() -> platform::OwnWindow& { return controller->panel().window(); };
    // Plays the case of an item without a frame by handing back whatever fallback it is given.
    environment.itemFrame = [](const PalettePresentationItemID&, bool, const Rect& fallback) { return fallback; };
    environment.orderOutTooltip = [] {};
    environment.refreshPointerPresence = [] {};
    PalettePopovers popovers(model, PaletteCompanionPanels::make(recordingCompanionPanels(log)),
                             std::move(environment));
    const Rect onScreen(340, 510, 56, 56);
    popovers.presentItemCustomization(*trashItem, trashTarget, customizationSession(), onScreen);
    ASSERT_TRUE(log->popoverShown);
    // The anchor is already in screen coordinates and must come back unchanged. Treated as
    // relative to the panel at 300, 500 it would land at 640, 1010.
    EXPECT_EQ(log->popoverAnchor, onScreen);
    popovers.close();
}

TEST_F(PaletteWindowPopoversTest, ANewCustomizationEndsTheOlderOneAndLeavingEditModeEndsTheNewOne) {
    showPalette();
    setEditingMode(EditingMode::plain());
    auto first = customizationSession();
    auto second = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, first, Rect(10, 10, 40, 40));
    // The second request replaces the first even for the same item, and the older session is ended
    // rather than left without a popover.
    controller->presentItemCustomization(*trashItem, trashTarget, second, Rect(10, 10, 40, 40));
    EXPECT_TRUE(first->isDismissed());
    EXPECT_FALSE(second->isDismissed());
    EXPECT_EQ(companions->popoverSession, second);
    setEditingMode(std::nullopt);
    EXPECT_TRUE(second->isDismissed());
}

TEST_F(PaletteWindowPopoversTest, TheFirstLaunchTipWaitsForTheDoneButtonAndStepsAsideForACustomization) {
    showPalette();
    model->requests().setShowsFirstLaunchPopover(true);
    controller->updateFirstLaunchPopover();
    // The wish to show the tip is not enough, since the Done button it points at belongs to edit
    // mode.
    EXPECT_FALSE(companions->tipShown);
    setEditingMode(EditingMode::plain());
    ASSERT_TRUE(companions->tipShown);
    // The tip is placed by the frame of the button, so the two recorded frames must agree.
    EXPECT_EQ(companions->tipDoneButtonFrame, companions->doneButtonFrame);
    auto session = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, session, Rect(10, 10, 40, 40));
    // The tip makes room while the customization is open, but the model's wish for it remains,
    // which lets it return below.
    EXPECT_FALSE(companions->tipShown);
    controller->dismissItemCustomization();
    controller->updateFirstLaunchPopover();
    EXPECT_TRUE(companions->tipShown);
    setEditingMode(std::nullopt);
    EXPECT_FALSE(companions->tipShown);
}

TEST_F(PaletteWindowPopoversTest, ACustomizationThatEndedOnItsOwnTearsThePopoverDownAndBringsTheTipBack) {
    showPalette();
    model->requests().setShowsFirstLaunchPopover(true);
    setEditingMode(EditingMode::plain());
    auto session = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, session, Rect(10, 10, 40, 40));
    ASSERT_TRUE(companions->popoverShown);
    ASSERT_FALSE(companions->tipShown);
    // Remembered beforehand, because earlier steps may have counted tear-downs already; only the
    // difference matters.
    const int tearDowns = companions->popoverTearDowns;
    // The route for a session that is already over: the popover is taken down without calling the
    // session's dismiss action. dismissItemCustomization is the other route, for a customization
    // ended from outside.
    controller->endItemCustomization();
    EXPECT_FALSE(controller->itemCustomizationPresentation().has_value());
    EXPECT_EQ(companions->popoverTearDowns, tearDowns + 1);
    EXPECT_EQ(dismissals, 0) << "the session that ended is not dismissed again";
    EXPECT_TRUE(companions->tipShown);
}

TEST_F(PaletteWindowPopoversTest, DestroyingTheWindowClosesEveryCompanionAndEndsTheCustomization) {
    showPalette();
    setEditingMode(EditingMode::plain());
    auto session = customizationSession();
    controller->presentItemCustomization(*trashItem, trashTarget, session, Rect(10, 10, 40, 40));
    controller->destroy();
    EXPECT_TRUE(session->isDismissed());
    // One close for each companion, including the tip, which was never asked for in this test.
    EXPECT_EQ(companions->doneCloses, 1);
    EXPECT_EQ(companions->tipCloses, 1);
    EXPECT_EQ(companions->popoverCloses, 1);
    EXPECT_FALSE(companions->folderCallbacks.onDismiss);
}

} // namespace
} // namespace zelmar::testing
