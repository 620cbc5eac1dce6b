/*
 * Exercises an application controller against a simulated Mac: the activation policy it asks for,
 * the handover from a provisional to a real controller, its answer to its own activation, and its
 * refreshes after theme, Shortcuts and wallpaper changes. Some tests compose controllers by hand
 * and record the policies they request; the others launch the whole program and look at its
 * components and at the calls the simulated world recorded. Work waits on a manual executor and
 * time passes as a test advances the clock, so a typical test changes the world, moves the clock,
 * drains the executor and then looks. Counters and logs are compared with a baseline taken just
 * before the step under test, because launching and setting up can raise them too.
 */
#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"
#include "support/qt/qt_application.h"

#include "platform/sim/system/world_appearance.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_desktop.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::ActivationPolicy;

// Offers controllers composed without an application delegate, next to the whole program that
// launch() starts. The record in policies is filled by makeController's controllers alone; a test
// that launches has to look at the application object or the recorded calls instead.
class AppControllerTest : public AppCoreTest {
protected:
    // With a previous controller the new one takes over from it, and the given requirements are
    // joined to those it already had. The default arguments give an independent controller with no
    // requirements of its own.
    std::shared_ptr<AppController> makeController(std::shared_ptr<AppController> previous = {},
                                                  DockIconRequirements requirements = {}) {
        AppController::Inputs inputs = transientInputs<AppController::Inputs>();
        inputs.previousController = std::move(previous);
        inputs.dockIconRequirements = std::move(requirements);
        // Records the request instead of changing an application, so a refused or repeated policy
        // cannot be seen here. The lambda holds a plain pointer to the fixture, so a controller
        // must not ask for a policy after the fixture is gone.
        inputs.updateActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); };
        // Each composed set of components goes to made, whose latest() is then the set of the
        // newest controller. Tests keep a reference to an earlier set while they make another
        // controller, so a set must stay at its address.
        inputs.compose = made.composer();
        return AppController::create(std::move(inputs));
    }

    // Requested policies, oldest first, across all controllers of one test. It is empty until the
    // first request, so back() may be read only after something has asked.
    std::vector<ActivationPolicy> policies;
    // What the controllers this test made were composed of, in order.
    test_support::KeptComponents made;
};

// The policy is an OR of the setting and the set of requirements. With the setting off and an
// empty set it is accessory; one reason is enough for regular, and a second changes nothing.
TEST_F(AppControllerTest, TheDockIconShowsWhileTheSettingOrAnyRequirementAsksForIt) {
    struct Case {
        const char* name;
        bool showDockIcon;
        DockIconRequirements requirements;
        ActivationPolicy expected;
    };
    const Case cases[] = {
        {"neither", false, {}, ActivationPolicy::accessory},
        {"the setting", true, {}, ActivationPolicy::regular},
        {"an update", false, {DockIconRequirement::updateSession}, ActivationPolicy::regular},
        {"two reasons",
         false,
         {DockIconRequirement::updateSession, DockIconRequirement::accessibilityPermission},
         ActivationPolicy::regular},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, back() could read a policy left by the case before and pass on it.
        policies.clear();
        std::shared_ptr<AppController> controller = makeController();
        // The whole settings value is read, changed in one field and written back, so the other
        // global settings keep their values.
        GlobalSettings global = controller->store().global();
        global.showDockIcon = test.showDockIcon;
        controller->store().setGlobal(global);
        for (const DockIconRequirement requirement : test.requirements) {
            controller->setDockIconRequirement(requirement, true);
        }
        // Setting a requirement already asks for a policy, but a case with an empty set makes no
        // such call. The explicit request gives each case a last entry to compare.
        controller->applyActivationPolicy();
        EXPECT_EQ(policies.back(), test.expected);
    }
}

// The requirements are a set, not a single flag. After both are set, taking updateSession away
// leaves accessibilityPermission and the policy regular; taking that away as well gives accessory,
// which also relies on the setting being off by default.
TEST_F(AppControllerTest, ClearingOneOfTwoRequirementsKeepsTheDockIcon) {
    std::shared_ptr<AppController> controller = makeController();
    controller->setDockIconRequirement(DockIconRequirement::updateSession, true);
    controller->setDockIconRequirement(DockIconRequirement::accessibilityPermission, true);
    controller->setDockIconRequirement(DockIconRequirement::updateSession, false);
    EXPECT_EQ(policies.back(), ActivationPolicy::regular);
    controller->setDockIconRequirement(DockIconRequirement::accessibilityPermission, false);
    EXPECT_EQ(policies.back(), ActivationPolicy::accessory);
}

