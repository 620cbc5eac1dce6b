#include "app/core/composition/subgraphs/running_application_subgraph.h"

#include <unistd.h>

#include "app/core/composition/composition_support.h"
#include "dock/permission/stop/zelmar_vek_dock_background_stopper.h"
#include "dock/permission/zelmar_vek_dock_stop_menu_titles.h"
#include "items/customization/identity/custom_app_identifier_cache_access.h"
#include "running/monitor/identity/own_bundle_identifier.h"
#include "running/operations/live_running_application_operations.h"
#include "running/windows/running_application_window_source.h"
#include "running/windows/zelmar_vek_running_application_window_source.h"

namespace zelmar::app {

namespace {

// The Dock's own stop of a background application, pressed in its Dock menu; the Dock's titles of
// the stop item are read once for the run.
ZelmarVekBackgroundStopCoordinator::Stopper
dockBackgroundStopper(const platform::Host& host, MainExecutor& main, Clock& clock,
                      RunningApplicationMonitorHooks::SourceFactory source) {
    auto titles = std::make_shared<ZelmarVekDockStopMenuTitles>(
        host.fileSystem, host.systemInfo->systemPath("/System/Library/CoreServices/Dock.app").string());
    auto environment = std::make_shared<ZelmarVekDockBackgroundStopper::Environment>();
    environment->system = {host.accessibility.get(), host.runningApplications.get(), &main, &clock};
    environment->stopTitles = [titles] { return titles->titles(); };
    environment->makeApplicationSource = std::move(source);
    environment->resolvingSymlinks = [files = host.fileSystem](const std::string& path) {
        return files->resolvingSymlinks(path);
    };
    return [environment = std::shared_ptr<const ZelmarVekDockBackgroundStopper::Environment>(std::move(environment))](
               RunningApplicationDescriptor descriptor) {
        return ZelmarVekDockBackgroundStopper::stop(environment, std::move(descriptor));
    };
}

Task<Expected<void, Error>> authorizeStop(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                          std::string name) {
    ZelmarVekAccessibilityPermissionPurpose purpose =
        ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground(std::move(name));
    co_return co_await ZelmarVekAccessibilityPermissionCoordinator::authorize(std::move(permissions),
                                                                              std::move(purpose));
}

} // namespace

RunningApplicationSubgraph
RunningApplicationSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues,
                                    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor,
                                    const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers,
                                    const std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>& permissions) {
    RunningApplicationSubgraph graph;
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    logComposing("running-application monitor");
    RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
        *host.runningApplications, main, runtime.clock,
        launchServicesApplicationSourceFactory(*host.privateApplicationServices, main, queues.runningWork),
        [workspace = host.workspace](const std::string& bundleIdentifier) {
            return workspace->urlForApplication(bundleIdentifier);
        });
    const ApplicationCustomizationIdentifierProbe bundleProbe = ApplicationCustomizationIdentifierProbe::live(host);
    RunningApplicationMonitorEnvironment environment{
        *host.runningApplications,
        *host.volumes,
        main,
        queues.runningWork,
        ownBundleIdentifier(*host.systemInfo),
        makeCustomAppIdentifierCacheAccess(customAppIdentifiers),
        RunningApplicationIdentityProbe::overBundleEvidence(
            bundleProbe.initialEvidence, bundleProbe.evidence,
            [fileSystem = host.fileSystem](const std::string& path) { return fileSystem->resolvingSymlinks(path); })};
    // Built not preferring private application monitoring; the central model applies the stored
    // preference when it takes the monitor over.
    graph.runningApplicationMonitor = runningApplicationMonitor
                                          ? runningApplicationMonitor
                                          : RunningApplicationMonitor::create(std::move(environment), std::move(hooks));
    logComposing("running-application operations");
    LiveRunningApplicationOperationsFacilities facilities;
    facilities.runningApplications = host.runningApplications;
    facilities.workspace = host.workspace;
    facilities.privateApplicationServices = host.privateApplicationServices;
    facilities.processControl = host.processControl;
    facilities.mainExecutor = &main;
    facilities.isCurrentApplication =
        [pid = static_cast<platform::Pid>(::getpid())](const platform::RunningApplication& application) {
            return application.processIdentifier == pid;
        };
    if (host.application) {
        facilities.yieldActivationToApplication = [application =
                                                       host.application](const platform::RunningApplicationRef& to) {
            application->yieldActivation(to);
        };
    }
    graph.dockMenuConcealment = std::make_shared<ReservationDockMenuConcealment>();
    graph.backgroundStopCoordinator = std::make_shared<ZelmarVekBackgroundStopCoordinator>(
        [permissions](std::string name) { return authorizeStop(permissions, std::move(name)); },
        dockBackgroundStopper(
            host, main, runtime.clock,
            launchServicesApplicationSourceFactory(*host.privateApplicationServices, main, queues.runningWork)),
        graph.dockMenuConcealment);
    facilities.stopRunningInBackground =
        [coordinator = graph.backgroundStopCoordinator](RunningApplicationDescriptor descriptor) {
            return coordinator->stop(std::move(descriptor));
        };
    graph.runningApplicationOperations =
        std::make_unique<RunningApplicationOperations>(makeLiveRunningApplicationOperations(std::move(facilities)));
    logComposing("window monitor");
    ZelmarVekRunningApplicationWindowSource::Dependencies dependencies;
    dependencies.inner =
        std::make_shared<CoreGraphicsRunningApplicationWindowSource>(host.windowServer, queues.runningWork);
    dependencies.accessibility = host.accessibility;
    dependencies.runningApplications = host.runningApplications;
    dependencies.queue = &queues.runningWork;
    dependencies.ownProcessIdentifier = static_cast<platform::Pid>(::getpid());
    graph.windowMonitor = RunningApplicationWindowMonitor::create(
        main, queues.runningWork, std::make_shared<ZelmarVekRunningApplicationWindowSource>(std::move(dependencies)),
        RunningApplicationWindowMonitor::continuousSleep(runtime.clock));
    logComposing("launch feedback");
    ApplicationLaunchFeedback::Environment feedback;
    feedback.main = &main;
    feedback.clock = &runtime.clock;
    feedback.wallNow = [] { return std::chrono::system_clock::now(); };
    feedback.files = host.fileSystem;
    feedback.runningApplications = host.runningApplications;
    graph.launchFeedback = ApplicationLaunchFeedback::make(std::move(feedback));
    logComposing("Game Mode monitor");
    graph.gameModeMonitor = GameModeMonitor::create(host.distributedNotifications, GameModeMonitor::kNotificationName);
    return graph;
}

} // namespace zelmar::app
