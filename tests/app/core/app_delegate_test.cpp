/*
 * Drives the whole program through its application delegate on a simulated Mac, from composing the
 * provisional controller to the last step of a quit. The orders of composing, starting and
 * stopping are read back from the log and compared with fixed lists, so a change of order in the
 * program has to be made here too. A normal quit has two stages: asking for it stops the
 * controller and waits while the Dock's settings are given back, and the reply then lets the final
 * pass run. Tests look at the state between the stages before they drain the executor, and advance
 * the clock to reach the limits of the wait. Others start the program a second time in the same
 * world to see what was stored.
 */
#include "foundation/plist/property_list.h"
#include "support/app/app_core_fixture.h"
#include "support/foundation/log_contains.h"
#include "support/qt/qt_application.h"

#include "app/core/identity/application_description.h"
#include "app/core/windows/scene_windows.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "model/templates/palette_preset.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_windows.h"
#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/clocks/sleep.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>

namespace zelmar::app {
namespace {

// Runs `attempt` and keeps its failure, which then belongs to the test rather than going unobserved.
Task<void> takingItsFailure(Task<void> attempt, std::shared_ptr<std::exception_ptr> failure) {
    // The pointer stays null when the attempt succeeds. Both arguments are taken by value and so
    // live in the coroutine's frame after the caller's statement has ended.
    try {
        co_await std::move(attempt);
    } catch (...) {
        *failure = std::current_exception();
    }
}

// What one controller logs while it is composed, in order. A normal launch logs the list twice,
// for the provisional and then for the real controller; a launch in a test host logs it once.
const std::vector<std::string> kCompositionOrder = {
    "Accessibility permission coordinator",
    "icon appearance theme observer",
    "settings store",
    "display directory",
    "item services",
    "item customization controller",
    "companion coordination",
    "Trash monitor",
    "direct-move policy",
    "item interaction router",
    "Dock reservation environment",
    "reservation Dock monitor",
    "Dock badge access",
    "running-application monitor",
    "running-application operations",
    "window monitor",
    "launch feedback",
    "Game Mode monitor",
    "icon caches",
    "central model",
    "window tracking",
    "palette window coordinator",
    "display change watcher",
    "editor windows controller",
    "Dock preference controller",
    "Dock position monitor, display selection and pointer monitor",
    "space reservation",
    "screenshot protection",
    "minimized-windows enable coordinator",
    "updater",
};

// The steps of a start without a palette that reserves space. With such a palette "palette
// hold-back" stands between "activation policy" and "palette window coordinator", so this list
// does not fit that run.
const std::vector<std::string> kStartOrder = {
    "custom-icon clean-up",
    "system presentation monitor",
    "screenshot protection",
    "Dock settings observation",
    "Accessibility permission hook",
    "icon-document support",
    "icon-source and volume observers",
    "Shortcuts observers",
    "companion coordination",
    "activation policy",
    "palette window coordinator",
    "display change watcher",
    "appearance observers",
    "icon appearance observer",
    "file-move recovery review",
    "palette accessibility monitor",
    "minimization coordinator",
    "minimized-windows enable coordinator",
    "window tracking",
    "Dock reservation coordinator",
};

// The steps of a stop, which are not the start order reversed. The list must appear once, whether
// the quit waits for the Dock first or the final pass does everything alone.
const std::vector<std::string> kStopOrder = {
    "appearance observers",
    "companion coordination",
    "Shortcuts observers",
    "Trash monitor",
    "screenshot protection",
    "space reservation",
    "system presentation monitor",
    "minimization coordinator",
    "window tracking",
    "badge monitor",
    "icon-document support",
    "icon-size interactions",
    "palette window making",
    "palette windows",
    "item resolution",
    "palette model updates",
    "settings store",
};

// Puts the list behind itself: {a, b} becomes {a, b, a, b}, because the second controller is
// composed after the first is complete. The iterators come from the argument, not from the vector
// that grows.
std::vector<std::string> twice(const std::vector<std::string>& steps) {
    std::vector<std::string> both = steps;
    both.insert(both.end(), steps.begin(), steps.end());
    return both;
}

// Lets a test change the Dock through the program's own setting and read the result directly from
// the Dock's preferences in the simulated world, so that what the program was told is compared
// with what the Dock received.
class AppDelegateTest : public AppCoreTest {
protected:
    // The drain at the end carries the changed setting to the Dock's preferences, so a caller may
    // read the autohide value right after this. It needs a launched program.
    void hideTheDock(bool hide) {
        GlobalSettings global = controller().store().global();
        global.hideMacOSDock = hide;
        controller().store().setGlobal(global);
        executor.runUntilIdle();
    }
    // A second run, which finds a palette that reserves space in the stored settings.
    void launchWithAReservingPalette() {
        makeDelegate();
        application().finishLaunching();
        // A failed assertion leaves just this helper and not the test, so a caller checks the
        // stored palette itself before it relies on the second run.
        ASSERT_FALSE(components().dock.spaceReservation->isPreparingInitialPresentation());
        // Ends the first run by hand. GoogleTest calls TearDown once more after the test, so it
        // has to work for each run.
        TearDown();
        // The next delegate's tasks may hop onto the queues while it goes too.
        queues = makeQueues(executor);
        // Drops the lines of the first run, so the steps read later describe the second start
        // alone.
        log.clear();

        // The palette refers to its display by the record's random identifier. Both are therefore
        // stored together; alone, the palette would name a display the settings do not know.
        storeSettings({StoreDomain::displays, StoreDomain::palettes}, [](ZelmarStore& store) {
            DisplayRecord display;
            display.id = Uuid::random();
            display.displayID = "1";
            display.name = "Display";
            PaletteConfiguration palette = PaletteConfiguration::makeNew("Reserving", display.id);
            palette.reserveSpaceInMacOS = true;
            store.setDisplayRecords({display});
            store.setPalettes({palette});
        });
        launch();
    }
    // An empty result means that the key is absent, which is not the same as a stored false. A
    // Dock that has been given back may show either, depending on what it held before.
    std::optional<PlistValue> dockValue(std::string_view key) {
        const PlistDictionary dock = world->prefs().readExternal(platform::PreferenceDomains::dock);
        const PlistValue* value = dock.find(key);
        return value ? std::optional<PlistValue>(*value) : std::nullopt;
    }
};

// Looks at the program before and after launching finishes. Before, one controller is composed and
// nothing has started; after, a second one has been composed, has taken over the shared parts and
// has run the start steps once.
TEST_F(AppDelegateTest, TheProvisionalAndTheRealControllerAreComposedAndOnlyTheRealOneStartsInOrder) {
    AppDelegate& launched = makeDelegate();
    EXPECT_EQ(steps("Composing"), kCompositionOrder) << "the provisional controller, before launching finishes";
    EXPECT_TRUE(steps("Starting").empty()) << "the provisional controller is never started";
    // Kept alive by the test, so its Dock settings can still be compared after the delegate has
    // replaced it.
    const std::shared_ptr<AppController> provisional = launched.controller();
    EXPECT_EQ(launched.activePalettePresentation(), nullptr);

    application().finishLaunching();
    executor.runUntilIdle();

    EXPECT_EQ(steps("Composing"), twice(kCompositionOrder));
    EXPECT_EQ(steps("Starting"), kStartOrder);
    EXPECT_TRUE(launched.hasStartedController());
    EXPECT_NE(launched.activePalettePresentation(), nullptr);
    EXPECT_NE(launched.controller(), provisional);
    EXPECT_EQ(&controller().dockSettings(), &provisional->dockSettings()) << "taken over";
    // The composed sets are kept in the order of composing, so the first is the provisional
    // controller's even after the real one exists.
    EXPECT_EQ(components().updater, composed.at(0).updater) << "taken over";
    EXPECT_FALSE(components().updater->hasStarted()) << "a development build never starts its updater";
    EXPECT_EQ(components().running.runningApplicationMonitor, composed.at(0).running.runningApplicationMonitor)
        << "taken over";
    EXPECT_EQ(composed.at(0).paletteWindows.coordinator, nullptr) << "released with its central model, never started";
    EXPECT_EQ(composed.at(0).central.zelmarModel, nullptr);
}

// A first launch has two stages. The displays are attached as the start ends, but the record and
// the palette wait for the confirmation interval; firstLaunchIsPending tells the two apart and
// turns false once the palette is stored.
TEST_F(AppDelegateTest, AStartOnScreensThatReportNoChangeSettlesAtOnceAndShowsTheFirstLaunchPalette) {
    // The simulated Mac reports no screen change at start: only the start's own settle finds the
    // displays.
    launch();
    ZelmarStore& store = controller().store();
    const std::vector<DisplayDirectory::AttachedDisplay>& attached =
        components().store.displayDirectory->attachedDisplays();
    ASSERT_FALSE(attached.empty()) << "settled at start, without a delay";
    EXPECT_FALSE(components().paletteWindows.watcher->isSettling());
    EXPECT_FALSE(components().paletteWindows.coordinator->isWaitingForDisplayConfiguration()) << "no unsettled round";
    EXPECT_TRUE(store.firstLaunchIsPending()) << "the display has no stored record yet";

    clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
    EXPECT_FALSE(store.firstLaunchIsPending());
    ASSERT_EQ(store.palettes().size(), 1u);
    // A window is found by palette and display together, so a hit proves that the palette was put
    // on the attached display and not merely stored.
    const PaletteWindowController* window =
        components().paletteWindows.coordinator->controller({store.palettes().front().id, attached.front().id()});
    ASSERT_NE(window, nullptr) << "the first-launch palette has its window";
    EXPECT_FALSE(window->isTemporarilyOrderedOut());
    EXPECT_FALSE(components().paletteWindows.coordinator->isWaitingForDisplayConfiguration());
}

// The stored palette reserves space from the beginning of the second run, so the start has a step
// more than usual. The test looks for it in the log and then checks that nothing is held back any
// longer once the launch has been drained.
TEST_F(AppDelegateTest, APaletteThatReservesSpaceHoldsThePaletteWindowsBackUntilTheReservationSettles) {
    launchWithAReservingPalette();
    ASSERT_EQ(controller().store().palettes().size(), 1u);
    ASSERT_TRUE(controller().store().palettes().front().reserveSpaceInMacOS);
    const std::vector<std::string> started = steps("Starting");
    const auto holdBack = std::find(started.begin(), started.end(), "palette hold-back");
    ASSERT_NE(holdBack, started.end());
    // Presence alone would not do. The hold-back has to come directly before the window
    // coordinator, which would otherwise show palettes before the space for them is settled.
    EXPECT_EQ(*(holdBack - 1), "activation policy");
    EXPECT_EQ(*(holdBack + 1), "palette window coordinator");
    // The reservation began with the palettes held back and let them go once its first attempt
    // settled.
    const std::vector<std::string> dockLines = log.messages("dock");
    EXPECT_NE(std::find(dockLines.begin(), dockLines.end(), "Initial Dock reservation preparation finished"),
              dockLines.end());
    EXPECT_FALSE(components().dock.spaceReservation->isPreparingInitialPresentation());
    EXPECT_FALSE(components().paletteWindows.coordinator->isInitialPresentationDeferred());
}

// Checks the first stage without draining the executor: the stop steps have already run while the
// reply is still owed. The drain then lets the Dock be given back, the reply go out and the final
// pass run, which must find the controller already stopped.
TEST_F(AppDelegateTest, QuittingStopsOnceWaitsForTheDockAndEndsWithTheFinalPass) {
    launch();
    hideTheDock(true);
    // Shows that the Dock was really changed; without this the check that it was given back could
    // pass on a Dock that was never touched.
    ASSERT_EQ(dockValue("autohide"), PlistValue(true));

    application().terminate();
    EXPECT_TRUE(application().isWaitingForTerminationReply()) << "the Dock is given back first";
    EXPECT_TRUE(delegate->isTerminating());
    EXPECT_EQ(steps("Stopping"), kStopOrder);
    EXPECT_TRUE(components().items.itemStore->resolution().isStopped())
        << "the wait for the Dock runs no resolution beside it";
    EXPECT_FALSE(components().paletteWindows.coordinator->makesWindows()) << "nor makes windows";

    executor.runUntilIdle();
    EXPECT_TRUE(application().hasTerminated()) << "the completion let termination proceed";
    EXPECT_EQ(steps("Stopping"), kStopOrder) << "the final pass stops nothing twice";
    // Absent and false both count as given back, since the simulated Dock need not have had the
    // key before it was hidden.
    EXPECT_FALSE(dockValue("autohide").has_value() && *dockValue("autohide") == PlistValue(true));
    // The saved value goes once the Dock has its own back. If it stayed, the next run would still
    // take it for a debt and restore it again.
    EXPECT_FALSE(world->prefs().readExternal(appDomain()).contains("savedMacOSDockAutoHide"));
    EXPECT_TRUE(log.messages("dock").empty());

    // A start after the stop must add no step. The log still holds the steps of the one real
    // start, so comparing the number is enough.
    controller().start();
    EXPECT_EQ(steps("Starting").size(), kStartOrder.size()) << "a stopped controller never starts again";
}

TEST_F(AppDelegateTest, OnceTheQuitIsAskedThePaletteWindowsAreClosedAndNoneIsLaidOutWhileTheDockIsGivenBack) {
    launch();
    // The first-launch palette comes once the displays are confirmed.
    clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
    hideTheDock(true);
    // Held here: the final pass releases it.
    const std::shared_ptr<PaletteWindowCoordinator> coordinator = components().paletteWindows.coordinator;
    // The loops over the windows would pass on an empty map without checking anything.
    ASSERT_FALSE(coordinator->controllers().empty());
    for (const auto& [instance, window] : coordinator->controllers()) {
        ASSERT_TRUE(window->panel().window().isVisible());
    }
    const std::uint64_t passes = coordinator->layoutPassCount();

    // Nothing is drained between this call and the checks, so the windows must be hidden by the
    // request itself and not by a job that follows it.
    application().terminate();
    ASSERT_TRUE(application().isWaitingForTerminationReply());
    for (const auto& [instance, window] : coordinator->controllers()) {
        EXPECT_FALSE(window->panel().window().isVisible()) << "closed as the quit is asked";
        EXPECT_TRUE(window->isBeingDestroyed());
    }
    // A change that would lay the palettes out again, while the quit waits for the Dock.
    std::vector<PaletteConfiguration> palettes = controller().store().palettes();
    // Chosen so that the edge differs from the present one: left becomes right, and any other edge
    // becomes left. An equal value could leave nothing to lay out and prove nothing.
    palettes.front().edge = palettes.front().edge == PaletteEdge::left ? PaletteEdge::right : PaletteEdge::left;
    controller().store().setPalettes(palettes);
    executor.runUntilIdle();

    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(coordinator->layoutPassCount(), passes) << "nothing was laid out after the quit was asked";
    for (const auto& [instance, window] : coordinator->controllers()) {
        EXPECT_FALSE(window->panel().window().isVisible());
    }
}

// The program's preference files are stored by a writer of their own, which the test runs.
class AppDelegateQuitWritesTest : public AppDelegateTest {
protected:
    // The writer has to be in place before the base set-up runs, since the set-up would otherwise
    // go ahead without it.
    void SetUp() override {
        preferencesWriter = &writes;
        AppDelegateTest::SetUp();
    }
    // The settings file on disk.
    std::optional<PlistValue> storedFile() {
        // Reads the file itself and not the preferences in memory, so a write that still waits for
        // the writer does not show. A missing or unreadable file gives nothing.
        Expected<PlistValue, Error> file = readPlistFile(world->prefs().folder() / (appDomain() + ".plist"));
        return file ? std::optional<PlistValue>(std::move(*file)) : std::nullopt;
    }

