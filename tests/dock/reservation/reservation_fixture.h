/*
 * Builds a fresh set of collaborators around the coordinator for each test and drives them by
 * advancing simulated time. `SetUp` attaches a second display and calls `compose()`, which wires
 * the parts in dependency order. Tests then fill `candidates`, which the sources read through a
 * closure at the time of asking, and move work forward with `runFor`. Changes of the Dock's
 * position or of the chosen display come back as requests for another pass. A test that needs
 * different access sets `adjustAccess` and composes again; `TearDown` stops the coordinator and
 * lets its release run before dropping it.
 */
#pragma once

// The reservation coordinator on a simulated Mac with two displays side by side, composed as the
// program composes it: the live access over the simulated Dock, its move service and window list,
// the masks and the input router over the simulated window server, the Dock settings controller
// over the Dock's domain, and a manual clock.

#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/reservation/dock_display_mover.h"
#include "dock/reservation/dock_display_selection.h"
#include "dock/reservation/dock_reservation_coordinator.h"
#include "dock/reservation/dock_reservation_live_access.h"
#include "dock/reservation/reservation_sources.h"

#include "display/dock_position_monitor.h"
#include "display/dock_reservation_environment.h"
#include "display/screen_source.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_displays.h"

#include "store/defaults/defaults_backend.h"

#include "support/foundation/run_for.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/clocks/sleep.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmar {

// Turns a duration into a deadline on the given clock. On a manual clock the wait ends only when a
// test advances time far enough. The clock is held by reference and must outlive the task.
inline Task<void> sleepOn(Clock& clock, Duration duration) {
    co_await sleepUntil(clock, clock.continuousNow() + duration);
}

// The `co_return` is never reached, but its presence makes this a coroutine. The error is
// therefore delivered through the task to whoever awaits it, and is not thrown at the call itself.
inline Task<void> failWith(std::string description) {
    throw Error::cocoa(1, std::move(description));
    co_return;
}

// The palettes as a test sets them. A closure left unset answers what the coordinator did when it
// was not given one: no candidates, displays or sizing, no say on screenshot protection, and a first
// layout that is ready; a palette's mask covers the displays of its candidates.
class SourcesDouble final : public ReservationSources {
public:
    struct Answers {
        std::function<std::vector<ReservationCandidate>()> candidates;
        std::function<std::vector<DisplaySnapshot>()> snapshots;
        std::function<bool()> screenshotDemand;
        std::function<std::set<PaletteInstanceID>()> liveSizingInstanceIDs;
        std::function<std::set<PaletteInstanceID>()> editingInstanceIDs;
    };
    // Looked up on each call, so a test may set or change an answer after composing. `compose()`
    // makes a new double, so answers set earlier have to be set again.
    Answers on;

    std::vector<ReservationCandidate> candidates() override {
        return on.candidates ? on.candidates() : std::vector<ReservationCandidate>{};
    }
    // Derived from `candidates()`, so it follows whatever the test has set. Order is kept and
    // duplicates are not removed: two candidates of one palette on display 1 give {1, 1}, and a
    // palette without candidates gives an empty list.
    std::vector<platform::DisplayID> maskDisplayIDs(const Uuid& paletteID) override {
        std::vector<platform::DisplayID> displays;
        for (const ReservationCandidate& candidate : candidates()) {
            if (candidate.instanceID.paletteID == paletteID) {
                displays.push_back(candidate.displayID);
            }
        }
        return displays;
    }
    std::vector<DisplaySnapshot> snapshots() override {
        return on.snapshots ? on.snapshots() : std::vector<DisplaySnapshot>{};
    }
    // Three answers are possible: wanted, not wanted, and no say at all. An unset closure gives
    // the empty optional, which is not the same as `false`.
    std::optional<bool> screenshotDemand() override {
        return on.screenshotDemand ? std::optional<bool>(on.screenshotDemand()) : std::nullopt;
    }
    bool initialLayoutIsReady() override { return true; }
    std::set<PaletteInstanceID> liveSizingInstanceIDs() override {
        return on.liveSizingInstanceIDs ? on.liveSizingInstanceIDs() : std::set<PaletteInstanceID>{};
    }
    std::set<PaletteInstanceID> editingInstanceIDs() override {
        return on.editingInstanceIDs ? on.editingInstanceIDs() : std::set<PaletteInstanceID>{};
    }
};

class ReservationTest : public platform::sim::SimWorldTest {
public:
    static constexpr platform::DisplayID kFirst = 1;
    static constexpr platform::DisplayID kSecond = 2;

