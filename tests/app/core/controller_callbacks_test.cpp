/*
 * Checks the connections between the parts of a composed application. A table of probes asks after
 * launch whether each connection exists, and the other tests emit a signal on one part or change
 * the store, then read the effect on another part, such as a palette window, the reservation's
 * candidates or the activation policy. Palettes put into the store reach the windows through the
 * fixture's executor, so the tests drain it before they ask for a window.
 */
#include "support/app/app_core_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace zelmar::app {
namespace {

// One row of the table: the name printed on failure and a probe that must answer true after
// launch. The probe receives the controller as well as the components, since some callbacks show
// only in what the controller's own methods answer. Where a probe compares the listener count with
// 1, a second connection fails it just as a missing one does.
struct Binding {
    const char* name;
    std::function<bool(AppController&, AppComponents&)> isBound;
};

// Every callback the composition binds, in the order it binds them.
const std::vector<Binding> kBindings = {
    {"Trash state",
     [](AppController&, AppComponents& c) { return c.items.trashStateMonitor->stateChanged().connectionCount() == 1; }},
    {"watcher screens", [](AppController&, AppComponents& c) { return c.paletteWindows.watcher != nullptr; }},
    {"context-menu Dock position",
     [](AppController&, AppComponents& c) { return c.paletteWindows.views.reservationDock() != nullptr; }},
    {"mask frames",
     [](AppController&, AppComponents& c) {
         // More than zero instead of exactly one, so the row still holds when other listeners
         // share the signal.
         return c.dockObservation.reservationEnvironment->maskFramesChanged().connectionCount() > 0;
     }},
    {"reservation change",
     [](AppController&, AppComponents& c) {
         return c.dockObservation.reservationEnvironment->changed().connectionCount() > 0;
     }},
    {"icon sizing ended",
     [](AppController&, AppComponents& c) { return c.central.zelmarModel->iconSizingEnded().connectionCount() == 1; }},
    {"activation policy", [](AppController& c, AppComponents&) { return bool(c.updateActivationPolicy()); }},
    {"icon appearance", [](AppController& c, AppComponents&) { return bool(c.invalidateIconAppearance()); }},
    {"reservation sources", [](AppController&, AppComponents& c) { return c.dock.reservationSources != nullptr; }},
    {"Dock position",
     [](AppController&, AppComponents& c) { return c.dock.dockPositionMonitor->changed().connectionCount() > 0; }},
    {"display selection",
     [](AppController&, AppComponents& c) { return c.dock.dockDisplaySelection->changed().connectionCount() > 0; }},
    {"pointer", [](AppController&,
                   AppComponents& c) { return c.dock.pointerMonitor->pointerLocationChanged().connectionCount() > 0; }},
    {"initial preparation",
     [](AppController&, AppComponents& c) {
         return c.dock.spaceReservation->initialPreparationCompleted().connectionCount() > 0;
     }},
    {"reservation geometry",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.coordinator->spaceReservationGeometryChanged().connectionCount() > 0;
     }},
    {"Dock menu concealed",
     [](AppController&, AppComponents& c) {
         return bool(c.running.backgroundStopCoordinator->hasDockMenuConcealment());
     }},
    {"minimize animation",
     [](AppController&, AppComponents& c) {
         // There is no listener count to read here, so the probe calls through the model's client.
         // It accepts whichever animation comes back, as long as there is one.
         return c.central.zelmarModel->client()->minimizedWindowAnimationForNewPalette().has_value();
     }},
    {"minimized windows gate",
     [](AppController&, AppComponents& c) { return c.central.zelmarModel->client() == c.central.client; }},
    {"update session",
     [](AppController&, AppComponents& c) { return c.updater->dockIconRequirementChanged().connectionCount() == 1; }},
    {"persistence candidates",
     [](AppController&, AppComponents& c) { return c.paletteWindows.persistenceCandidates != nullptr; }},
    {"persistence abandoned",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.watcher->persistenceConfirmationAbandoned().connectionCount() > 0;
     }},
    {"screens unsettled",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.watcher->screensUnsettled().connectionCount() > 0;
     }},
    {"screens settled",
     [](AppController&, AppComponents& c) { return c.paletteWindows.watcher->screensSettled().connectionCount() > 0; }},
    {"editors closed",
     [](AppController&, AppComponents& c) { return c.editor.editorWindows->editorsClosed().connectionCount() == 1; }},
    {"end editing",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->endEditingRequested().connectionCount() == 1;
     }},
    {"toggle editing",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->toggleEditingRequested().connectionCount() == 1;
     }},
    {"raise editors",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->raiseEditorsRequested().connectionCount() == 1;
     }},
    {"edit palette",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->editPaletteRequested().connectionCount() == 1;
     }},
    {"editor open",
     [](AppController&, AppComponents& c) { return c.central.zelmarModel->client() == c.central.client; }},
    {"context menu tracking",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->paletteContextMenuTracking().connectionCount() == 1;
     }},
    {"folder contents",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->folderContentsRequested().connectionCount() == 1;
     }},
    {"customization popover",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->itemCustomizationRequested().connectionCount() == 1;
     }},
    {"own icon request",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->squircleJailbreakRequested().connectionCount() == 1;
     }},
    {"activation handled",
     [](AppController&, AppComponents& c) {
         return c.central.zelmarModel->appActivationHandled().connectionCount() == 1;
     }},
    {"model requests and icon sources",
     [](AppController&, AppComponents& c) {
         // Three of these five signals also have rows of their own above; the two for icon sources
         // are probed only here.
         ZelmarModel& model = *c.central.zelmarModel;
         return model.itemCustomizationRequested().connectionCount() == 1 &&
                model.squircleJailbreakRequested().connectionCount() == 1 &&
                model.appActivationHandled().connectionCount() == 1 &&
                model.itemIconSourcesChanged().connectionCount() == 1 &&
                model.applicationIconSourcesChanged().connectionCount() == 1;
     }},
    {"watched directories",
     [](AppController&, AppComponents& c) {
         return c.icons.iconCache->watchedDirectoryChanged().connectionCount() == 1;
     }},
    {"companion frames",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.coordinator->paravelPaletteFramesChanged().connectionCount() > 0;
     }},
    {"window edit toggling",
     [](AppController&, AppComponents& c) {
         // The window coordinator has signals of its own for toggling, raising and ending, apart
         // from the model's signals probed above. Connecting one side does not connect the other,
         // so both have rows.
         return c.paletteWindows.coordinator->editingToggleRequested().connectionCount() > 0;
     }},
    {"window editor raising",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.coordinator->editorsRaiseRequested().connectionCount() > 0;
     }},
    {"window editing end",
     [](AppController&, AppComponents& c) {
         return c.paletteWindows.coordinator->editingEndRequested().connectionCount() > 0;
     }},
    {"exclusion frames",
     [](AppController&, AppComponents& c) { return c.editor.editorWindows->client() == c.editor.client; }},
    {"editor view",
     [](AppController&, AppComponents& c) { return c.editor.editorWindows->client() == c.editor.client; }},
};