    // The name of each palette in the settings file, by identifier; nothing for a file without
    // palettes.
    std::map<std::string, std::string> storedPaletteNames() {
        // Each level is tested before it is followed, as a key may be absent or hold another type.
        // A palette without a readable name is entered with an empty name, so that its presence
        // can still be seen.
        std::map<std::string, std::string> names;
        const std::optional<PlistValue> file = storedFile();
        const PlistDictionary* settings = file ? file->asDictionary() : nullptr;
        const PlistValue* palettes = settings ? settings->find("palettes") : nullptr;
        if (const PlistDictionary* entries = palettes ? palettes->asDictionary() : nullptr) {
            for (const auto& [id, entry] : *entries) {
                const PlistValue* name = entry.asDictionary() ? entry.asDictionary()->find("name") : nullptr;
                names[id] = name && name->asString() ? *name->asString() : std::string();
            }
        }
        return names;
    }

    // Holds the storing of preference files until a test runs it. Up to then the files on disk
    // keep their former contents, whatever the program has already set.
    ManualExecutor writes;
};

// The quit has to end while the changed settings still wait in the writer. The file is therefore
// compared twice: unchanged once the program has terminated, and changed after the writer has run.
TEST_F(AppDelegateQuitWritesTest, TheQuitWaitsNotForTheSettingsFileWhichThePreferencesWriterStoresBeside) {
    launch();
    clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
    // Stores what the launch and the first palette produced, so the file read next is settled and
    // a later difference comes from the one setting changed below.
    writes.runUntilIdle();
    const std::optional<PlistValue> before = storedFile();
    ASSERT_TRUE(before.has_value());
    GlobalSettings global = controller().store().global();
    // Inverting the present value makes sure of a real change, whatever the default is; an equal
    // value might need no write.
    global.folderContentsFilterCaseSensitive = !global.folderContentsFilterCaseSensitive;
    controller().store().setGlobal(global);

    application().terminate();
    executor.runUntilIdle();
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(storedFile(), before) << "the main thread did not store the file";
    EXPECT_FALSE(writes.isIdle()) << "the writer has it";

    writes.runUntilIdle();
    EXPECT_NE(storedFile(), before) << "stored by the writer";
}

// A rename, an addition and a deletion all fall within the store's coalescing delay, so the quit
// finds them scheduled but not written. The quit has to hand them on, and both the file and a
// second run must show all three.
TEST_F(AppDelegateQuitWritesTest, PalettesRenamedAddedAndRemovedAreInTheSettingsFileAfterTheQuitAndAfterARestart) {
    launch();
    const Uuid record = settleOnTheWorldsDisplays().id();
    const auto make = [&](std::string_view name) {
        return components().central.zelmarModel->makeNewPalette(name, record, PalettePreset::empty()).id;
    };
    const Uuid renamed = make("Before");
    const Uuid removed = make("Removed");
    // Brings the palette models in step with the two palettes just added; the lookup of the
    // renamed palette's model further down needs one.
    components().central.zelmarModel->synchronizePaletteModels(false, false);
    // Two steps lead to the file: the delay lets the store's coalesced write go out, and the
    // writer then stores it. With both done, the test starts from a file that holds the two first
    // names.
    clock.advance(controller().store().writeCoalescingDelay(), executor);
    writes.runUntilIdle();
    // A missing identifier gives an empty name through the index operator, so the comparison fails
    // with a readable message.
    ASSERT_EQ(storedPaletteNames()[renamed.uuidString()], "Before");
    ASSERT_EQ(storedPaletteNames()[removed.uuidString()], "Removed");

    // As the name field renames it, the editor adds and deletes; the quit comes before the
    // coalesced write.
    const std::shared_ptr<PaletteModel> palette = components().central.zelmarModel->paletteModel(renamed, record);
    ASSERT_TRUE(palette);
    // The model's configuration is copied, changed and set as a whole, so the other properties of
    // the palette stay as they were.
    PaletteConfiguration configuration = palette->configuration();
    configuration.name = "After";
    palette->setConfiguration(std::move(configuration));
    const Uuid added = make("Added");
    controller().store().deletePalette(removed);
    // The premise of the test. If the changes had been written already, the quit would have
    // nothing left to hand over.
    ASSERT_TRUE(controller().store().hasScheduledWrite());
    application().terminate();
    executor.runUntilIdle();
    writes.runUntilIdle();
    ASSERT_TRUE(application().hasTerminated());

    // Kept in a variable because it is read several times. The removed palette is looked up with
    // contains, as the index operator would insert the very key whose absence is tested.
    std::map<std::string, std::string> stored = storedPaletteNames();
    EXPECT_EQ(stored[renamed.uuidString()], "After");
    EXPECT_EQ(stored[added.uuidString()], "Added");
    EXPECT_FALSE(stored.contains(removed.uuidString()));

    // Ends the run and gives the next one new queues, while the simulated world and its files
    // stay. What the second launch knows of the palettes therefore comes from what was stored.
    TearDown();
    queues = makeQueues(executor);
    launch();
    const ZelmarStore& restarted = controller().store();
    ASSERT_TRUE(restarted.palette(renamed));
    EXPECT_EQ(restarted.palette(renamed)->name, "After");
    ASSERT_TRUE(restarted.palette(added));
    EXPECT_EQ(restarted.palette(added)->name, "Added");
    EXPECT_FALSE(restarted.palette(removed));
}

// No quit was asked for before this call, so nothing has been stopped and no reply is awaited. The
// stop and the return of the Dock both have to be done when the call returns, as nothing is
// drained before the checks.
TEST_F(AppDelegateTest, TheFinalPassAloneStopsEverythingAndRestoresTheDock) {
    launch();
    hideTheDock(true);

    delegate->willTerminate();

    EXPECT_EQ(steps("Stopping"), kStopOrder);
    EXPECT_NE(dockValue("autohide"), PlistValue(true));
    EXPECT_TRUE(delegate->isTerminating());
}

TEST_F(AppDelegateTest, AQuitWhoseDockRestartNeverEndsIsAnsweredWithinItsBoundAndTheFinalPassGivesTheDockBack) {
    launch();
    hideTheDock(true);
    // A restart of the Dock under the screenshot coverage is under way when the quit comes; the
    // Dock never restarts, and the attempt never reports its end: only the bound answers.
    ZelmarVekDockSettingsController& dock = controller().dockSettings();
    // Switched on so that the attempt below has a reload to apply; the Dock is seen restarting
    // once the executor has been drained.
    ASSERT_TRUE(dock.setScreenshotProtectionEnabled(true));
    // A dropped call gives no answer at all, unlike a failure, which would end the attempt. It is
    // made lasting so that a repeated call is lost as well.
    world->faults().on("ProcessControl.kill").drop().always();
    // The attempt fails once the quit has given the Dock back; its failure is the test's to take.
    const auto attemptFailure = std::make_shared<std::exception_ptr>();
    spawn(executor, takingItsFailure(dock.applyPendingReloadsUnderCoverage([] { return Expected<void, Error>(); }),
                                     attemptFailure));
    executor.runUntilIdle();
    ASSERT_TRUE(dock.isDockRestarting());
    application().terminate();
    executor.runUntilIdle();
    ASSERT_TRUE(application().isWaitingForTerminationReply());

    // One millisecond short of the bound the quit still waits, and with the last millisecond it is
    // answered. The two steps pin the limit from both sides.
    clock.advance(AppDelegate::kQuitPreparationBound - std::chrono::milliseconds(1), executor);
    EXPECT_TRUE(application().isWaitingForTerminationReply());
    EXPECT_FALSE(application().hasTerminated());
    clock.advance(std::chrono::milliseconds(1), executor);

    EXPECT_TRUE(application().hasTerminated());
    // The message holds the bound as plain text, so this line has to follow a change of
    // kQuitPreparationBound.
    EXPECT_TRUE(test_support::logContains(
        log, "Giving the Dock back did not finish within 8 seconds. Quitting without waiting for it."));
    // The time limit ends the waiting, not the duty: the Dock no longer hides and the saved value
    // is gone although the restart never finished.
    EXPECT_NE(dockValue("autohide"), PlistValue(true));
    EXPECT_FALSE(world->prefs().readExternal(appDomain()).contains("savedMacOSDockAutoHide"));
}

// The Dock settings as the screenshot protection sees them, with a timing reload always owed.
class OwedTimingReload final : public DockReservationSettings {
public:
    // Shares the inner settings and passes each call on to them, except the question for the
    // pending timing reload. The reservation and the return of the Dock therefore still act on the
    // simulated Dock.
    explicit OwedTimingReload(std::shared_ptr<DockReservationSettings> inner) : inner_(std::move(inner)) {}