// The expected policies, regular and then accessory, show that the setting starts off: the first
// toggle turns it on and the second turns it off again.
TEST_F(AppControllerTest, TogglingTheDockIconTwiceWritesTheSettingEachTimeAndReturnsToTheFirstValue) {
    std::shared_ptr<AppController> controller = makeController();
    const bool first = controller->store().global().showDockIcon;
    controller->setShowDockIcon(!controller->store().global().showDockIcon);
    EXPECT_TRUE(controller->store().hasScheduledWrite());
    // Ends the scheduled write of the first toggle. Otherwise the second check would pass on that
    // pending write even if the second toggle scheduled none.
    controller->store().flushPendingWrites();
    controller->setShowDockIcon(!controller->store().global().showDockIcon);
    EXPECT_TRUE(controller->store().hasScheduledWrite());
    EXPECT_EQ(controller->store().global().showDockIcon, first);
    // The whole vector is compared, so a second request for the same policy within one toggle
    // would fail here.
    EXPECT_EQ(policies, (std::vector<ActivationPolicy>{ActivationPolicy::regular, ActivationPolicy::accessory}));
}

TEST_F(AppControllerTest, ARefusedPolicyIsLoggedAndAnUnchangedOneIsNotAskedForAgain) {
    launch();
    ASSERT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
    // The launch may have asked for a policy itself, so the count is compared with this baseline
    // and not with zero.
    const std::size_t calls = world->calls().count("Application.setActivationPolicy");
    controller().applyActivationPolicy();
    EXPECT_EQ(world->calls().count("Application.setActivationPolicy"), calls) << "already accessory";

    // The fault refuses one request for regular. It is not marked as lasting, so the second call
    // below succeeds without anything being reset.
    world->faults().on("Application.setActivationPolicy", "regular");
    controller().setShowDockIcon(true);
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
    std::vector<std::string> lines = log.messages("app");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Changing the application activation policy to regular failed"),
              lines.end());
    // The same value is passed again. The call must still lead to a request, because what counts
    // is the policy the application really has, which is accessory after the refusal.
    controller().setShowDockIcon(true);
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular) << "the next change tries again";
}

