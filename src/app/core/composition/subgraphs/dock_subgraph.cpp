/*
 * Wires the pieces that watch and steer the Dock into one graph whose parts talk through signals.
 * Pointer moves pass through the reservation's pointer monitor to the display selection, and a
 * change of selection asks the space reservation for a pass, as do Dock, palette and screen
 * changes. The reservation in turn switches pointer tracking on or off and, once its initial
 * preparation ends, releases the palette windows. It is composed after the parts it reads and
 * before the connections that aim at it. The signal handlers written here capture their receivers
 * weakly, so a signal that comes too late does nothing.
 */
#include "app/core/composition/subgraphs/dock_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "app/core/composition/minimize/dock_minimization_ownership_composition.h"
#include "app/core/composition/minimize/dock_tap_diagnostics.h"
#include "app/core/screenshot_protection_access.h"
#include "app/pointer/event_tap_pointer_taps.h"
#include "app/pointer/pointer_monitor_environments.h"
#include "display/dock_geometry.h"
#include "dock/reservation/dock_reservation_live_access.h"
#include "platform/host.h"

#include "foundation/async/clocks/sleep.h"

namespace zelmar::app {

namespace {

// A pass of the space reservation that reads the Dock anew.
std::function<void()> reservationNeedsUpdate(const DockSubgraph& graph) {
    // The weak pointer is copied now, so the reservation must already exist; taken earlier it
    // would stay empty and the changes would be dropped. It also keeps the handler free of the
    // graph itself, a local that is returned by value.
    return [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(graph.spaceReservation)] {
        if (const std::shared_ptr<ZelmarVekDockReservationCoordinator> alive = reservation.lock()) {
            alive->setNeedsUpdate(true, true);
        }
    };
}

// The pointer rests this long on a display before the Dock is asked to serve it.
Task<void> pointerDwell(Clock& clock) {
    // The wake-up time is fixed once, at the start: a wait begun at 12.0 s ends at 13.0 s. The
    // clock is a reference that the coroutine does not keep alive, so it must outlast the wait;
    // the caller passes the runtime's clock.
    co_await sleepUntil(clock, clock.continuousNow() + std::chrono::seconds(1));
}

} // namespace

DockSubgraph DockSubgraph::compose(const CompositionRuntime& runtime,
                                   std::shared_ptr<ZelmarVekDockSettingsController> dockSettings,
                                   const std::shared_ptr<DefaultsBackend>& dockSettingsBackend,
                                   std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor,
                                   const DockObservationSubgraph& dockObservation, const StoreSubgraph& store,
                                   const CentralModelSubgraph& central, const PaletteWindowSubgraph& paletteWindows) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    DockSubgraph graph;
    logComposing("Dock preference controller");
    // A controller handed over is used as it is, and then dockSettingsBackend goes unread, since
    // only the chosen branch is evaluated.
    graph.dockSettings =
        dockSettings ? dockSettings
                     : ZelmarVekDockSettingsController::create(
                           dockSettingsBackend,
                           DockSettingsAccess::live({host.preferences->domain(platform::PreferenceDomains::dock),
                                                     host.runningApplications, host.processControl, host.systemInfo,
                                                     &main, host.dockLiveCalls, host.application}),
                           makeDockReloadScheduler(runtime.clock, main), minimizationOwnership(host));
    logComposing("Dock position monitor, display selection and pointer monitor");
    graph.dockPositionMonitor = std::make_shared<DockPositionMonitor>(
        liveNativeAccess(*host.dockPrivate, *host.screens), *host.dockPrivate, *host.screens, main);
    graph.dockDisplaySelection = std::make_shared<ZelmarVekDockDisplaySelection>(
        main, [clock = &runtime.clock] { return pointerDwell(*clock); });
    // A new monitor is made only when none is handed over. Without event taps its environment gets
    // a null pointer in their place.
    graph.globalPointerMonitor =
        globalPointerMonitor
            ? globalPointerMonitor
            : GlobalPointerMonitor::create(
                  globalPointerMonitorEnvironment(
                      host, host.eventTaps ? std::make_shared<EventTapPointerTaps>(host.eventTaps) : nullptr),
                  main, runtime.clock);
    graph.globalPointerScreenChanges = host.screens->screenParametersChanged().connect(
        [monitor = std::weak_ptr<GlobalPointerMonitor>(graph.globalPointerMonitor)] {
            if (const std::shared_ptr<GlobalPointerMonitor> alive = monitor.lock()) {
                alive->screenParametersChanged();
            }
        });
    if (host.menus) {
        graph.globalPointerMenuTracking = connectMenuTracking(*host.menus, graph.globalPointerMonitor);
    }
    graph.pointerMonitor = ZelmarVekSpaceReservationPointerMonitor::create(*graph.globalPointerMonitor,
                                                                           spaceReservationPointerEnvironment(host));
    logComposing("space reservation");
    graph.reservationSources = std::make_shared<ReservationSourcesAdapter>(store, central, paletteWindows);
    // This step reads dockSettings, dockPositionMonitor, dockDisplaySelection, reservationSources
    // and pointerMonitor from the graph, and sets spaceReservation, which the connections below
    // capture, so it has to stay between the two.
    graph.composeSpaceReservation(runtime, dockObservation);
    graph.initialPreparationEnd = graph.spaceReservation->initialPreparationCompleted().connect(
        [windows = std::weak_ptr<PaletteWindowCoordinator>(paletteWindows.coordinator)] {
            if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = windows.lock()) {
                coordinator->setInitialPresentationDeferred(false);
            }
        });
    graph.dockPositionChanges = graph.dockPositionMonitor->changed().connect(reservationNeedsUpdate(graph));
    graph.displaySelectionChanges = graph.dockDisplaySelection->changed().connect(reservationNeedsUpdate(graph));
    // A palette that moves says nothing new about the Dock, so the first argument is false here,
    // where a change of the Dock or of the selected display passes true for a fresh reading.
    graph.paletteGeometryChanges = paletteWindows.coordinator->spaceReservationGeometryChanged().connect(
        [reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(graph.spaceReservation)] {
            if (const std::shared_ptr<ZelmarVekDockReservationCoordinator> alive = reservation.lock()) {
                alive->setNeedsUpdate(false, true);
            }
        });
    // The palette windows are told to wait before the reservation is asked for a pass. Each
    // receiver is locked by itself, so the loss of one does not keep the signal from the other.
    graph.screensUnsettling = paletteWindows.watcher->screensUnsettled().connect(
        [windows = std::weak_ptr<PaletteWindowCoordinator>(paletteWindows.coordinator),
         reservation = std::weak_ptr<ZelmarVekDockReservationCoordinator>(graph.spaceReservation)] {
            if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = windows.lock()) {
                coordinator->beginWaitingForDisplayConfiguration();
            }
            if (const std::shared_ptr<ZelmarVekDockReservationCoordinator> alive = reservation.lock()) {
                alive->setNeedsUpdate(false, true);
            }
        });
    graph.pointerMoves = graph.pointerMonitor->pointerLocationChanged().connect(
        [selection = std::weak_ptr<ZelmarVekDockDisplaySelection>(graph.dockDisplaySelection)](Point location) {
            if (const std::shared_ptr<ZelmarVekDockDisplaySelection> alive = selection.lock()) {
                alive->pointerMoved(location);
            }
        });
    logComposing("screenshot protection");
    graph.screenshotProtection = ZelmarVekScreenshotCoordinator::create(
        graph.dockSettings,
        [sources = std::weak_ptr<ReservationSourcesAdapter>(graph.reservationSources)] {
            // Protection is asked for only when the sources still exist and report true; sources
            // that are gone and a demand without a value both count as no.
            const std::shared_ptr<ReservationSourcesAdapter> alive = sources.lock();
            return alive && alive->screenshotDemand().value_or(false);
        },
        [applications = host.runningApplications] { return screenshotRunningApplications(*applications); },
        screenshotProtectionAccess(graph.spaceReservation,
                                   makeScreenshotMonitor(host, graph.dockSettings, runtime.clock, main)),
        main);
    return graph;
}