    // Answers with an identifier whatever the inner settings hold, so paying the reload off has no
    // effect on what the screenshot protection sees.
    std::optional<Uuid> pendingAutoHideTimingReloadID() const override { return id_; }
    Expected<void, Error> setScreenshotProtectionEnabled(bool enabled) override {
        return inner_->setScreenshotProtectionEnabled(enabled);
    }
    std::optional<DockReservation> reservation() const override { return inner_->reservation(); }
    bool reservationIsConcealed() const override { return inner_->reservationIsConcealed(); }
    bool screenshotRestartIsConcealed() const override { return inner_->screenshotRestartIsConcealed(); }
    std::optional<Error> reservationFailure() const override { return inner_->reservationFailure(); }
    std::optional<std::string> pendingReservationOrientation() const override {
        return inner_->pendingReservationOrientation();
    }
    bool isTerminating() const override { return inner_->isTerminating(); }
    Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force) override {
        return inner_->setReservation(std::move(reservation), force);
    }
    Expected<void, Error> setReservationConcealed(bool concealed, bool lift) override {
        return inner_->setReservationConcealed(concealed, lift);
    }
    Expected<bool, Error> confirmPendingReservationOrientation() override {
        return inner_->confirmPendingReservationOrientation();
    }
    std::optional<double> currentTileSize() override { return inner_->currentTileSize(); }
    bool screenshotCaptureIsActive() const override { return inner_->screenshotCaptureIsActive(); }
    bool isPreparingScreenshotDock() const override { return inner_->isPreparingScreenshotDock(); }
    void setPreparingScreenshotDock(bool preparing) override { inner_->setPreparingScreenshotDock(preparing); }
    bool isMinimizationTransitioning() const override { return inner_->isMinimizationTransitioning(); }
    bool hasPendingReloads() const override { return inner_->hasPendingReloads(); }
    bool isDockRestarting() const override { return inner_->isDockRestarting(); }
    Expected<void, Error> setScreenshotRestartConcealed(bool concealed) override {
        return inner_->setScreenshotRestartConcealed(concealed);
    }
    Task<void> applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) override {
        return inner_->applyPendingReloadsUnderCoverage(std::move(verify));
    }
    void resumeDeferredWork() override { inner_->resumeDeferredWork(); }
    Signal<>& changed() override { return inner_->changed(); }

private:
    std::shared_ptr<DockReservationSettings> inner_;
    // One identifier for the life of the object. Repeated looks see the same reload still owed and
    // not a new one each time.
    Uuid id_ = Uuid::random();
};