// The program's own process is a running application like any other: while it shows a Dock icon,
// a palette that includes running applications shows its tile, which goes with the Dock icon; the
// tile's activation and its Quit reach the program's application object.
TEST_F(AppControllerTest, APaletteOfRunningApplicationsShowsTheProgramsOwnTileWhileItHasADockIcon) {
    // The first launch opens the palette's editor.
    test_support::qtApplication();
    launch();
    // The palette is stored for this display and its model is looked up by palette and display
    // together, so the same identifier has to be used in both places.
    const Uuid record = settleOnTheWorldsDisplays().id();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Running", record);
    palette.includesRunningApplications = true;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    // The program's process in the simulated world. Its identifier tells the program's own tile
    // from the tiles of other applications.
    const platform::Pid own = host.runningApplications->currentApplication()->processIdentifier;
    // Searches afresh on each call, as the displayed items change with the running applications
    // and the policy. It gives nothing while the model does not exist, so it can be polled from
    // the start.
    const auto ownTile = [&]() -> std::optional<PalettePresentationItem> {
        const std::shared_ptr<PaletteModel> model = components().central.zelmarModel->paletteModel(palette.id, record);
        if (!model) {
            return std::nullopt;
        }
        for (const PalettePresentationItem& cell : model->displayedPresentationItems()) {
            const RunningApplicationIdentity* identity = cell.id.runningApplicationIdentity();
            // The kind of the cell and the pointer are tested before the process identifier is
            // read, so cells without a running-application identity are passed over.
            if (cell.isRunningApplication() && identity && identity->processIdentifier == own) {
                return cell;
            }
        }
        return std::nullopt;
    };
    // Counts the tiles of running applications, the program's own included. A count above zero
    // shows that the palette lists applications at all, so that a missing tile of the program
    // means more than an empty palette.
    const auto runningCells = [&] {
        const std::shared_ptr<PaletteModel> model = components().central.zelmarModel->paletteModel(palette.id, record);
        return model ? std::count_if(model->displayedPresentationItems().begin(),
                                     model->displayedPresentationItems().end(),
                                     [](const PalettePresentationItem& cell) { return cell.isRunningApplication(); })
                     : 0;
    };
    // The running applications and the tile's icon come from real queues: each step waits for the
    // state it checks, not for time alone.
    test_support::runFor(executor, clock, std::chrono::seconds(1));
    // The assertion after each wait repeats the awaited condition, so a wait that ends without it
    // is reported with a message.
    test_support::runUntil(executor, [&] { return runningCells() > 0; });
    ASSERT_GT(runningCells(), 0) << "the palette shows no running application";
    EXPECT_FALSE(ownTile()) << "a tile of the program while it has no Dock icon";

    controller().setShowDockIcon(true);
    test_support::runFor(executor, clock, std::chrono::seconds(1));
    test_support::runUntil(executor, [&] { return ownTile().has_value(); });
    ASSERT_TRUE(ownTile()) << "no tile of the program with its Dock icon shown";
    EXPECT_EQ(ownTile()->displayTitle(), world->mainBundle().displayName);

    controller().setShowDockIcon(false);
    test_support::runFor(executor, clock, std::chrono::seconds(1));
    test_support::runUntil(executor, [&] { return !ownTile(); });
    EXPECT_FALSE(ownTile()) << "the tile stays after the Dock icon went";
    // The other applications keep their tiles; the program's tile did not go because the whole
    // list was emptied.
    EXPECT_GT(runningCells(), 0);

    controller().setShowDockIcon(true);
    test_support::runFor(executor, clock, std::chrono::seconds(1));
    test_support::runUntil(executor, [&] { return ownTile().has_value(); });
    ASSERT_TRUE(ownTile());
    // Entries before this index belong to the earlier steps. The loop at the end looks for errors
    // among those written by the click and the Quit.
    const std::size_t failures = log.entries().size();
    // Makes the program inactive first; if it were active already, the check after the click would
    // prove nothing.
    application().resignActive();
    EXPECT_TRUE(components().central.zelmarModel->handleRunningApplicationClick(*ownTile(), {palette.id, record}, 0));
    executor.runUntilIdle();
    EXPECT_TRUE(application().isActive()) << "a click on the tile does not bring the program forward";
    // The action takes the running application held in the tile, not the tile. Both std::get and
    // value() throw if the content is of another kind or absent, which also ends the test as
    // failed.
    components().central.zelmarModel->runningApplicationActions().terminateRunningApplication(
        RunningApplicationTerminationAction::quit,
        std::get<PalettePresentationItem::RunningApplication>(ownTile()->content.value()).application.value());
    executor.runUntilIdle();
    EXPECT_EQ(world->calls().count("Application.terminate"), 1u) << "the tile's Quit does not reach the program";
    for (std::size_t index = failures; index < log.entries().size(); ++index) {
        EXPECT_NE(log.entries()[index].level, LogLevel::error) << log.entries()[index].message;
    }
}

// Follows what a real controller inherits when it is given the provisional one: the same Dock
// settings controller, the same updater, and the union of the requirements. Here
// accessibilityPermission comes from the provisional controller and updateSession from the
// argument, and both are present afterwards.
TEST_F(AppControllerTest, TheRealControllerTakesOverTheDockControllerTheUpdaterAndTheRequirements) {
    std::shared_ptr<AppController> provisional = makeController();
    AppComponents& provisionalComponents = made.latest();
    provisional->setDockIconRequirement(DockIconRequirement::accessibilityPermission, true);
    std::shared_ptr<AppController> real = makeController(provisional, {DockIconRequirement::updateSession});
    AppComponents& realComponents = made.latest();
    // Addresses are compared because the object itself must be handed over. A second Dock settings
    // controller with equal values would not do.
    EXPECT_EQ(&real->dockSettings(), &provisional->dockSettings());
    EXPECT_EQ(realComponents.updater, provisionalComponents.updater);
    EXPECT_EQ(real->dockIconRequirements(),
              (DockIconRequirements{DockIconRequirement::accessibilityPermission, DockIconRequirement::updateSession}));

    // The counterpart without a previous controller gets Dock settings of its own, so the equal
    // address above comes from the handover and not from one object shared by all controllers.
    std::shared_ptr<AppController> fresh = makeController();
    EXPECT_NE(&fresh->dockSettings(), &provisional->dockSettings());
    EXPECT_FALSE(made.latest().updater->isEnabled()) << "the development identifier";
}

