#include "app/core/composition/subgraphs/minimization_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "app/core/composition/minimize/accessibility_trust_adapter.h"
#include "app/core/composition/minimize/minimization_system_adapter.h"
#include "app/core/composition/minimize/minimized_windows_enable_composition.h"
#include "app/core/composition/minimize/own_qt_windows.h"

#include "minimize/animation/views/zelmar_vek_minimization_proxy.h"

#include "app/core/palette_views.h"
#include "platform/qt/qt_image.h"

#include <QApplication>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zelmar::app {

namespace {

// A flight in its own click-through panel.
class ProxyFlight final : public ZelmarVekMinimizedWindows::Flight {
public:
    explicit ProxyFlight(std::shared_ptr<ZelmarVekMinimizationProxy> proxy) : proxy_(std::move(proxy)) {}
    ~ProxyFlight() override { proxy_->close(); }
    Task<void> animate(double duration) override { return proxy_->animate(duration); }
    void update(Rect destinationFrame, std::optional<Rect> displayFrame) override {
        proxy_->update(destinationFrame, displayFrame);
    }
    void close() override { proxy_->close(); }
    void whenFirstFrameShown(std::function<void()> shown) override { proxy_->whenFirstFrameShown(std::move(shown)); }

private:
    std::shared_ptr<ZelmarVekMinimizationProxy> proxy_;
};

// Flies window images in panels of the window stack, drawn with the palette views' animator.
decltype(ZelmarVekMinimizedWindows::Environment::makeFlight) flightFactory(const CompositionRuntime& runtime,
                                                                           platform::qt::QtWindowStack& windowStack,
                                                                           PaletteViewsOnDemand& views) {
    return [&windowStack, &views, &main = runtime.main, &clock = runtime.clock](
               ZelmarVekMinimizedWindows::FlightRequest request) -> std::shared_ptr<ZelmarVekMinimizedWindows::Flight> {
        // A run without widgets (a test host) minimizes without a flight.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return nullptr;
        }
        ZelmarVekMinimizationProxy::Options options{windowStack,
                                                    clock,
                                                    main,
                                                    views.views().animator(),
                                                    request.style,
                                                    request.direction,
                                                    platform::qt::toQImage(request.image),
                                                    request.sourceFrame,
                                                    request.destinationFrame,
                                                    request.paletteEdge,
                                                    request.sourceDisplayFrame,
                                                    request.clipDisplayFrame,
                                                    request.orderAbove};
        return std::make_shared<ProxyFlight>(ZelmarVekMinimizationProxy::create(std::move(options)));
    };
}

std::shared_ptr<ZelmarVekMinimizedWindows> makeEngine(const CompositionRuntime& runtime, AppQueues& queues,
                                                      WindowTracking& tracking, const StoreSubgraph& store,
                                                      PaletteWindowSubgraph& paletteWindows) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    ZelmarVekMinimizedWindows::Environment environment{main, runtime.clock};
    environment.capture.permissions = host.permissions.get();
    environment.capture.windowServer = host.windowServer.get();
    environment.capture.screenCapture = host.screenCapture.get();
    environment.capture.captureExecutor = &main;
    environment.capture.preparationExecutor = queues.minimizedWindowImagesExecutor;
    environment.tracking = &tracking;
    environment.system = std::make_shared<MinimizationSystemAdapter>(host, *store.displayDirectory);
    environment.ownWindows = host.miniaturizableWindows.get();
    environment.runningApplications = host.runningApplications.get();
    environment.memoryPressure = host.memoryPressure.get();
    environment.ownProcess = host.windowRegistry ? host.windowRegistry->ownPid() : 0;
    if (host.distributedNotifications && host.keyboardLayouts) {
        environment.keyboardMonitor = ZelmarVekMinimizationKeyboardMonitor::create(
            *host.distributedNotifications, [&main](std::function<void()> job) { main.post(std::move(job)); },
            [layouts = host.keyboardLayouts](std::optional<std::uint32_t> keyboardType) {
                return readMinimizationKeyboardLayout(*layouts, keyboardType);
            });
    }
    if (paletteWindows.windowStack) {
        environment.makeFlight = flightFactory(runtime, *paletteWindows.windowStack, paletteWindows.views);
    }
    return ZelmarVekMinimizedWindows::create(std::move(environment));
}