    // The base class has to build the world before a display can be attached. The executor is
    // drained before composing, so that work queued by the attachment runs before the
    // collaborators read the screens.
    void SetUp() override {
        SimWorldTest::SetUp();
        platform::sim::SimDisplay second;
        second.id = kSecond;
        second.name = "Second";
        // Starts at x = 1440 and ends at x = 3360, with its bottom at y = 0.
        second.frame = Rect(1440, 0, 1920, 1080);
        world->displays().attach(second);
        executor.runUntilIdle();
        compose();
    }

    // Stopping begins a release that needs simulated time, so the clock runs on before the
    // coordinator is dropped. A test may already have reset the pointer, hence the check.
    void TearDown() override {
        if (coordinator) {
            coordinator->stop(false);
            runFor(std::chrono::seconds(5));
        }
        coordinator.reset();
        executor.runUntilIdle();
    }

    // Can be called again within a test, and then replaces the objects made before. The order
    // matters, since later parts are built from earlier ones: the environment from `screens` and
    // `native`, the router from `processIdentity`, and the coordinator from all of these.
    void compose() {
        screens = ScreenSource::live(*host.screens);
        native = liveNativeAccess(*host.dockPrivate, *host.screens);
        environment = std::make_unique<ZelmarVekDockReservationEnvironment>(screens, native);
        // The defaults live in memory and are new for each composition, so nothing the controller
        // stores there carries over from an earlier one.
        settings = ZelmarVekDockSettingsController::create(
            std::make_shared<TransientDefaultsBackend>(),
            DockSettingsAccess::live({host.preferences->domain(platform::PreferenceDomains::dock),
                                      host.runningApplications, host.processControl, host.systemInfo, &executor,
                                      nullptr, host.application}),
            makeDockReloadScheduler(clock, executor));
        // The program applies its settings once at start; the reservation's entries apply them again.
        (void)settings->applySettings(GlobalSettings{});
        processIdentity = ZelmarVekDockProcessIdentity::create(
            ZelmarVekDockProcessIdentity::live(host.runningApplications, executor));
        router = ZelmarVekDockMaskInputRouter::create(
            ZelmarVekDockMaskInputRouter::liveAccess(host.windowServer, host.eventTaps),
            ZelmarVekDockMaskInputRouter::liveTapAccess(host.eventTaps), processIdentity);
        filters = std::make_unique<PrivateCAFilter>(*host.coreAnimationFilters);
        DockReservationLiveInputs inputs;
        inputs.mainExecutor = &executor;
        inputs.maskFacilities = {host.windowRegistry.get(), host.coreAnimationFilters.get(), filters.get()};
        inputs.dockWindowLevel = host.windowServer->dockWindowLevel();
        inputs.inputRouter = router;
        inputs.clock = &clock;
        inputs.nativeAccess = native;
        inputs.screens = screens;
        inputs.dockService = host.dockService;
        inputs.pointer = [this] { return host.pointerInput->mouseLocation(); };
        // The mover's access is built from `inputs` itself, so the fields above must be filled
        // first. `makeLiveAccess` further down then receives the same inputs with the mover
        // included.
        inputs.mover = ZelmarVekDockDisplayMover::create(
            executor, liveMoverAccess(inputs),
            std::make_shared<DockPositionMonitor>(native, *host.dockPrivate, *host.screens, executor));
        // The selection's delay is one second of simulated time, so it passes only when a test
        // runs the clock.
        selection = std::make_shared<ZelmarVekDockDisplaySelection>(
            executor, [this] { return sleepOn(clock, std::chrono::seconds(1)); });

        ZelmarVekDockReservationCoordinator::Collaborators collaborators;
        collaborators.mainExecutor = coordinatorExecutor ? coordinatorExecutor : &executor;
        collaborators.clock = &clock;
        collaborators.dock = settings;
        // A raw pointer: the fixture keeps ownership, and the environment must not be replaced
        // while a coordinator still uses it.
        collaborators.environment = environment.get();
        collaborators.monitor =
            std::make_shared<DockPositionMonitor>(native, *host.dockPrivate, *host.screens, executor);
        collaborators.displaySelection = selection;
        sources = std::make_shared<SourcesDouble>();
        // Reads the fixture's vector on each call, so a test can change `candidates` after
        // composing without rebuilding anything.
        sources->on.candidates = [this] { return candidates; };
        sources->on.snapshots = [this] { return screens.snapshots(); };
        collaborators.sources = sources;
        collaborators.access = makeLiveAccess(inputs);
        // Runs after the live access is complete, so a hook can wrap the real closures, and before
        // the collaborators are moved into the coordinator, after which a change here would no
        // longer reach it.
        if (adjustAccess) {
            adjustAccess(collaborators.access);
        }
        coordinator = ZelmarVekDockReservationCoordinator::create(std::move(collaborators));
        pointerTrackingSwitch =
            coordinator->pointerTrackingChanged().connect([this](bool on) { pointerTracking = on; });
        collaborators.monitor = nullptr;
        positionChanges = {};
        monitorForPasses = std::make_shared<DockPositionMonitor>(native, *host.dockPrivate, *host.screens, executor);
        // These connections belong to the fixture and can outlast the coordinator, which some
        // tests reset, so the callback checks the pointer before asking for a pass.
        positionPasses = monitorForPasses->changed().connect([this] {
            if (coordinator) {
                coordinator->setNeedsUpdate(true, true);
            }
        });
        // Switched on after the callback is connected, so a change reported from the start reaches
        // it.
        monitorForPasses->setMonitoring(true);
        selectionPasses = selection->changed().connect([this] {
            if (coordinator) {
                coordinator->setNeedsUpdate(true, true);
            }
        });
    }