// Follows one monitor through the handover: the real controller receives the same object, the
// provisional one loses its central model, and letting the provisional one go does not end the
// monitoring.
TEST_F(AppControllerTest, TheRealControllerKeepsTheOneRunningApplicationMonitorRunningWhenTheProvisionalGoes) {
    std::shared_ptr<AppController> provisional = makeController();
    AppComponents& provisionalComponents = made.latest();
    // A reference of the test's own, so the monitor can be compared and asked after the
    // provisional controller has been released.
    const std::shared_ptr<RunningApplicationMonitor> monitor = provisionalComponents.running.runningApplicationMonitor;
    std::shared_ptr<AppController> real = makeController(provisional);
    AppComponents& realComponents = made.latest();
    EXPECT_EQ(realComponents.running.runningApplicationMonitor, monitor);
    EXPECT_EQ(realComponents.items.customAppIdentifiers, provisionalComponents.items.customAppIdentifiers)
        << "the monitor and the item resolver share one cache";
    EXPECT_EQ(provisionalComponents.central.zelmarModel, nullptr) << "it can no longer drive the monitor";
    {
        // The inner scope lets go of this unrelated controller before the monitoring starts. Its
        // different monitor shows that sharing depends on passing a previous controller.
        const std::shared_ptr<AppController> another = makeController();
        EXPECT_NE(made.latest().running.runningApplicationMonitor, monitor);
    }

    // Neither controller is started in this test, so the monitoring is started by hand; otherwise
    // there would be no running state for the release to disturb.
    monitor->startMonitoring();
    provisional.reset();
    EXPECT_TRUE(monitor->isMonitoring()) << "releasing the provisional controller leaves it running";
}