// Two limits apply to this quit: 6 seconds for the screenshot protection, and 8 seconds for the
// quit as a whole. The protection's limit runs out first and the Dock is then given back in the
// time that remains, so the message of the longer one must be missing.
TEST_F(AppDelegateTest, AScreenshotTransitionThatNeverEndsHoldsTheQuitOnlyForItsOwnBound) {
    launch();
    hideTheDock(true);
    // Switching protection off owes a Dock timing reload, whose preparation never ends.
    ZelmarVekScreenshotCoordinator::Access access;
    // Sleeps for an hour on the test's clock, far beyond both limits, so the preparation is
    // unfinished for as long as the test runs.
    access.prepareTiming = [this] { return sleepUntil(clock, clock.continuousNow() + std::chrono::hours(1)); };
    // The remaining callbacks do nothing, which leaves the preparation as the one thing that can
    // hold the transition up.
    access.start = access.update = [](ZelmarVekScreenshotCoordinator::Applications) {};
    access.stop = [] {};
    // The coordinator of the launch is stopped before it is replaced, so that two of them do not
    // act on the same Dock settings.
    components().dock.screenshotProtection->stop();
    components().dock.screenshotProtection = ZelmarVekScreenshotCoordinator::create(
        std::make_shared<OwedTimingReload>(components().dock.dockSettings), [] { return false; }, {}, access, executor);
    components().dock.screenshotProtection->start();
    application().terminate();
    executor.runUntilIdle();
    ASSERT_TRUE(application().isWaitingForTerminationReply());

    // Before the limit the quit waits without a message; the last millisecond brings the message
    // and the end of the wait together.
    clock.advance(AppController::kReleaseBound - std::chrono::milliseconds(1), executor);
    EXPECT_TRUE(application().isWaitingForTerminationReply());
    EXPECT_FALSE(test_support::logContains(log, "Screenshot protection did not finish"));
    clock.advance(std::chrono::milliseconds(1), executor);

    EXPECT_TRUE(test_support::logContains(
        log, "Screenshot protection did not finish within 6 seconds. Quitting without waiting for it."));
    EXPECT_TRUE(application().hasTerminated()) << "the Dock's settings were given back and the quit answered";
    EXPECT_NE(dockValue("autohide"), PlistValue(true));
    EXPECT_FALSE(test_support::logContains(log, "Giving the Dock back did not finish"));
}

