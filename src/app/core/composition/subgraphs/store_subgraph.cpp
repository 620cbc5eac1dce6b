#include "app/core/composition/subgraphs/store_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "items/customization/identity/live_application_exclusion_identity_resolver.h"
#include "platform/host.h"

#include "foundation/observation/observe.h"

namespace zelmar::app {

namespace {

constexpr Duration kWriteCoalescingDelay = std::chrono::milliseconds(500);

ZelmarStore::Configuration storeConfiguration(const CompositionRuntime& runtime, AppQueues& queues,
                                              const std::shared_ptr<DefaultsBackend>& backend,
                                              ApplicationExclusionIdentityResolver exclusionIdentityResolver) {
    ZelmarStore::Configuration configuration;
    configuration.backend = backend;
    configuration.writeCoalescingDelay = kWriteCoalescingDelay;
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(runtime.main, runtime.clock);
    configuration.homeFolder = [systemInfo = runtime.host.systemInfo]() -> std::optional<Url> {
        Expected<std::filesystem::path, Error> home = systemInfo->homeDirectory();
        return home ? std::optional<Url>(Url::fileURL(home->string(), DirectoryHint::isDirectory)) : std::nullopt;
    };
    configuration.applicationExclusionIdentityResolver = std::move(exclusionIdentityResolver);
    configuration.codingHelpers = {&queues.storeLoading, AppQueues::kStoreLoadingHelpers};
    return configuration;
}

// The live resolver behind a memory of the applications it could not find; the memory resolves
// bookmarks itself and hands the live resolver plain paths.
std::shared_ptr<ExclusionIdentityFailures> liveExclusionIdentityFailures(const platform::Host& host) {
    const BookmarkServices bookmarks = BookmarkServices::standard(host.bookmarks, true);
    return std::make_shared<ExclusionIdentityFailures>(
        bookmarks, liveApplicationExclusionIdentityResolver(
                       bookmarks, SecurityScopedResourceAccess::system(host.securityScopedAccess),
                       ApplicationCustomizationIdentifierProbe::live(host)));
}

// The palettes that exclude applications, with what they exclude.
ExclusionIdentityFailures::Exclusions effectiveExclusions(const ZelmarStore& store) {
    ExclusionIdentityFailures::Exclusions exclusions;
    for (const PaletteConfiguration& palette : store.palettes()) {
        std::set<std::string> excluded = effectiveExcludedApplicationIdentifiers(
            palette, store.global().excludedRunningApplicationBundleIdentifiers);
        if (!excluded.empty()) {
            exclusions.emplace(palette.id, std::move(excluded));
        }
    }
    return exclusions;
}

} // namespace

StoreSubgraph StoreSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues,
                                     const std::shared_ptr<DefaultsBackend>& backend,
                                     const std::shared_ptr<DefaultsBackend>& dockSettingsBackend) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    StoreSubgraph graph;
    logComposing("icon appearance theme observer");
    const std::shared_ptr<platform::PreferenceDomain> globalDomain =
        host.preferences->domain(platform::PreferenceDomains::global);
    graph.iconAppearanceThemeObserver = std::make_unique<IconAppearanceThemeObserver>(globalDomain, main);
    graph.liquidGlassSettings = std::make_unique<ZelmarVekLiquidGlassSettings>(globalDomain, main);
    logComposing("settings store");
    graph.composeStore(runtime, queues, backend);
    // The first palette paint asks for the desktop pictures; what they need is made meanwhile.
    if (!graph.store->palettes().empty()) {
        host.workspace->prepareDesktopImages(*queues.desktopPictureExecutor);
    }
    logComposing("display directory");
    graph.displayRecords = std::make_unique<StoreDisplayRecords>(*graph.store);
    graph.displayDirectory = std::make_unique<DisplayDirectory>(*graph.displayRecords);
    // Also while the store runs in memory, these live in the user's defaults.
    graph.userDefaults = dockSettingsBackend ? dockSettingsBackend : backend;
    return graph;
}

void StoreSubgraph::composeStore(const CompositionRuntime& runtime, AppQueues& queues,
                                 const std::shared_ptr<DefaultsBackend>& backend) {
    const platform::Host& host = runtime.host;
    exclusionIdentityFailures = liveExclusionIdentityFailures(host);
    ZelmarStore::Configuration configuration =
        storeConfiguration(runtime, queues, backend, ExclusionIdentityFailures::resolver(exclusionIdentityFailures));
    // The load's migrations and repairs reach the settings file as one write: a start cut short
    // leaves the old settings or all of the repairs, never a part of them.
    backend->performBatch([&] { store = ZelmarStore::load(std::move(configuration)); });

    ExclusionIdentityFailures* failures = exclusionIdentityFailures.get();
    exclusionIdentityInvalidations += host.volumes->notices().connect([failures](const platform::VolumeNotice& notice) {
        if (notice.kind == platform::VolumeNoticeKind::didMount) {
            failures->forgetFailures();
        }
    });
    exclusionIdentityInvalidations += host.runningApplications->applicationMessages().didLaunch.connect(
        [failures](const platform::RunningApplicationRef&) { failures->forgetFailures(); });
    // Held by address: the subgraph is moved into its owner after composing, the store and the
    // failures are not.
    exclusionsObservation = observe(
        runtime.main, [failures, store = store.get()] { failures->noteExclusions(effectiveExclusions(*store)); },
        [] {});
}

} // namespace zelmar::app