// The checks run in order: the companion runs, at least two windows are open, and the companion's
// behaviour is classic. The cases stop at different checks or pass them all, and the log tells
// where. An open palette editor counts as a window, so one window and one editor make two.
TEST_F(AppControllerTest, OwnActivationArrangesWindowsOnlyForTheCompanionInClassicModeWithTwoWindows) {
    struct Case {
        const char* name;
        bool companionRuns;
        // Windows the simulated application reports. A palette editor is opened separately and is
        // not listed here.
        std::vector<platform::ApplicationWindow> windows;
        // The companion's stored value: 1 is classic, 2 is a known mode other than classic, and 3
        // cannot be converted. Without a stored value the log reports 0, which cannot be converted
        // either.
        std::optional<std::int64_t> behavior;
        // The exact coordination lines in order, so a line too many fails the case as well as one
        // too few.
        std::vector<std::string> logged;
        bool arranges;
        // A palette editor is open beside the windows.
        bool editorOpen = false;
    };
    const std::vector<platform::ApplicationWindow> settingsAndAbout = {{"com_settings_Settings", "Settings", true},
                                                                       {"about-window", "About", true}};
    // The case with the editor has to stay last. The loop does not close the editor, which would
    // count as a further window in a case placed after it.
    const std::vector<Case> cases = {
        {"not running",
         false,
         settingsAndAbout,
         1,
         {"Ignoring my own activation because Paravel is not running"},
         false},
        {"one window", true, {settingsAndAbout.front()}, 1, {"Currently showing at least 1 window(s)"}, false},
        {"classic",
         true,
         settingsAndAbout,
         1,
         {"Currently showing at least 2 window(s)",
          "Bringing all windows to the front because Paravel is running and is in classic mode"},
         true},
        {"not classic",
         true,
         settingsAndAbout,
         2,
         {"Currently showing at least 2 window(s)",
          "Ignoring my own activation because Paravel is not set to classic mode"},
         false},
        {"unknown",
         true,
         settingsAndAbout,
         3,
         {"Currently showing at least 2 window(s)", "Could not convert Paravel behavior value 3"},
         false},
        {"missing",
         true,
         settingsAndAbout,
         std::nullopt,
         {"Currently showing at least 2 window(s)", "Could not convert Paravel behavior value 0"},
         false},
        {"one window and an editor",
         true,
         {settingsAndAbout.front()},
         1,
         {"Currently showing at least 2 window(s)",
          "Bringing all windows to the front because Paravel is running and is in classic mode"},
         true,
         true},
    };
    ASSERT_TRUE(world->apps().install("Paravel.app", "/Applications/Paravel.app").has_value());
    launch();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.companionRuns) {
            // The companion is not quit between the cases that need it, so launching it while it
            // already runs must succeed too.
            ASSERT_TRUE(world->apps().launch(ParavelCoordination::kParavelBundleIdentifier).has_value());
        } else if (const auto companion = world->apps().process(ParavelCoordination::kParavelBundleIdentifier)) {
            world->apps().quit(companion->processIdentifier);
        }
        executor.runUntilIdle();
        // The coordination hears of the launch or the quit through the executor, so its state is
        // read after a drain.
        ASSERT_EQ(components().items.paravelCoordination->isParavelRunning(), test.companionRuns);
        // Opening an editor activates the application, which is an activation of its own.
        if (test.editorOpen) {
            test_support::qtApplication();
            settleOnTheWorldsDisplays();
            controller().showPalettesEditors();
            executor.runUntilIdle();
            ASSERT_EQ(components().editor.editorWindows->editorCount(), 1U);
        }
        // Cleared after the set-up: launching the companion or opening the editor can log in the
        // same category, and the lines are compared exactly.
        log.clear();
        application().setWindows(test.windows);
        // An empty optional leaves the key absent, which is how the "missing" case differs from
        // one with a stored number.
        world->prefs().setExternal(ParavelCoordination::kSuiteName, "paravelBehavior",
                                   test.behavior ? std::optional<PlistValue>(*test.behavior) : std::nullopt);
        executor.runUntilIdle();
        // The activation that comes with opening an editor could arrange windows too. The
        // difference from this count covers just the call that follows.
        const std::size_t arranged = world->calls().count("Application.arrangeInFront");
        controller().handleOwnActivation();
        EXPECT_EQ(log.messages("coordination"), test.logged);
        EXPECT_EQ(world->calls().count("Application.arrangeInFront") - arranged, test.arranges ? 1u : 0u);
    }
}

// The recorded order proves both edges: the icon appears before the modal alert runs and goes
// after the alert has returned.
TEST_F(AppControllerTest, TheAccessibilityWarningShowsTheDockIconOnlyWhileItIsUp) {
    launch();
    // Drops the calls of the launch, which may hold a policy change, so the sequence below starts
    // with the warning's own.
    world->calls().clear();
    controller().showAccessibilityWarning();

    // Keeps two kinds of call and joins each name with its first argument, the policy or the
    // alert's title. Other calls made meanwhile do not disturb the comparison.
    std::vector<std::string> sequence;
    for (const platform::sim::Call& call : world->calls().all()) {
        if (call.name() == "Application.setActivationPolicy" || call.name() == "Alerts.runModal") {
            sequence.push_back(call.name() + " " + call.arguments.front());
        }
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"Application.setActivationPolicy regular",
                                                  "Alerts.runModal Accessibility Access Is Not Enabled",
                                                  "Application.setActivationPolicy accessory"}));
    // Checked besides the policy, because a requirement left behind would count again at the next
    // request for a policy.
    EXPECT_TRUE(controller().dockIconRequirements().empty());
}