// The clock moves a whole bound past a quit that has already ended. A timer left running would
// come due in that time and log its message.
TEST_F(AppDelegateTest, AQuitAnsweredInTimeLeavesNoBoundBehind) {
    launch();
    hideTheDock(true);
    application().terminate();
    executor.runUntilIdle();
    ASSERT_TRUE(application().hasTerminated());
    clock.advance(AppDelegate::kQuitPreparationBound, executor);
    EXPECT_FALSE(test_support::logContains(log, "Giving the Dock back did not finish"));
}

// Sees the Dock's domain change, and what the application's settings file holds on disk then.
class DiskAtDockChange final : public platform::Preferences {
public:
    // The world is held by reference and must outlive this object, while the wrapped preferences
    // are shared.
    DiskAtDockChange(std::shared_ptr<platform::Preferences> inner, platform::sim::World& world, std::string appDomain)
        : inner_(std::move(inner)), world_(world), appDomain_(std::move(appDomain)) {}

    std::shared_ptr<platform::PreferenceDomain> domain(std::string_view name) override {
        std::shared_ptr<platform::PreferenceDomain> domain = inner_->domain(name);
        // Only the Dock's domain is wrapped; others are handed out as they are. Each request makes
        // a new spy, but all of them report to the same object, so the changes form one list.
        return name == platform::PreferenceDomains::dock ? std::make_shared<Spy>(std::move(domain), *this) : domain;
    }
    std::shared_ptr<platform::PreferenceDomain> suite(std::string_view name) override { return inner_->suite(name); }