// Windows, failures and keyboard-type requests reach the engine only within the monitoring period
// of the monitor that sent them; anything later is dropped without a word. A swallowed gesture is
// never dropped: the engine minimizes it the system's way when it cannot take it into a palette.
ScopedConnections handOverToEngine(WindowTracking& tracking, const std::shared_ptr<ZelmarVekMinimizedWindows>& engine) {
    const std::weak_ptr<ZelmarVekMinimizedWindows> weak = engine;
    const auto current = [weak](std::uint64_t epoch) {
        std::shared_ptr<ZelmarVekMinimizedWindows> self = weak.lock();
        return self && self->isEnabled() && self->epoch() == epoch ? self : nullptr;
    };
    ScopedConnections connections;
    connections += tracking.snapshotsChanged().connect([current, &tracking](std::uint64_t epoch) {
        if (const auto self = current(epoch)) {
            self->receiveSnapshots(tracking.snapshots());
        }
    });
    connections +=
        tracking.minimizeRequested().connect([weak](std::uint64_t, const ZelmarVekMinimizationRequest& request) {
            if (const auto self = weak.lock()) {
                self->receiveRequest(request);
            }
        });
    // The engine itself refuses a failure or a layout request of a monitoring period that ended.
    connections +=
        tracking.interceptionFailed().connect([weak](std::uint64_t epoch, const std::optional<std::string>& message) {
            if (const auto self = weak.lock()) {
                self->receiveInterceptionFailure(message, epoch);
            }
        });
    connections += tracking.keyboardTypeRequested().connect([weak](std::uint64_t epoch, std::uint32_t keyboardType) {
        if (const auto self = weak.lock()) {
            self->receiveKeyboardTypeRequest(keyboardType, epoch);
        }
    });
    return connections;
}

} // namespace

MinimizationSubgraph MinimizationSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues,
                                                   const AccessibilityPermission& accessibility, ZelmarModel& model) {
    MinimizationSubgraph graph;
    logComposing("window tracking");
    graph.windowTracking = std::make_unique<WindowTracking>(
        runtime.host, runtime.main, runtime.clock, queues.runningWork,
        std::make_shared<AccessibilityTrustAdapter>(accessibility.coordinator), restoreOwnQtWindows);
    graph.windowsRestoration =
        std::make_shared<ApplicationWindowsRestorationAdapter>(graph.windowTracking->restoration());
    model.setApplicationWindowsRestoration(graph.windowsRestoration);
    return graph;
}

void MinimizationSubgraph::composeEnableCoordinator(const CompositionRuntime& runtime, AppQueues& queues,
                                                    const StoreSubgraph& store,
                                                    const AccessibilityPermission& accessibility) {
    logComposing("minimized-windows enable coordinator");
    minimizedWindowsEnableCoordinator =
        makeMinimizedWindowsEnableCoordinator(runtime, *queues.permissionStatusExecutor, store, accessibility);
}

void MinimizationSubgraph::composeCoordinator(const CompositionRuntime& runtime, AppQueues& queues,
                                              const StoreSubgraph& store, const RunningApplicationSubgraph& running,
                                              const IconSubgraph& icons, const CentralModelSubgraph& central,
                                              PaletteWindowSubgraph& paletteWindows, const DockSubgraph& dock) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    const std::shared_ptr<ZelmarVekMinimizedWindows> engine =
        makeEngine(runtime, queues, *windowTracking, store, paletteWindows);
    std::shared_ptr<platform::PreferenceDomain> suite =
        host.preferences ? host.preferences->suite(ZelmarVekWindowShadePreferences::kDomain) : nullptr;
    const std::shared_ptr<ZelmarVekWindowShadePreferences> windowShade = ZelmarVekWindowShadePreferences::create(
        std::move(suite), main, [&main](std::function<void()> job) { main.post(std::move(job)); });
    coordinator = ZelmarVekMinimizationCoordinator::create(
        {main,
         {*store.displayDirectory, *store.store, central.zelmarModel, paletteWindows.coordinator, *dock.dockSettings,
          *minimizedWindowsEnableCoordinator},
         *running.runningApplicationMonitor,
         icons.iconCache.get(),
         engine,
         windowShade,
         host.workspace.get()});
    trackingToEngine = handOverToEngine(*windowTracking, engine);
}

void MinimizationSubgraph::stopCoordinator() {
    if (coordinator) {
        coordinator->stop();
    }
    releaseCoordinator();
}

void MinimizationSubgraph::releaseCoordinator() {
    trackingToEngine.clear();
    coordinator.reset();
}

} // namespace zelmar::app