// Three posts arrive before the executor is drained and must be folded into one refresh: the icon
// generation and the layout passes each rise by 1, not by 3.
TEST_F(AppControllerTest, ThemeChangesBeforeTheRefreshRunsLeadToOneRefresh) {
    launch();
    ItemIconCache& icons = *components().icons.iconCache;
    // Both counters may have been raised by the launch, so only their differences from here on
    // mean something.
    const std::uint64_t invalidations = icons.appearanceGeneration();
    const std::uint64_t refreshes = components().paletteWindows.coordinator->layoutPassCount();
    for (int post = 0; post < 3; ++post) {
        host.distributedNotifications->post("AppleInterfaceThemeChangedNotification");
    }
    executor.runUntilIdle();
    EXPECT_EQ(icons.appearanceGeneration() - invalidations, 1u);
    EXPECT_EQ(components().paletteWindows.coordinator->layoutPassCount() - refreshes, 1U);

    // After the stop one more post must change nothing. The difference is still taken from the
    // first baseline, so it stays at 1 instead of becoming 2.
    controller().stop();
    host.distributedNotifications->post("AppleInterfaceThemeChangedNotification");
    executor.runUntilIdle();
    EXPECT_EQ(icons.appearanceGeneration() - invalidations, 1u) << "stopped observers hear nothing";
}

// Two applications leave the front, one with the Shortcuts identifier in unusual letter case and
// one that is not Shortcuts. A single further listing shows that the first matched and the second
// did not.
TEST_F(AppControllerTest, OnlyTheShortcutsApplicationLeavingTheFrontRefreshesShortcutsInAnyLetterCase) {
    // Only settings that hold a shortcut make the model list the library.
    storeSettings({StoreDomain::palettes}, [](ZelmarStore& store) {
        // The palette names a random display, so it need not be shown anywhere: the stored
        // shortcut item alone makes the start list the library.
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Shortcuts", Uuid::random());
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::shortcut);
        item.shortcut = ShortcutReference{"S1", "Morning"};
        palette.items.push_back(item);
        store.setPalettes({palette});
    });
    launch();
    // A listing runs on the scripting queue and ends on the main executor.
    const auto refreshEnds = [this] {
        // The first drain lets a requested refresh begin, so that the loop does not read the flag
        // before it has been set.
        executor.runUntilIdle();
        while (components().central.zelmarModel->shortcuts().isRefreshingShortcuts()) {
            executor.runUntilIdle();
            // Gives the scripting queue's thread a chance to run; its result reaches the model
            // when the executor is drained in the next round.
            std::this_thread::yield();
        }
    };
    refreshEnds();
    // Each listing of the library is one "elements" event to Shortcuts Events.
    const auto listings = [this] {
        std::size_t count = 0;
        for (const platform::sim::Call& call : world->calls().named("Shortcuts.event")) {
            // The arguments are tested for emptiness before the first is read. Other events sent
            // to the library are not listings and add 0.
            count += !call.arguments.empty() && call.arguments.front() == "elements" ? 1 : 0;
        }
        return count;
    };
    const std::size_t before = listings();
    ASSERT_GE(before, 1U) << "the start lists the library";
    for (const char* identifier : {"COM.apple.Shortcuts", "com.apple.finder"}) {
        // An object made by hand, not a process of the simulated world. Emitting the message
        // directly is enough, as the observer needs no more than the application it carries.
        auto application = std::make_shared<platform::RunningApplication>();
        application->processIdentifier = 700;
        application->bundleIdentifier = identifier;
        host.runningApplications->applicationMessages().didDeactivate.emit(application);
    }
    refreshEnds();
    EXPECT_EQ(listings() - before, 1U);
}