    // The settings file at each change of the Dock's domain.
    std::vector<PlistDictionary> diskAtChanges;

private:
    // Passes everything on and adds a look at the disk before a value is set. It refers to its
    // owner, so it must not be used after the owner has gone; the host's preferences keep the
    // owner alive during the test.
    class Spy final : public platform::PreferenceDomain {
    public:
        Spy(std::shared_ptr<platform::PreferenceDomain> inner, DiskAtDockChange& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        const std::string& name() const override { return inner_->name(); }
        std::optional<PlistValue> copyValue(std::string_view key) const override { return inner_->copyValue(key); }
        Expected<PlistDictionary, Error> copyAll() const override { return inner_->copyAll(); }
        void setValue(std::string_view key, std::optional<PlistValue> value) override {
            // The file is read before the value is passed on and so shows what a crash at this
            // very moment would leave behind. Read afterwards, it could not prove that the saving
            // came first.
            owner_.diskAtChanges.push_back(owner_.world_.prefs().readExternal(owner_.appDomain_));
            inner_->setValue(key, std::move(value));
        }
        Expected<void, Error> synchronize() override { return inner_->synchronize(); }
        std::optional<Error> readError() const override { return inner_->readError(); }
        Connection observe(std::vector<std::string> keys, platform::PreferenceObserveOptions options,
                           Executor& executor, ChangeCallback callback) override {
            return inner_->observe(std::move(keys), options, executor, std::move(callback));
        }

    private:
        std::shared_ptr<platform::PreferenceDomain> inner_;
        DiskAtDockChange& owner_;
    };

    std::shared_ptr<platform::Preferences> inner_;
    platform::sim::World& world_;
    std::string appDomain_;
};

// Two runs in one world. The first hides the Dock and ends without a quit; the second quits
// properly and has to restore a value it could no longer read from the Dock itself.
TEST_F(AppDelegateTest, TheDockValuesAreOnDiskBeforeTheFirstDockChangeSoACrashLosesNothing) {
    // The key exists and holds false, so the saved record must have wasPresent true and value
    // false, and giving the Dock back has to write false and not merely stop it from hiding.
    world->prefs().setExternal(platform::PreferenceDomains::dock, "autohide", PlistValue(false));
    auto spy = std::make_shared<DiskAtDockChange>(host.preferences, *world, appDomain());
    // Put in place before the launch, so that the program's changes to the Dock pass through the
    // spy from the first one on.
    host.preferences = spy;
    launch();

    hideTheDock(true);
    ASSERT_FALSE(spy->diskAtChanges.empty());
    // The first change is the one that counts. A later snapshot would hold the saved value even if
    // it had been written too late.
    const PlistDictionary& disk = spy->diskAtChanges.front();
    ASSERT_TRUE(disk.contains("savedMacOSDockAutoHide")) << "saved before the Dock changed";
    const PlistDictionary* saved = disk.find("savedMacOSDockAutoHide")->asDictionary();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved->find("wasPresent"), PlistValue(true));
    EXPECT_EQ(*saved->find("value"), PlistValue(false));
    ASSERT_EQ(dockValue("autohide"), PlistValue(true));