using ControllerCallbacksTest = AppCoreTest;

TEST_F(ControllerCallbacksTest, EveryCallbackOfTheCompositionIsBound) {
    // The number of rows is pinned, so whoever adds or removes a row has to change it here as
    // well.
    ASSERT_EQ(kBindings.size(), 41u);
    launch();
    for (const Binding& binding : kBindings) {
        // An expectation and not an assertion, so one run names every binding that is absent.
        EXPECT_TRUE(binding.isBound(controller(), components())) << binding.name;
    }
}

TEST_F(ControllerCallbacksTest, CallbacksOfAControllerThatIsGoneAnswerTheNeutralValue) {
    launch();
    // Taken from the live application before the second one is built, so the end of the test can
    // tell whether destroying the second controller disturbed the first.
    const std::shared_ptr<ReservationSourcesAdapter>& liveSources = components().dock.reservationSources;
    ZelmarModel& central = *components().central.zelmarModel;
    // The provisional controller is gone once the real one replaced it; its components are not.
    test_support::KeptComponents orphanComposed;
    AppController::Inputs inputs = transientInputs<AppController::Inputs>();
    // The composer keeps hold of what it composes, which lets the components be used after their
    // controller has been destroyed.
    inputs.compose = orphanComposed.composer();
    std::shared_ptr<AppController> orphan = AppController::create(std::move(inputs));
    // From here on this local hides the fixture's method of the same name, so the live components
    // are reached through this->components().
    AppComponents& components = orphanComposed.latest();
    // Held weakly, since a strong reference in the test would itself keep the sources alive. The
    // client below is held strongly because it has to be asked after the controller is gone.
    const std::weak_ptr<ReservationSources> sources = components.dock.reservationSources;
    const std::shared_ptr<CentralModelClient> client = components.central.zelmarModel->client();
    orphan.reset();

    // The components are still there, so the controller's end must also have released the
    // reference they held to the sources.
    EXPECT_TRUE(sources.expired()) << "its reservation would ask the absent sources";
    EXPECT_FALSE(client->isPalettesEditorOpen(Uuid::random()));
    // With no controller left to ask, the client still answers with a usable animation.
    EXPECT_EQ(client->minimizedWindowAnimationForNewPalette(), MinimizedWindowAnimation::genie);
    EXPECT_TRUE(liveSources) << "the live controller's sources stay";
    EXPECT_EQ(central.client(), this->components().central.client) << "the live model keeps its client";
}

