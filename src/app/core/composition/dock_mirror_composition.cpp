/*
 * Wires the Dock mirror from the host's services and the application's queues. The badge system
 * access gets a snapshot source, which in turn gets a background record: a factory for bundle
 * observations, the Handoff discovery, the clock and the tick grid. A single uptime function is
 * handed to the resolver, the discovery, the source and the access, so their times can be
 * compared. Clock, ticks and queues are held by reference or plain pointer and must outlive the
 * result. Missing host services lead to a null observation or discovery instead of a failure here.
 */
#include "app/core/composition/dock_mirror_composition.h"

#include "dock/mirror/availability/dock_bundle_event_stream.h"
#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"
#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery.h"
#include "dock/mirror/handoff/zelmar_vek_handoff_application_locator.h"
#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"
#include "dock/mirror/zelmar_vek_dock_snapshot_source.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <algorithm>
#include <chrono>

namespace zelmar::app {
namespace {

using Discovery = ZelmarVekHandoffApplicationDiscovery;

// Returns a factory, not an observation. The homes are worked out once, now, and copied into it,
// so observations made later use the same list.
std::function<std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving>()>
bundleAvailabilityObservations(const platform::Host& host, Executor& queue) {
    // Both homes are broad: the one the environment names and the one of the user's account.
    std::vector<std::string> homes;
    if (host.systemInfo) {
        if (const auto home = host.systemInfo->homeDirectory()) {
            homes.push_back(home->string());
        }
        if (const auto login = host.systemInfo->loginHomeDirectory()) {
            // Listed once when both agree: /Users/a and /Users/a give one entry, while /tmp/h and
            // /Users/a give two, the environment's first.
            if (std::ranges::find(homes, login->string()) == homes.end()) {
                homes.push_back(login->string());
            }
        } else {
            // Not fatal: the observation goes on with the environment's home, or with an empty
            // list if that is absent too.
            Loggers::dock.error("Could not determine the login home directory for Dock bundle observation");
        }
    }
    return [fileEvents = host.fileEvents, files = host.fileSystem, &queue,
            homes]() -> std::shared_ptr<ZelmarVekDockBundleAvailabilityObserving> {
        // Checked when an observation is asked for, so the factory itself always exists and its
        // caller has to accept null.
        if (!fileEvents || !files) {
            return nullptr;
        }
        ZelmarVekDockBundleAvailabilityObservation::Configuration configuration;
        configuration.queue = &queue;
        configuration.streamFactory = ZelmarVekDockBundleEventStream::factory(fileEvents, queue);
        configuration.pathQueries = DockBundlePathQueries::over(files);
        configuration.homeFolders = homes;
        return ZelmarVekDockBundleAvailabilityObservation::create(std::move(configuration));
    };
}

std::shared_ptr<Discovery> handoffApplicationDiscovery(const platform::Host& host, Clock& clock, AppQueues& queues,
                                                       std::function<double()> uptime) {
    // These four are needed for any lookup. File events are not among them: without those the
    // discovery is still made, and its folder observation is null.
    if (!host.fileSystem || !host.fileMetadata || !host.workspace || !host.systemInfo) {
        return nullptr;
    }
    // The cast gives null when the workspace does not also implement ApplicationNames, and the
    // locator is then made without a source of names.
    const auto locator = std::make_shared<ZelmarVekHandoffApplicationLocator>(
        host.fileSystem, host.fileMetadata, std::dynamic_pointer_cast<platform::ApplicationNames>(host.workspace));
    std::vector<Url> roots;
    for (const char* folder : {"~/Applications", "/Applications", "/System/Applications"}) {
        roots.push_back(Url::fileURL(host.systemInfo->systemPath(folder).string(), DirectoryHint::isDirectory));
    }
    Discovery::Configuration configuration;
    configuration.executor = queues.handoffDiscoveryExecutor;
    configuration.registeredApplication = [locator](const std::string& name) {
        return locator->registeredApplication(name);
    };
    configuration.preferredApplication = [workspace = host.workspace](const std::string& identifier) {
        return workspace->urlForApplication(identifier);
    };
    configuration.freshBundleIdentifier = [locator](const Url& bundle) { return locator->bundleIdentifier(bundle); };
    configuration.resolvingSymlinks = [fileSystem = host.fileSystem](const Url& url) {
        return Url::fileURL(fileSystem->resolvingSymlinks(url.path()), DirectoryHint::isDirectory);
    };
    // The roots are fixed at composition, and each call hands out a copy, so a caller may change
    // its list freely.
    configuration.applicationRoots = [roots] { return roots; };
    // A list of one, the process locale, asked for again at each call.
    configuration.preferredLanguages = [] { return std::vector<std::string>{processLocale()}; };
    configuration.candidateProvider = [locator](const std::vector<Url>& folders,
                                                const std::vector<std::string>& languages) {
        return locator->candidates(folders, languages);
    };
    configuration.now = std::move(uptime);
    // Copied out as a pointer so that the lambda does not refer to the `queues` parameter; the
    // executor itself must still outlive the observations.
    Executor* events = queues.handoffDiscoveryEventsExecutor;
    configuration.makeObservation =
        [fileEvents = host.fileEvents,
         events](const DockBundleUrls& folders,
                 std::function<void()> onChange) -> std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObserving> {
        if (!fileEvents) {
            return nullptr;
        }
        return ZelmarVekHandoffApplicationDiscoveryObservation::create(
            folders, std::move(onChange), ZelmarVekDockBundleEventStream::factory(fileEvents, *events));
    };
    // The quiet period is scheduled on the executor that the discovery itself uses, so its end
    // does not arrive on another queue than the discovery's work.
    configuration.quietPeriod = ZelmarVekHandoffDiscoveryQuietPeriod::create(
        ZelmarVekHandoffDiscoveryQuietPeriod::taskSchedule(clock, *queues.handoffDiscoveryExecutor));
    return Discovery::create(std::move(configuration));
}

} // namespace

std::shared_ptr<ZelmarVekDockBadgeAccessing> dockBadgeSystemAccess(const platform::Host& host, MainExecutor& main,
                                                                   Clock& clock, TickGrid& ticks, AppQueues& queues) {
    // Fractional seconds since the clock's epoch: 1500 ms gives 1.5. It keeps a reference to the
    // clock, so the clock must outlive all holders of the function.
    const auto uptime = [&clock] { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); };
    // Given the same executor as the snapshot source below, which takes the resolver over.
    auto resolver = ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles,
                                                                        *queues.dockSnapshotExecutor, uptime);
    DockSnapshotBackground background;
    background.makeBundleAvailabilityObservation =
        bundleAvailabilityObservations(host, *queues.dockBundleAvailabilityExecutor);
    background.applicationDiscovery = handoffApplicationDiscovery(host, clock, queues, uptime);
    background.now = uptime;
    background.mainExecutor = &main;
    background.clock = &clock;
    background.ticks = &ticks;
    ZelmarVekDockBadgeSystemAccess::Environment environment;
    environment.accessibility = host.accessibility;
    environment.runningApplications = host.runningApplications;
    environment.volumes = host.volumes;
    environment.mainExecutor = &main;
    // The resolver and the background record are moved in here, so both must be complete by now
    // and neither can be used afterwards in this function.
    environment.snapshotSource = std::make_shared<ZelmarVekDockSnapshotSource>(
        host.accessibility, std::move(resolver), *queues.dockSnapshotExecutor, std::move(background));
    environment.now = uptime;
    return ZelmarVekDockBadgeSystemAccess::create(std::move(environment));
}

} // namespace zelmar::app