    // The program ends without quitting. The next run still knows the Dock's own value and gives
    // it back when it quits.
    application().setDelegate(nullptr);
    // The application's pointer was cleared just before, as it would dangle once the delegate is
    // destroyed. Neither a stop nor a final pass is asked for, and the drain runs what the first
    // run left queued.
    delegate.reset();
    executor.runUntilIdle();
    // The Dock now holds true. If the second run took that for the Dock's own value, the quit
    // would write true back; the saved record tells it that the value was false.
    launch();
    application().terminate();
    executor.runUntilIdle();
    ASSERT_TRUE(application().hasTerminated());
    EXPECT_EQ(dockValue("autohide"), PlistValue(false));
    EXPECT_FALSE(world->prefs().readExternal(appDomain()).contains("savedMacOSDockAutoHide"));
}

// The variable has to be set before the launch reads it. With no real controller there is nothing
// to stop or give back, so the quit ends within terminate() and no drain is needed.
TEST_F(AppDelegateTest, InATestHostFinishingTheLaunchOnlyMarksItAndQuittingIsImmediate) {
    world->setEnvironment(std::string(platform::kTestHostEnvironmentVariable), "1");
    AppDelegate& launched = launch();

    EXPECT_EQ(steps("Composing"), kCompositionOrder) << "only the provisional controller";
    EXPECT_FALSE(launched.hasStartedController());

    application().terminate();
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_TRUE(steps("Stopping").empty()) << "the final pass is skipped";
}

// A quit that a sheet blocks brings that very sheet forward, found by its number among windows many
// of which have neither a name nor a title, and shows no window that was hidden.
TEST_F(AppDelegateTest, QuittingWithASheetOpenBringsThatSheetForwardAndShowsNothingElse) {
    test_support::qtApplication();
    world->setEnvironment(std::string(platform::kTestHostEnvironmentVariable), "1");
    const platform::BundleInfo bundle = host.systemInfo->mainBundle();
    SceneWindows windows(ProductIdentity::from(bundle), bundle);
    // Built by hand because the delegate has to receive the scenes of the SceneWindows object
    // above, which work on the Qt windows made below.
    delegate = std::make_unique<AppDelegate>(host, executor, clock, queues, AppDelegate::ImportWindowOpener{}, nullptr,
                                             windows.scenes(), composed.composer());
    application().setDelegate(delegate.get());
    application().finishLaunching();
    executor.runUntilIdle();

    // These widgets live on the stack. The sheet is declared after its parent and so destroyed
    // before it, which keeps the parent from deleting it a second time.
    QWidget document;
    document.setWindowTitle("Document");
    document.show();
    QWidget palette(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    palette.setWindowTitle("Palette");
    palette.show();
    QWidget hiddenPanel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    QDialog sheet(&document);
    sheet.setWindowTitle("Unsaved Changes");
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    // Delivers the events that showing the windows has queued, so the baseline below is taken from
    // a settled state.
    QCoreApplication::processEvents();
    // Collects the visible top-level widgets by address. Comparing two such sets finds a window
    // that was shown as well as one that was hidden.
    const auto shown = [] {
        std::set<const QWidget*> visible;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                visible.insert(widget);
            }
        }
        return visible;
    };
    const std::set<const QWidget*> before = shown();

    delegate->handleQuitCommand(std::nullopt);
    QCoreApplication::processEvents();

    EXPECT_TRUE(application().hasTerminated());
    EXPECT_EQ(shown(), before) << "a hidden window was shown";
    EXPECT_FALSE(hiddenPanel.isVisible());
    // Being visible is not enough: the sheet was visible before, so its move to the front shows in
    // the active window alone.
    EXPECT_EQ(QApplication::activeWindow(), &sheet);
    // The delegate uses the scenes, which belong to a local object of this test. It must be
    // destroyed here, since the fixture's tear-down runs after that object has gone.
    application().setDelegate(nullptr);
    delegate.reset();
}