TEST_F(ControllerCallbacksTest, UnsettledScreensWithdrawThePalettesAndTheSettleBringsThemBack) {
    launch();
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.visibility = PaletteVisibility::show;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    // Kept as a plain pointer, which owns nothing: the coordinator decides how long the window
    // controller lives.
    const PaletteWindowController* window =
        components().paletteWindows.coordinator->controller({palette.id, display.id()});
    ASSERT_NE(window, nullptr);
    // The result passed to the settle below: the one display, ready, with its snapshot listed
    // among the confirmed ones.
    const DisplaySettleResult settled{
        {display.snapshot}, DisplaySettleResult::Outcome::ready, {display.snapshot.snapshotID()}};

    // Emitted by hand in place of a real display change. The executor is not run before the
    // checks, so the windows and the reservation must have reacted by the time emit returns.
    components().paletteWindows.watcher->screensUnsettled().emit();
    EXPECT_TRUE(components().paletteWindows.coordinator->isWaitingForDisplayConfiguration());
    EXPECT_TRUE(window->isTemporarilyOrderedOut());
    EXPECT_TRUE(components().dock.reservationSources->candidates().empty()) << "no candidates while reconfiguring";
    EXPECT_FALSE(components().dock.reservationSources->initialLayoutIsReady());

    components().paletteWindows.watcher->screensSettled().emit(settled);
    EXPECT_FALSE(components().paletteWindows.coordinator->isWaitingForDisplayConfiguration());
    // An assertion, because the next line reads through the old pointer: if the coordinator had
    // replaced the controller, that pointer could dangle. It also shows that the palette returns
    // in the same window and not in a new one.
    ASSERT_EQ(components().paletteWindows.coordinator->controller({palette.id, display.id()}), window);
    EXPECT_FALSE(window->isTemporarilyOrderedOut());
    EXPECT_TRUE(components().dock.reservationSources->initialLayoutIsReady());
    EXPECT_FALSE(components().editor.editorWindows->hasEditors()) << "no editor had been presented";
}