    // A palette asking for space on `display`'s bottom edge whose background reaches `depth` up.
    ReservationCandidate palette(platform::DisplayID display, double depth, PaletteEdge edge = PaletteEdge::bottom) {
        // The display must be attached, because the lookup is dereferenced unchecked.
        const Rect frame = world->displays().find(display)->frame;
        ReservationCandidate candidate;
        // The palette's identifier is shared and the instance's is random, so two calls give two
        // instances of the same palette, and `maskDisplayIDs` reports the displays of both.
        candidate.instanceID = PaletteInstanceID{paletteID, Uuid::random()};
        candidate.name = "Work";
        candidate.reserveSpaceInMacOS = true;
        candidate.iconSize = 48;
        candidate.edge = edge;
        candidate.displayID = display;
        candidate.displayFrame = frame;
        // The depth is measured inward from the chosen edge, and the other side is 400 points
        // long. On the second display a depth of 80 gives Rect(1540, 0, 400, 80) at the bottom and
        // Rect(3280, 100, 80, 400) at the right. At the top, y is 1080 - 24 - 80 = 976, so the
        // background ends 24 points below the display's upper edge.
        switch (edge) {
        case PaletteEdge::bottom:
            candidate.backgroundFrame = Rect(frame.minX() + 100, frame.minY(), 400, depth);
            break;
        case PaletteEdge::top:
            candidate.backgroundFrame = Rect(frame.minX() + 100, frame.maxY() - 24 - depth, 400, depth);
            break;
        case PaletteEdge::left:
            candidate.backgroundFrame = Rect(frame.minX(), frame.minY() + 100, depth, 400);
            break;
        case PaletteEdge::right:
            candidate.backgroundFrame = Rect(frame.maxX() - depth, frame.minY() + 100, depth, 400);
            break;
        }
        return candidate;
    }

    void runFor(Duration duration) { test_support::runFor(executor, clock, duration); }

    // An unknown display records a failure without ending the test, and the caller goes on with a
    // default snapshot.
    DisplaySnapshot snapshot(platform::DisplayID display) {
        for (const DisplaySnapshot& attached : screens.snapshots()) {
            if (attached.directDisplayID == display) {
                return attached;
            }
        }
        ADD_FAILURE() << "display " << display << " is not attached";
        return {};
    }

    platform::sim::WorldDock& dock() { return world->dock(); }
    // Gives 0 when the Dock holds no reservation on the display, so a missing reservation and one
    // without depth look the same.
    double reservedDepth(platform::DisplayID display) {
        const auto reservation = dock().reservation(display);
        return reservation ? reservation->second : 0;
    }

    Uuid paletteID = Uuid::random();
    std::vector<ReservationCandidate> candidates;
    std::shared_ptr<SourcesDouble> sources;
    ScreenSource screens;
    DockNativeAccess native;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> environment;
    std::shared_ptr<ZelmarVekDockSettingsController> settings;
    std::shared_ptr<ZelmarVekDockDisplaySelection> selection;
    Connection selectionPasses;
    std::shared_ptr<DockPositionMonitor> monitorForPasses;
    Connection positionPasses;
    // Empty by default. Once set it stays in force for each later `compose()` in the same test.
    std::function<void(ZelmarVekDockReservationCoordinator::Access&)> adjustAccess;
    // The coordinator's main executor where not the world's (one that offers a turn share).
    Executor* coordinatorExecutor = nullptr;
    std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity;
    std::shared_ptr<ZelmarVekDockMaskInputRouter> router;
    std::unique_ptr<PrivateCAFilter> filters;
    // Declared after the environment, settings and router, so it is destroyed before them, as
    // members go in reverse order.
    std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator;
    // The last value the coordinator signalled; it stays false until the first signal.
    bool pointerTracking = false;
    Connection pointerTrackingSwitch;
    int positionChanges = 0;
};

} // namespace zelmar