void DockSubgraph::composeSpaceReservation(const CompositionRuntime& runtime,
                                           const DockObservationSubgraph& dockObservation) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    const DockNativeAccess native = liveNativeAccess(*host.dockPrivate, *host.screens);
    dockProcessIdentity =
        ZelmarVekDockProcessIdentity::create(ZelmarVekDockProcessIdentity::live(host.runningApplications, main));
    dockMaskInputRouter = ZelmarVekDockMaskInputRouter::create(
        ZelmarVekDockMaskInputRouter::liveAccess(host.windowServer, host.eventTaps),
        ZelmarVekDockMaskInputRouter::liveTapAccess(host.eventTaps, iconSizingDockTapDiagnostics()),
        dockProcessIdentity, iconSizingDockTapDiagnostics());
    privateCAFilter = std::make_unique<PrivateCAFilter>(*host.coreAnimationFilters);
    DockReservationLiveInputs live;
    live.mainExecutor = &main;
    live.clock = &runtime.clock;
    // The facilities are lent as plain pointers, which is why the filter is made above and kept as
    // a member: it has to last as long as the access that uses it. Moving the graph moves only the
    // unique_ptr, not the filter.
    live.maskFacilities = {host.windowRegistry.get(), host.coreAnimationFilters.get(), privateCAFilter.get()};
    live.dockWindowLevel = host.windowServer->dockWindowLevel();
    live.inputRouter = dockMaskInputRouter;
    live.nativeAccess = native;
    live.screens = ScreenSource::live(*host.screens);
    live.dockService = host.dockService;
    live.pointer = [pointer = host.pointerInput] { return pointer ? pointer->mouseLocation() : Point(); };
    // The mover's access is built from live while live.mover is still unset, so the fields it
    // takes from live have to be filled above. The mover gets a position monitor of its own, apart
    // from dockPositionMonitor, which the coordinator is given.
    live.mover = ZelmarVekDockDisplayMover::create(
        main, liveMoverAccess(live),
        std::make_shared<DockPositionMonitor>(native, *host.dockPrivate, *host.screens, main));
    ZelmarVekDockReservationCoordinator::Collaborators collaborators;
    collaborators.mainExecutor = &main;
    collaborators.clock = &runtime.clock;
    // The Dock settings controller is the one writer of the Dock's preferences, the reservation's too.
    collaborators.dock = dockSettings;
    collaborators.environment = dockObservation.reservationEnvironment.get();
    collaborators.monitor = dockPositionMonitor;
    collaborators.displaySelection = dockDisplaySelection;
    collaborators.sources = reservationSources;
    collaborators.access = makeLiveAccess(std::move(live));
    spaceReservation = ZelmarVekDockReservationCoordinator::create(std::move(collaborators));
    // pointerTracking is declared before spaceReservation, so it is destroyed after it, and a
    // change the coordinator sends while going away still finds the connection in place.
    pointerTracking = spaceReservation->pointerTrackingChanged().connect(
        [monitor = std::weak_ptr<ZelmarVekSpaceReservationPointerMonitor>(pointerMonitor)](bool enabled) {
            if (const auto alive = monitor.lock()) {
                alive->setEnabled(enabled);
            }
        });
}

} // namespace zelmar::app