TEST_F(ControllerCallbacksTest, ReservationCandidatesFollowThePresentationAndFullScreenRules) {
    using Mode = PalettePresentationMode;
    using FullScreen = GlobalSettings::FullScreenBehavior;
    launch();
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.visibility = PaletteVisibility::show;
    palette.reserveSpaceInMacOS = true;
    controller().store().setPalettes({palette});
    executor.runUntilIdle(); // the central model follows the store
    const PaletteInstanceID instance{palette.id, display.id()};
    const auto candidates = [&] { return components().dock.reservationSources->candidates(); };
    const PaletteWindowController* window = components().paletteWindows.coordinator->controller(instance);
    ASSERT_NE(window, nullptr);
    // Checked before the solution is dereferenced and copied below.
    ASSERT_TRUE(window->currentSolution().has_value());
    // Copied before any case changes the presentation, so each candidate's frame is compared with
    // that of the first, normal layout.
    const PaletteFrameSolution solution = *window->currentSolution();

    struct Case {
        const char* name;
        Mode mode;
        bool fullScreen;
        FullScreen behavior;
        std::optional<PaletteVisibility> expected;
    };
    // The full-screen behavior counts only while the display is in full screen. The first row sets
    // it to hide and still expects a shown candidate, while the fourth, with the same mode and
    // behavior but in full screen, expects none.
    const Case cases[] = {
        {"normal", Mode::normal, false, FullScreen::hide, PaletteVisibility::show},
        {"hidden presentation", Mode::hidden, false, FullScreen::autoHide, std::nullopt},
        {"auto-hidden presentation", Mode::autoHidden, false, FullScreen::hide, PaletteVisibility::autoHide},
        {"full screen, hide", Mode::normal, true, FullScreen::hide, std::nullopt},
        {"full screen, auto-hide", Mode::normal, true, FullScreen::autoHide, PaletteVisibility::autoHide},
    };
    // The presentation and the store live on from case to case, so each pass sets the mode, the
    // full-screen displays and the behavior. Otherwise the hidden mode of the second row would
    // carry over into the third.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PalettePresentation& presentation = components().central.model->palettePresentation();
        presentation.setMode(test.mode);
        // Full screen is given as the set of display records it covers, so an empty set means that
        // no display is in it.
        presentation.setFullScreenDisplayRecordIDs(test.fullScreen ? std::set<Uuid>{display.id()} : std::set<Uuid>{});
        GlobalSettings global = controller().store().global();
        global.fullScreenBehavior = test.behavior;
        controller().store().setGlobal(global);
        // Asked without running the executor, so a changed mode or setting must already count
        // here.
        const auto found = candidates();
        // Ends the test on a wrong count, since front() below must not be called on an empty list.
        ASSERT_EQ(found.size(), test.expected ? 1u : 0u);
        if (test.expected) {
            EXPECT_EQ(found.front().visibility, *test.expected);
            EXPECT_EQ(found.front().instanceID, instance);
            EXPECT_EQ(found.front().displayID, display.snapshot.directDisplayID);
            // The content rectangle is relative to its window, so the window's origin is added.
            // Content starting at (8, 8) in a window at (100, 20) would be expected at (108, 28).
            EXPECT_EQ(found.front().backgroundFrame,
                      solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY()))
                << "in screen coordinates";
        }
    }
    EXPECT_EQ(components().dock.reservationSources->maskDisplayIDs(palette.id),
              std::vector<platform::DisplayID>{display.snapshot.directDisplayID});
    // A palette the sources do not know gets an empty list.
    EXPECT_TRUE(components().dock.reservationSources->maskDisplayIDs(Uuid::random()).empty());
}

TEST_F(ControllerCallbacksTest, TheFirstSettleOnAStoredDisplayCompletesTheFirstLaunchOnceItsPaletteBegins) {
    launch();
    ZelmarStore& store = controller().store();
    ASSERT_TRUE(store.isFirstLaunch() && store.firstLaunchIsPending());
    const std::vector<DisplaySnapshot> snapshots =
        components().dockObservation.reservationEnvironment->adjustedSnapshots();
    // The outcome is ready, but no snapshot is listed as confirmed, and that alone must keep the
    // first launch pending.
    DisplaySettleResult unconfirmed{snapshots, DisplaySettleResult::Outcome::ready, {}};
    components().paletteWindows.watcher->screensSettled().emit(unconfirmed);
    EXPECT_TRUE(store.firstLaunchIsPending()) << "no display has a stored record yet";

    // A copy that differs only in its confirmed snapshots, so the change in behavior can be put
    // down to them.
    DisplaySettleResult confirmed = unconfirmed;
    for (const DisplaySnapshot& snapshot : snapshots) {
        confirmed.confirmedSnapshotIDs.insert(snapshot.snapshotID());
    }
    // Makes sure that the palette found after the settle was made by it and was not there before.
    ASSERT_TRUE(store.palettes().empty());
    components().paletteWindows.watcher->screensSettled().emit(confirmed);
    EXPECT_FALSE(store.firstLaunchIsPending());
    ASSERT_EQ(store.palettes().size(), 1u) << "a first palette is made when none is stored";
    EXPECT_EQ(store.palettes().front().edge, PaletteEdge::bottom) << "facing the Dock";
    const Uuid record = components().store.displayDirectory->attachedDisplays().front().id();
    // Looked up without running the executor, so the palette's model must exist as soon as the
    // settle has been handled.
    const std::shared_ptr<PaletteModel> first =
        components().central.zelmarModel->paletteModel(store.palettes().front().id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->displayRecordID(), record);
    EXPECT_TRUE(first->isEditing()) << "its first-launch experience has begun";

    // The same result once more: with the first launch complete, it must not make a second
    // palette.
    components().paletteWindows.watcher->screensSettled().emit(confirmed);
    EXPECT_EQ(store.palettes().size(), 1u) << "first launch completes once";
}