// Four addresses arrive before launching finishes. The two template files are queued although
// their extensions differ in letter case; the web address is refused despite a matching extension,
// and the text file because of its extension.
TEST_F(AppDelegateTest, TemplateDocumentsWaitForTheRealControllerAndOpenInArrivalOrder) {
    std::vector<std::string> opened;
    delegate = std::make_unique<AppDelegate>(
        host, executor, clock, queues,
        [&opened](const Url& document, const std::shared_ptr<PaletteTemplateTransfer>&,
                  std::function<void()>) -> std::shared_ptr<editor::PaletteTemplateImportWindowController> {
            // Notes the path and opens no window. The paths collected show both which documents
            // were opened and in which order.
            opened.push_back(document.path());
            return nullptr;
        },
        nullptr, AppDelegate::Scenes{}, composed.composer());
    application().setDelegate(delegate.get());
    application().open({Url::fileURL("/Users/a/One.zelmarvekpalettes"), Url::fileURL("/Users/a/Two.ZELMARVEKPALETTES"),
                        *Url::parse("https://example.com/Three.zelmarvekpalettes"),
                        Url::fileURL("/Users/a/Notes.txt")});
    EXPECT_TRUE(opened.empty()) << "queued until the real controller exists";
    EXPECT_EQ(delegate->pendingPaletteTemplateURLs().size(), 2u);
    std::vector<std::string> refused = log.messages("app");
    // Works on a copy and keeps the refusals, so other lines the application logged up to now do
    // not matter.
    std::erase_if(refused, [](const std::string& line) { return line.find("unsupported") == std::string::npos; });
    // The refusals follow the order of arrival, the web address third and the text file fourth,
    // and name just the scheme.
    EXPECT_EQ(refused, (std::vector<std::string>{"Zelmar Vek received an unsupported URL with scheme https",
                                                 "Zelmar Vek received an unsupported URL with scheme file"}));

    // Nothing is drained after this call, so the queued documents have to be opened while
    // launching finishes, as soon as the real controller exists.
    application().finishLaunching();
    EXPECT_EQ(opened, (std::vector<std::string>{"/Users/a/One.zelmarvekpalettes", "/Users/a/Two.ZELMARVEKPALETTES"}));
    EXPECT_TRUE(delegate->pendingPaletteTemplateURLs().empty());
    // Both documents count although the opener returned no window for either.
    EXPECT_EQ(delegate->openImportWindowCount(), 2u);

    application().open({Url::fileURL("/Users/a/Later.zelmarvekpalettes")});
    EXPECT_EQ(opened.size(), 3u) << "opened at once while the application runs";
}

// The value is compared as text: "true" and "01" open nothing, although a parser for truth values
// or numbers would accept them.
TEST_F(AppDelegateTest, TheEditorsOpenASecondAfterStartOnlyForExactlyOne) {
    for (const std::string value : {"1", "true", "01"}) {
        SCOPED_TRACE(value);
        world->setEnvironment("ZELMAR_SHOW_EDITORS", value);
        launch();
        // Moving 999 milliseconds and then 1 pins the delay to a full second from both sides.
        clock.advance(std::chrono::milliseconds(999));
        executor.runUntilIdle();
        EXPECT_FALSE(components().editor.editorWindows->presentation());
        clock.advance(std::chrono::milliseconds(1));
        executor.runUntilIdle();
        EXPECT_EQ(components().editor.editorWindows->presentation().has_value(), value == "1");
        // Each value needs a start of its own. After the last round nothing is launched any more,
        // so the regular tear-down has to cope with a fixture that has no running program.
        TearDown();
        queues = makeQueues(executor);
    }
}

// Hiding the Dock at start changes the screens, so their settling starts again and no display is
// attached yet when the second has passed: the editors then open once the displays have settled.
TEST_F(AppDelegateTest, TheEditorsAskedForWhileTheDisplaysSettleOpenOnceTheyHave) {
    // Stored before the launch, so that hiding the Dock is part of the start and disturbs the
    // settling of the displays while the second runs.
    storeSettings({StoreDomain::global, StoreDomain::palettes}, [](ZelmarStore& store) {
        GlobalSettings global = store.global();
        global.hideMacOSDock = true;
        store.setGlobal(global);
        store.setPalettes({PaletteConfiguration::makeNew("Bottom", Uuid::random())});
    });
    test_support::qtApplication();
    world->setEnvironment("ZELMAR_SHOW_EDITORS", "1");
    launch();
    // The number of seconds until the displays settle is not fixed, so the loop watches for the
    // editors. Ten rounds are the limit, after which the check below reports editors that did not
    // open.
    for (int second = 0; second < 10 && !components().editor.editorWindows->hasEditors(); ++second) {
        clock.advance(std::chrono::seconds(1));
        executor.runUntilIdle();
    }
    EXPECT_TRUE(components().editor.editorWindows->hasEditors());
    EXPECT_EQ(components().editor.editorWindows->presentation(), editor::PalettesEditorPresentation::allDisplays);
}

// Runs the action of the menu item itself, so the whole path from the menu to the page in the
// browser is covered and not just the function behind it.
TEST_F(AppDelegateTest, TheHelpCommandOpensTheHelpPageInAWindowOfTheBrowser) {
    AppDelegate& launched = launch();
    const std::shared_ptr<platform::MenuItem> helpMenu = launched.mainMenu().menu()->itemWithTitle("Help");
    // Each link is tested before the next is followed: the menu, its submenu, and a first entry in
    // it. The action is tested below before it is called.
    ASSERT_TRUE(helpMenu && helpMenu->submenu && !helpMenu->submenu->items().empty());
    const std::shared_ptr<platform::MenuItem>& help = helpMenu->submenu->items().front();
    ASSERT_TRUE(help->action);
    help->action();
    executor.runUntilIdle();

    const std::string address = helpPageURL("help");
    const auto browser = world->apps().process(platform::sim::kBrowserIdentifier);
    ASSERT_TRUE(browser);
    EXPECT_EQ(world->apps().frontmost()->bundleIdentifier, std::string(platform::sim::kBrowserIdentifier));
    // Kept in a variable because the iterator found in it is used to the end of the test. The
    // search takes the browser's first window in the list.
    const std::vector<platform::sim::SimWindow> windows = world->windows().list();
    const auto shown = std::find_if(windows.begin(), windows.end(), [&](const platform::sim::SimWindow& window) {
        return window.owner == browser->processIdentifier;
    });
    ASSERT_NE(shown, windows.end()) << "no window of the browser";
    EXPECT_EQ(shown->title, address) << "the browser's front window";
    // The title and the document are checked separately, as a matching title alone does not prove
    // that the page was opened in that window.
    EXPECT_EQ(world->documents().shownIn(shown->number), address);
}

} // namespace
} // namespace zelmar::app
