#include "app/core/composition/minimize/minimization_composition.h"

#include "minimize/animation/views/zelmar_vek_minimization_proxy.h"

#include "app/core/palette_views.h"
#include "platform/qt/qt_image.h"
#include "ui/symbols/symbol_catalog.h"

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

// The attached displays in window-server space (y down from the top of the main display).
std::vector<ZelmarVekMinimizedWindowGeometry::Display> windowServerDisplays(const DisplayDirectory& directory) {
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays;
    double mainHeight = 0;
    for (const DisplayDirectory::AttachedDisplay& display : directory.attachedDisplays()) {
        if (display.snapshot.frame.origin == Point(0, 0)) {
            mainHeight = display.snapshot.frame.height();
        }
    }
    for (const DisplayDirectory::AttachedDisplay& display : directory.attachedDisplays()) {
        const Rect& frame = display.snapshot.frame;
        displays.push_back({display.snapshot.directDisplayID,
                            Rect(frame.minX(), mainHeight - frame.maxY(), frame.width(), frame.height())});
    }
    return displays;
}

std::uint32_t mainDisplayID(const DisplayDirectory& directory) {
    for (const DisplayDirectory::AttachedDisplay& display : directory.attachedDisplays()) {
        if (display.snapshot.frame.origin == Point(0, 0)) {
            return display.snapshot.directDisplayID;
        }
    }
    return directory.attachedDisplays().empty() ? 0 : directory.attachedDisplays().front().snapshot.directDisplayID;
}

} // namespace

MinimizationComposition composeMinimization(AppComponents& components, const platform::Host& host, MainExecutor& main,
                                            Clock& clock) {
    AppComponents& c = components;
    ZelmarVekMinimizedWindows::Environment environment{main, clock};
    environment.capture.permissions = host.permissions.get();
    environment.capture.windowServer = host.windowServer.get();
    environment.capture.screenCapture = host.screenCapture.get();
    environment.capture.captureExecutor = &main;
    environment.capture.preparationExecutor = c.queues->minimizedWindowImagesExecutor;
    environment.tracking = c.windowTracking->engineAccess();
    environment.ownWindows = host.miniaturizableWindows.get();
    environment.runningApplications = host.runningApplications.get();
    environment.memoryPressure = host.memoryPressure.get();
    environment.ownProcess = host.windowRegistry ? host.windowRegistry->ownPid() : 0;
    environment.ownApplication = [applications = host.runningApplications] {
        ZelmarVekMinimizationApplication own;
        const platform::RunningApplicationRef record =
            applications ? applications->currentApplication() : platform::RunningApplicationRef();
        if (record) {
            own.launchDate = record->launchDate;
            own.name = record->localizedName.value_or("");
            own.bundleURL =
                record->bundlePath ? std::optional(Url::fileURL(record->bundlePath->string())) : std::nullopt;
            own.bundleIdentifier = record->bundleIdentifier;
        }
        return own;
    };
    DisplayDirectory* displays = c.store.displayDirectory.get();
    environment.attachedDisplays = [displays] { return windowServerDisplays(*displays); };
    environment.mainDisplayID = [displays] { return mainDisplayID(*displays); };
    environment.applicationIcon = [workspace = host.workspace](const std::string& path) {
        return workspace ? workspace->iconForFile(path) : Image::empty({1, 1});
    };
    environment.windowSymbol = [] {
        // Drawn once: palettes ask for it at every icon pass of a window without a picture.
        static const std::optional<Image> symbol = platform::qt::imageFromQImage(ui::SymbolCatalog().image(
            QStringLiteral("macwindow"), {.pointSize = 128, .primary = QColor(0x8e, 0x8e, 0x93)}, 2));
        return symbol;
    };
    environment.reduceMotion = [appearance = host.systemAppearance] {
        return appearance && appearance->reduceMotion();
    };
    environment.activateApplication = [applications = host.runningApplications](platform::Pid pid) {
        const platform::RunningApplicationRef record = applications ? applications->runningApplication(pid) : nullptr;
        return record && applications->activate(record, platform::ActivationOptions::none);
    };
    environment.yieldActivation = [applications = host.runningApplications,
                                   application = host.application](platform::Pid pid) {
        if (!applications || !application) {
            return;
        }
        if (const platform::RunningApplicationRef record = applications->runningApplication(pid)) {
            application->yieldActivation(record);
        }
    };
    if (host.distributedNotifications && host.keyboardLayouts) {
        environment.keyboardMonitor = ZelmarVekMinimizationKeyboardMonitor::create(
            *host.distributedNotifications, [&main](std::function<void()> job) { main.post(std::move(job)); },
            [layouts = host.keyboardLayouts](std::optional<std::uint32_t> keyboardType) {
                return readMinimizationKeyboardLayout(*layouts, keyboardType);
            });
    }
    if (c.paletteWindows.windowStack) {
        environment.makeFlight = [&c, &main, &clock](ZelmarVekMinimizedWindows::FlightRequest request)
            -> std::shared_ptr<ZelmarVekMinimizedWindows::Flight> {
            // A run without widgets (a test host) minimizes without a flight.
            if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
                return nullptr;
            }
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

    std::shared_ptr<platform::PreferenceDomain> suite =
        host.preferences ? host.preferences->suite(ZelmarVekWindowShadePreferences::kDomain) : nullptr;
    const std::shared_ptr<ZelmarVekWindowShadePreferences> windowShade = ZelmarVekWindowShadePreferences::create(
        std::move(suite), main, [&main](std::function<void()> job) { main.post(std::move(job)); });

    MinimizationComposition made;
    made.coordinator = ZelmarVekMinimizationCoordinator::create(
        {main, *c.store.store, *c.store.displayDirectory, c.central.zelmarModel, c.paletteWindows.coordinator,
         *c.dock.dockSettings, *c.minimizedWindowsEnableCoordinator, *c.running.runningApplicationMonitor,
         c.icons.iconCache.get(), engine, windowShade, host.workspace.get()});
    // The hand-over: windows, failures and keyboard-type requests reach the engine only within the
    // monitoring period of the monitor that sent them; anything later is dropped without a word.
    const auto current = [weak = std::weak_ptr<ZelmarVekMinimizedWindows>(engine)](std::uint64_t epoch) {
        std::shared_ptr<ZelmarVekMinimizedWindows> self = weak.lock();
        return self && self->isEnabled() && self->epoch() == epoch ? self : nullptr;
    };
    WindowTracking& tracking = *c.windowTracking;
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
            if (const auto self = weak.lock()) {
                self->receiveRequest(request);
            }
        });
    made.connections += tracking.interceptionFailed().connect(
        [current](std::uint64_t epoch, const std::optional<std::string>& message) {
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
    return made;
}

} // namespace zelmar::app