// The minute counts from the first look at the wallpaper. The first tick finds nothing new and
// stays silent; the appearance then changes, and the second tick, a full minute after the first,
// brings one layout pass and one signal.
TEST_F(AppControllerTest, TheWallpaperPollRefreshesTheLayoutOnlyWhenACaptureSourceChanged) {
    launch();
    // The poll starts with the first capture, which this look starts unless one is under way.
    components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50));
    // The first-launch palette comes first, once its display has been confirmed.
    clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
    const PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    // A value here shows that the capture begun by the first look has ended, and so that the poll
    // is running before the clock is moved to its tick.
    ASSERT_TRUE(components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50)).has_value());
    const std::uint64_t refreshes = coordinator.layoutPassCount();
    // The program gives memory back after a look that reached the main thread.
    int polls = 0;
    const Connection polled = components().wallpaperPolled.connect([&] { ++polls; });
    // The confirmation interval has already used up part of the first minute. Subtracting it puts
    // the tick at exactly 60 seconds after the first look.
    clock.advance(std::chrono::seconds(60) - DisplayChangeWatcher::kConfirmationInterval);
    executor.runUntilIdle();
    EXPECT_EQ(coordinator.layoutPassCount(), refreshes) << "nothing changed";
    EXPECT_EQ(polls, 0) << "nor did the main thread hear of it";

    // The wallpaper is drawn in the appearance's colours.
    world->appearance().setDark(true);
    executor.runUntilIdle();
    // The change of appearance may lay the palettes out by itself, so a new baseline is taken
    // after it and the pass of the poll is counted alone.
    const std::uint64_t afterAppearance = coordinator.layoutPassCount();
    // Moving 59 seconds and then 1 pins the tick to the end of the minute; an earlier tick would
    // show at the first check.
    clock.advance(std::chrono::seconds(59));
    executor.runUntilIdle();
    EXPECT_EQ(coordinator.layoutPassCount(), afterAppearance) << "not before the minute is up";
    clock.advance(std::chrono::seconds(1));
    executor.runUntilIdle();
    EXPECT_EQ(coordinator.layoutPassCount(), afterAppearance + 1);
    EXPECT_EQ(polls, 1) << "after the refresh the change asked for";
}

// The wallpaper poll's ticks run on an executor of their own, which outlives the poll.
class AppControllerWallpaperPollTest : public AppControllerTest {
protected:
    // The base set-up comes first so that the queues are ready to be changed. The change must be
    // made before launch(), which builds the poll on them.
    void SetUp() override {
        AppControllerTest::SetUp();
        queues->wallpaperPollExecutor = &ticks;
    }
    // The program goes first and the leftover ticks run afterwards, so a tick that is still queued
    // has to cope with a poll that has gone. Draining here leaves no job in the executor when it
    // is destroyed.
    void TearDown() override {
        AppControllerTest::TearDown();
        ticks.runUntilIdle();
    }

    // Holds the ticks until a test runs them, which separates what a tick does itself from what it
    // posts to the main executor.
    ManualExecutor ticks;
};

// The poll's look at its sources runs in the job of its tick, on the thread that woke for it: a
// minute in which nothing changed leaves the main thread nothing to do; a changed source reaches it.
TEST_F(AppControllerWallpaperPollTest, TheWallpaperPollLooksAtItsSourcesOnItsTicksThreadAndTellsMainOnlyOfAChange) {
    launch();
    components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50));
    clock.advance(DisplayChangeWatcher::kConfirmationInterval, executor);
    ASSERT_TRUE(components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50)).has_value());
    const PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    int polls = 0;
    const Connection polled = components().wallpaperPolled.connect([&] { ++polls; });
    // Moves the clock, drains the main executor and then runs the single waiting tick. The order
    // matters: whatever the caller finds on the main executor afterwards was posted by that tick.
    const auto aMinuteOn = [&](Duration by) {
        clock.advance(by);
        executor.runUntilIdle();
        EXPECT_EQ(ticks.pendingCount(), 1u) << "the tick's job is the poll's own";
        ticks.runUntilIdle();
    };

    aMinuteOn(std::chrono::seconds(60) - DisplayChangeWatcher::kConfirmationInterval);
    EXPECT_TRUE(executor.isIdle()) << "nothing changed: nothing posted to the main thread";
    EXPECT_EQ(polls, 0);

    // The test writes no file at this path; a different picture for the display is enough to count
    // as a changed source.
    world->desktop().setPicture(settleOnTheWorldsDisplays().snapshot.directDisplayID, root.path() / "other.png");
    executor.runUntilIdle();
    // Taken after a drain, so that layout passes caused by setting the picture are not credited to
    // the poll.
    const std::uint64_t refreshes = coordinator.layoutPassCount();
    aMinuteOn(std::chrono::seconds(60));
    EXPECT_FALSE(executor.isIdle()) << "the changed picture reaches the main thread";
    executor.runUntilIdle();
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(coordinator.layoutPassCount(), refreshes + 1);

    aMinuteOn(std::chrono::seconds(60));
    EXPECT_TRUE(executor.isIdle()) << "seen once";
    EXPECT_EQ(polls, 1);
}