TEST_F(ControllerCallbacksTest, APopoverForAPaletteWithoutAWindowIsLogged) {
    launch();
    // Work left over from the launch is finished before the log is cleared, because the check
    // below compares the whole list of messages and a late one would break it.
    executor.runUntilIdle();
    log.clear();
    // Random IDs, so no window can belong to this instance.
    const PaletteInstanceID instance{Uuid::random(), Uuid::random()};
    PaletteItemCustomizationRequest request;
    request.itemID = PalettePresentationItemID::paletteItem(Uuid::random());
    request.itemName = "Item";
    components().central.zelmarModel->itemCustomizationRequested().emit(instance, request);
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Could not show an item-customization popover for missing palette window "
                                       "PaletteInstanceID(paletteID: " +
                                       instance.paletteID.uuidString() +
                                       ", displayRecordID: " + instance.displayRecordID.uuidString() + ")"});
}

TEST_F(ControllerCallbacksTest, TheUpdaterSessionKeepsTheDockIconWhileItIsPresented) {
    launch();
    // The test starts from the accessory policy, so the switch to regular comes from the signal,
    // and the last check shows that the switch is undone.
    ASSERT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
    components().updater->dockIconRequirementChanged().emit(true);
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::regular);
    components().updater->dockIconRequirementChanged().emit(false);
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
}

TEST_F(ControllerCallbacksTest, AFolderItemsContentsRequestShowsItsSessionAndASecondRequestClosesIt) {
    launch();
    const std::vector<DisplaySnapshot> snapshots =
        components().dockObservation.reservationEnvironment->adjustedSnapshots();
    // Every snapshot is confirmed and given to the directory directly, without a settle from the
    // watcher. The palette below needs the record ID of an attached display.
    std::set<std::string> confirmed;
    for (const DisplaySnapshot& snapshot : snapshots) {
        confirmed.insert(snapshot.snapshotID());
    }
    components().store.displayDirectory->applySnapshots(snapshots, confirmed);
    ASSERT_FALSE(components().store.displayDirectory->attachedDisplays().empty());
    const Uuid record = components().store.displayDirectory->attachedDisplays().front().id();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Files", record);
    palette.visibility = PaletteVisibility::show;
    PaletteItem folder;
    folder.id = Uuid::random();
    folder.kind = PaletteItemKind::folder;
    folder.path = "/Users/Shared";
    palette.items = {folder};
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    const PaletteInstanceID instance{palette.id, record};
    const PalettePresentationItemID itemID = PalettePresentationItemID::paletteItem(folder.id);
    const Url url = Url::fileURL(folder.path, DirectoryHint::isDirectory);

    // The folder resolves on the background queues before the window first shows.
    for (int attempt = 0; attempt < 200 && !components().paletteWindows.coordinator->controller(instance); ++attempt) {
        // Real time has to pass, since the background queues do not wait for the fixture's
        // executor. The 200 tries of 10 ms allow about two seconds, and the loop ends early once
        // the window's controller exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        executor.runUntilIdle();
    }
    // The lines below dereference this controller, so a window that never came ends the test here.
    ASSERT_TRUE(components().paletteWindows.coordinator->controller(instance));
    components().central.zelmarModel->folderContentsRequested().emit(instance, itemID, url, FolderContentsStyle::icons);
    const auto& shown = components().paletteWindows.coordinator->controller(instance)->folderContentsPresentation();
    ASSERT_TRUE(shown);
    // The title is the last part of the folder's path, /Users/Shared.
    EXPECT_EQ(shown->session->title(), "Shared");
    EXPECT_EQ(shown->style, FolderContentsStyle::icons);
    // The model keeps the open item as well, apart from the window's presentation, and both must
    // agree.
    EXPECT_EQ(components().central.zelmarModel->paletteModel(palette.id, record)->folderContentsItemID(), itemID);

    // Exactly the same request as before, which now means close. The window's presentation and the
    // model's item ID must both be cleared.
    components().central.zelmarModel->folderContentsRequested().emit(instance, itemID, url, FolderContentsStyle::icons);
    // Fetched anew from the coordinator, since the earlier reference was taken before the second
    // request.
    EXPECT_FALSE(components().paletteWindows.coordinator->controller(instance)->folderContentsPresentation());
    EXPECT_FALSE(components().central.zelmarModel->paletteModel(palette.id, record)->folderContentsItemID());
}

} // namespace
} // namespace zelmar::app
