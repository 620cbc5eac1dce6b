/*
 * Assembles the engine's environment from host services and components, creates the engine and its
 * coordinator, and connects window tracking's signals to the engine. The environment is moved into
 * the engine, so every service has to be set before that. The signal handlers hold the engine
 * weakly and do not prolong its life, while the flight factory and the snapshot handler refer to
 * the components directly, so the components have to outlive them.
 */
#include "app/core/composition/minimize/minimization_composition.h"

#include "app/core/composition/minimize/minimization_system_adapter.h"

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
    // Closes the panel even when the flight is dropped without a call to close. After an explicit
    // close the proxy is asked a second time.
    ~ProxyFlight() override { proxy_->close(); }
    Task<void> animate(double duration) override { return proxy_->animate(duration); }
    void update(Rect destinationFrame, std::optional<Rect> displayFrame) override {
        proxy_->update(destinationFrame, displayFrame);
    }
    void close() override { proxy_->close(); }
    void whenFirstFrameShown(std::function<void()> shown) override { proxy_->whenFirstFrameShown(std::move(shown)); }

private:
    // Shared, so that the proxy can be kept alive by others than this flight, which closes it but
    // need not be its last owner.
    std::shared_ptr<ZelmarVekMinimizationProxy> proxy_;
};

} // namespace

MinimizationComposition composeMinimization(AppComponents& components, const platform::Host& host, MainExecutor& main,
                                            Clock& clock) {
    AppComponents& c = components;
    ZelmarVekMinimizedWindows::Environment environment{main, clock};
    environment.capture.permissions = host.permissions.get();
    environment.capture.windowServer = host.windowServer.get();
    environment.capture.screenCapture = host.screenCapture.get();
    // Captures are run on the main executor, while the preparation of the images gets an executor
    // of its own.
    environment.capture.captureExecutor = &main;
    environment.capture.preparationExecutor = c.queues->minimizedWindowImagesExecutor;
    environment.tracking = c.windowTracking.get();
    environment.system = std::make_shared<MinimizationSystemAdapter>(host, *c.store.displayDirectory);
    environment.ownWindows = host.miniaturizableWindows.get();
    environment.runningApplications = host.runningApplications.get();
    environment.memoryPressure = host.memoryPressure.get();
    // Without a window registry the own process is given as 0.
    environment.ownProcess = host.windowRegistry ? host.windowRegistry->ownPid() : 0;
    // The monitor needs both the notifications and the layouts; if either is absent none is made
    // and the engine starts without one. Its jobs are posted to the main executor. The layouts are
    // captured by copy, so reading them later does not depend on the host reference.
    if (host.distributedNotifications && host.keyboardLayouts) {
        environment.keyboardMonitor = ZelmarVekMinimizationKeyboardMonitor::create(
            *host.distributedNotifications, [&main](std::function<void()> job) { main.post(std::move(job)); },
            [layouts = host.keyboardLayouts](std::optional<std::uint32_t> keyboardType) {
                return readMinimizationKeyboardLayout(*layouts, keyboardType);
            });
    }
    // Without a window stack the factory stays unset, which differs from a factory that returns
    // null: the first is settled here once, the second anew for each flight.
    if (c.paletteWindows.windowStack) {
        environment.makeFlight = [&c, &main, &clock](ZelmarVekMinimizedWindows::FlightRequest request)
            -> std::shared_ptr<ZelmarVekMinimizedWindows::Flight> {
            // A run without widgets (a test host) minimizes without a flight.
            if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
                // The cast gives null for a plain QCoreApplication as well as for no application
                // at all, so both end here.
                return nullptr;
            }
            // The values are matched by position, so a change to the order of the options has to
            // be repeated here; neighbours of the same type would otherwise swap without a compile
            // error. The image is converted to a QImage because the panel draws with Qt.
            ZelmarVekMinimizationProxy::Options options{*c.paletteWindows.windowStack,
                                                        clock,
                                                        main,
                                                        c.paletteViews().animator(),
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
    const std::shared_ptr<ZelmarVekMinimizedWindows> engine = ZelmarVekMinimizedWindows::create(std::move(environment));

    // Without preferences the suite is null, and the window shade preferences are still created
    // with it, so the coordinator is given an object in either case.
    std::shared_ptr<platform::PreferenceDomain> suite =
        host.preferences ? host.preferences->suite(ZelmarVekWindowShadePreferences::kDomain) : nullptr;
    const std::shared_ptr<ZelmarVekWindowShadePreferences> windowShade = ZelmarVekWindowShadePreferences::create(
        std::move(suite), main, [&main](std::function<void()> job) { main.post(std::move(job)); });

    MinimizationComposition made;
    made.coordinator = ZelmarVekMinimizationCoordinator::create(
        {main,
         {*c.store.displayDirectory, *c.store.store, c.central.zelmarModel, c.paletteWindows.coordinator,
          *c.dock.dockSettings, *c.minimizedWindowsEnableCoordinator},
         *c.running.runningApplicationMonitor,
         c.icons.iconCache.get(),
         engine,
         windowShade,
         host.workspace.get()});
    // The hand-over: windows, failures and keyboard-type requests reach the engine only within the
    // monitoring period of the monitor that sent them; anything later is dropped without a word.
    const auto current = [weak = std::weak_ptr<ZelmarVekMinimizedWindows>(engine)](std::uint64_t epoch) {
        // For example, a report sent in epoch 3 that arrives when the engine is at epoch 4 gets
        // null here, as does one that arrives while the engine is disabled. The returned pointer
        // keeps the engine alive while the handler uses it.
        std::shared_ptr<ZelmarVekMinimizedWindows> self = weak.lock();
        return self && self->isEnabled() && self->epoch() == epoch ? self : nullptr;
    };
    WindowTracking& tracking = *c.windowTracking;
    // The signal carries only the epoch. The snapshots are read when the handler runs, so the
    // engine receives the state tracking holds at that moment.
    made.connections += tracking.snapshotsChanged().connect([current, &tracking](std::uint64_t epoch) {
        if (const auto self = current(epoch)) {
            self->receiveSnapshots(tracking.snapshots());
        }
    });
    // A swallowed gesture is never dropped: the engine minimizes it the system's way when it cannot
    // take it into a palette.
    made.connections +=
        tracking.minimizeRequested().connect([weak = std::weak_ptr<ZelmarVekMinimizedWindows>(engine)](
                                                 std::uint64_t, const ZelmarVekMinimizationRequest& request) {
            // Only the engine's existence is checked. The epoch is left unnamed and unused, so a
            // request from an ended monitoring period, or one that meets a disabled engine, is
            // still handed over.
            if (const auto self = weak.lock()) {
                self->receiveRequest(request);
            }
        });
    made.connections += tracking.interceptionFailed().connect(
        [current](std::uint64_t epoch, const std::optional<std::string>& message) {
            // The message is optional and is passed on as it came, so the engine has to accept a
            // failure without a text.
            if (const auto self = current(epoch)) {
                self->receiveInterceptionFailure(message);
            }
        });
    made.connections +=
        tracking.keyboardTypeRequested().connect([current](std::uint64_t epoch, std::uint32_t keyboardType) {
            if (const auto self = current(epoch)) {
                self->receiveKeyboardTypeRequest(keyboardType);
            }
        });
    // The connections travel with the coordinator, so the caller decides how long tracking's
    // signals go on reaching the engine.
    return made;
}

} // namespace zelmar::app