// Thirty seconds of the minute have passed when the machine sleeps for ten minutes. Time asleep
// counts as well, so the tick is overdue on waking and the change is seen without another thirty
// seconds of uptime.
TEST_F(AppControllerTest, AWakeFromAMachineSleepThatOutlastedTheMinuteLetsTheWallpaperPollLookAtOnce) {
    launch();
    const PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50));
    executor.runUntilIdle();
    ASSERT_TRUE(components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50)).has_value());
    clock.advance(std::chrono::seconds(30));
    executor.runUntilIdle();
    // The wallpaper changes while the machine sleeps for ten minutes; uptime stands still meanwhile.
    world->appearance().setDark(true);
    executor.runUntilIdle();
    const std::uint64_t beforeTheWake = coordinator.layoutPassCount();
    clock.sleepMachine(std::chrono::minutes(10));
    executor.runUntilIdle();
    EXPECT_EQ(coordinator.layoutPassCount(), beforeTheWake + 1) << "the changed capture source is seen on waking";

    // The look at the wake took the dark appearance as the known state and began a new minute, so
    // the tick at its end adds no pass.
    clock.advance(std::chrono::seconds(60));
    executor.runUntilIdle();
    EXPECT_EQ(coordinator.layoutPassCount(), beforeTheWake + 1) << "a minute after the wake, nothing changed";
}

// Makes a picture of two plain halves, puts it on the desktop and measures one strip in each half,
// which shows that a rectangle of the display is mapped to the matching part of the picture.
TEST_F(AppControllerTest, TheSamplerMeasuresTheDesktopPictureBehindARectangleOfTheDisplay) {
    launch();
    const DisplaySnapshot display = settleOnTheWorldsDisplays().snapshot;
    // White on the left, black on the right, in the display's proportions.
    Bytes pixels;
    // Columns 0 to 71 are white and 72 to 143 black. Each pixel takes four bytes with full
    // opacity, so the buffer holds 144 x 90 x 4 = 51840 bytes.
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 144; ++x) {
            const std::uint8_t value = x < 72 ? 255 : 0;
            pixels.insert(pixels.end(), {value, value, value, 255});
        }
    }
    const Bytes png = *host.imageCodec->encodePNG(*ImageRepresentation::make(144, 90, Size{144, 90}, pixels));
    const std::filesystem::path path = root.path() / "halves.png";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path becomes the desktop picture.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    world->desktop().setPicture(display.directDisplayID, path);
    executor.runUntilIdle();
    // Looks at the sources at once; otherwise the new picture would wait for the next tick of the
    // poll.
    components().icons.wallpaperSampler->refreshSources();

    // The coroutine lambda captures nothing and takes its values as parameters, which are kept in
    // the coroutine's frame. Captures would belong to the temporary closure and be gone after this
    // statement, while the coroutine may still be suspended.
    const auto measure = [&](Rect behind) {
        // Shared with the coroutine, so that it writes to live memory even if it finished after
        // this call. It stays empty when no luminance could be given.
        auto result = std::make_shared<std::optional<double>>();
        spawn(executor,
              [](std::shared_ptr<WallpaperSampler> sampler, Rect behind, DisplaySnapshot display,
                 std::shared_ptr<std::optional<double>> into) -> Task<void> {
                  *into = co_await sampler->luminance(behind, std::move(display));
              }(components().icons.wallpaperSampler, behind, display, result));
        executor.runUntilIdle();
        return *result;
    };
    const Rect frame = display.frame;
    // Each strip takes 40 percent of the width. In a frame 1000 wide they cover 0 to 400 and 600
    // to 1000, so the border between the halves at 500 touches neither.
    const std::optional<double> left = measure(Rect(frame.minX(), frame.minY(), frame.width() * 0.4, frame.height()));
    const std::optional<double> right =
        measure(Rect(frame.minX() + frame.width() * 0.6, frame.minY(), frame.width() * 0.4, frame.height()));
    ASSERT_TRUE(left);
    ASSERT_TRUE(right);
    // The tolerance leaves room for rounding while scaling and converting colours, but a strip
    // that mixed in the other half would miss it by far.
    EXPECT_NEAR(*left, 1, 0.01);
    EXPECT_NEAR(*right, 0, 0.01);
}

} // namespace
} // namespace zelmar::app
