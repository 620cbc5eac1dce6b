/*
 * Builds the program's long-lived parts over one platform host and takes them down again.
 * AppComposition::create runs the compose steps in a fixed order, because later steps dereference
 * or borrow pointers to what earlier ones stored: the settings store comes first, then displays,
 * file operations, application identifiers, the running-application monitor, the item store and
 * finally the central model. Many callbacks capture raw pointers to members or to the composition
 * itself, so they rely on the heap-allocated composition staying in place. prepareToQuit cuts the
 * change sources off before the last settings write, and the destructor runs it too.
 */
#include "app/app_composition.h"

#include "display/dock_geometry.h"
#include "items/customization/identity/custom_app_identifier_cache_access.h"
#include "items/customization/identity/live_application_exclusion_identity_resolver.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"
#include "items/file_operations/views/file_move_window_factory.h"
#include "running/monitor/identity/own_bundle_identifier.h"
#include "store/defaults/user_defaults_backend.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <QApplication>
#include <QWidget>

#include <unistd.h>

namespace zelmar::app {

namespace {

// Gathers what ZelmarStore::load needs: where settings are kept, when writes are scheduled, where
// the home folder is and how excluded applications are identified. Nothing is loaded here; the
// caller still takes the backend out of the result to wrap the load in a batch.
ZelmarStore::Configuration storeConfiguration(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                                              ApplicationExclusionIdentityResolver exclusionIdentityResolver) {
    const platform::BundleInfo bundle = host.systemInfo->mainBundle();
    ZelmarStore::Configuration configuration;
    configuration.backend =
        std::make_shared<UserDefaultsBackend>(host.preferences->domain(bundle.identifierOrDevelopment()));
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(mainExecutor, clock);
    // The lambda captures the systemInfo handle by value rather than the host reference, and asks
    // for the home folder at each call. A failed lookup becomes nullopt, so its error does not
    // reach the store.
    configuration.homeFolder = [systemInfo = host.systemInfo]() -> std::optional<Url> {
        Expected<std::filesystem::path, Error> home = systemInfo->homeDirectory();
        return home ? std::optional<Url>(Url::fileURL(home->string(), DirectoryHint::isDirectory)) : std::nullopt;
    };
    configuration.applicationExclusionIdentityResolver = std::move(exclusionIdentityResolver);
    return configuration;
}

// The live resolver behind a memory of the applications it could not find; the memory resolves
// bookmarks itself and hands the live resolver plain paths.
std::shared_ptr<ExclusionIdentityFailures> liveExclusionIdentityFailures(const platform::Host& host) {
    const BookmarkServices bookmarks = BookmarkServices::standard(host.bookmarks, true);
    // The same bookmark services go to the outer memory and to the live resolver inside it.
    return std::make_shared<ExclusionIdentityFailures>(
        bookmarks, liveApplicationExclusionIdentityResolver(
                       bookmarks, SecurityScopedResourceAccess::system(host.securityScopedAccess),
                       ApplicationCustomizationIdentifierProbe::live(host)));
}

// The palettes that exclude applications, with what they exclude.
ExclusionIdentityFailures::Exclusions effectiveExclusions(const ZelmarStore& store) {
    // A palette whose effective set is empty gets no entry: with one palette excluding two
    // identifiers and another excluding none, the map holds one key with two strings. Code using
    // the result must therefore take a missing palette id to mean no exclusions.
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

// Brings this program's windows in front of the other applications' ones.
void activateOwnWindows() {
    // Each visible top-level window is raised, but only the last one visited is activated, since
    // one window at a time can be active. With windows A, B (hidden) and C in that order, A and C
    // are raised and C is activated. With none visible, nothing happens.
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->raise();
            last = window;
        }
    }
    if (last != nullptr) {
        last->activateWindow();
    }
}

// None without a home folder: records then have no private place, and crash-safe moves are refused.
std::optional<FileMoveRecoveryStore> recoveryStoreFor(const platform::Host& host) {
    const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory();
    const std::optional<Url> registry =
        recoveryRegistryFolder(home ? std::optional(*home) : std::nullopt, host.systemInfo->mainBundle().identifier);
    if (!registry) {
        // The registry can be missing for two reasons, and the log tells them apart: a failed home
        // lookup reports its own error, while a home that was found but gave no registry folder
        // reports recoveryRegistryUnavailable().
        Loggers::items.error("Crash-safe moves are unavailable without a home folder: %{public}@",
                             home ? recoveryRegistryUnavailable() : home.error());
        return std::nullopt;
    }
    return FileMoveRecoveryStore(*registry, *host.fileSystem);
}

} // namespace

std::unique_ptr<AppComposition> AppComposition::create(const platform::Host& host, MainExecutor& mainExecutor,
                                                       Clock& clock, platform::qt::QtWindowStack* windows) {
    std::unique_ptr<AppComposition> composition(new AppComposition());
    // This comes before the store configuration because the store's identity resolver is built on
    // this shared object.
    composition->exclusionIdentityFailures_ = liveExclusionIdentityFailures(host);
    ZelmarStore::Configuration configuration = storeConfiguration(
        host, mainExecutor, clock, ExclusionIdentityFailures::resolver(composition->exclusionIdentityFailures_));
    // The load's migrations and repairs reach the settings file as one write: a start cut short
    // leaves the old settings or all of the repairs, never a part of them.
    const std::shared_ptr<DefaultsBackend> backend = configuration.backend;
    // The backend pointer is copied out beforehand because the closure moves the configuration
    // away, and the batch needs the backend both before and after that move. store_ is set once
    // this call returns, and the following steps dereference it.
    backend->performBatch([&] { composition->store_ = ZelmarStore::load(std::move(configuration)); });
    composition->forgetExclusionIdentityFailuresOnChanges(host, mainExecutor);
    composition->displayRecords_ = std::make_unique<StoreDisplayRecords>(*composition->store_);
    composition->displayDirectory_ = std::make_unique<DisplayDirectory>(*composition->displayRecords_);
    composition->startWatchingDisplays(host, mainExecutor, clock);
    composition->composeFileOperations(host, mainExecutor, clock, windows);
    composition->composeCustomAppIdentifiers(host, clock);
    composition->composeRunningApplications(host, mainExecutor, clock);
    composition->composeItemStore(host, mainExecutor);
    composition->composeCentralModel(mainExecutor, clock);
    return composition;
}

// An application that could not be found may become findable when a volume is mounted or an
// application launches, so either event clears the remembered failures. The closures hold a raw
// pointer to the failures object, so the connections must be dropped before that object goes;
// prepareToQuit clears them.
void AppComposition::forgetExclusionIdentityFailuresOnChanges(const platform::Host& host, MainExecutor& mainExecutor) {
    ExclusionIdentityFailures* failures = exclusionIdentityFailures_.get();
    exclusionIdentityInvalidations_ +=
        host.volumes->notices().connect([failures](const platform::VolumeNotice& notice) {
            // Other volume notices, such as an unmount, leave the remembered failures as they are.
            if (notice.kind == platform::VolumeNoticeKind::didMount) {
                failures->forgetFailures();
            }
        });
    exclusionIdentityInvalidations_ += host.runningApplications->applicationMessages().didLaunch.connect(
        [failures](const platform::RunningApplicationRef&) { failures->forgetFailures(); });
    // The work sits in the first closure, which reads the store and passes the exclusions on; the
    // second is deliberately empty. It captures this, so the observation has to end while the
    // store and the failures object still exist.
    exclusionsObservation_ = observe(
        mainExecutor, [this] { exclusionIdentityFailures_->noteExclusions(effectiveExclusions(*store_)); }, [] {});
}

void AppComposition::composeFileOperations(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                                           platform::qt::QtWindowStack* windows) {
    itemQueues_ = std::make_unique<OwnedItemServiceQueues>();
    fileWork_ =
        std::make_unique<ConcurrentQueue>("co.orvento.Zelmar.file-operations", 4, QualityOfService::userInitiated);
    // This may be empty. The services below receive the optional as it is, and the recovery review
    // is started only when it holds a store.
    recoveryStore_ = recoveryStoreFor(host);
    const auto reveal = [workspace = host.workspace](std::vector<Url> urls) {
        workspace->revealInFileViewer(std::move(urls));
    };
    // The presenter is created before the sources because two of their operations, resolving
    // conflicts and reporting transfer issues, are taken from it. It is handed fileWork_ by
    // reference, so that queue has to exist by now.
    conflictPresenter_ = FileMoveConflictPresenter::create(
        mainExecutor, *fileWork_, *host.volumes,
        makeFileMoveWindowFactory(mainExecutor, *fileWork_, *host.workspace, *host.pointerInput, windows),
        FileMoveConflictPresenter::standardOperations(*host.runningApplications, clock, ::getpid(), activateOwnWindows,
                                                      reveal));
    FileOperationsSources sources;
    sources.finderMoveRequest =
        FinderMoveRequest::makeDefault(mainExecutor, clock, host.appleEvents, *host.runningApplications);
    sources.resolveMoveConflict = conflictPresenter_->resolveMoveConflictOperation();
    sources.reportTransferIssues = conflictPresenter_->reportTransferIssuesOperation();
    itemServices_ = ItemServices::make(host, itemQueues_->queues(), std::move(sources), recoveryStore_);
    if (recoveryStore_) {
        conflictPresenter_->startRecoveryReview(*recoveryStore_);
    }
}

// Both queues are made before the cache, which receives them by reference: reads go to the
// concurrent one and completions to the serial one. The running-application monitor and the item
// resolver later share this cache, so this step has to precede theirs.
void AppComposition::composeCustomAppIdentifiers(const platform::Host& host, Clock& clock) {
    customAppIdentifierCompletion_ =
        std::make_unique<SerialQueue>("co.orvento.Zelmar.custom-app-identifier-completion", QualityOfService::utility);
    customAppIdentifierReads_ = std::make_unique<ConcurrentQueue>("co.orvento.Zelmar.custom-app-identifier-reads", 4,
                                                                  QualityOfService::utility);
    customAppIdentifiers_ = ApplicationCustomAppIdentifierCache::live(
        host.extendedAttributes, *customAppIdentifierReads_, clock, *customAppIdentifierCompletion_);
}

void AppComposition::composeRunningApplications(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock) {
    // This queue is not the monitor's alone: composeItemStore lends it to the customization
    // identity service for inspection, so it must be set before that step runs.
    runningWork_ =
        std::make_unique<ConcurrentQueue>("co.orvento.Zelmar.running-applications", 2, QualityOfService::utility);
    RunningApplicationMonitorHooks hooks = defaultRunningApplicationMonitorHooks(
        *host.runningApplications, mainExecutor, clock,
        launchServicesApplicationSourceFactory(*host.privateApplicationServices, mainExecutor, *runningWork_),
        [workspace = host.workspace](const std::string& bundleIdentifier) {
            return workspace->urlForApplication(bundleIdentifier);
        });
    const ApplicationCustomizationIdentifierProbe bundleProbe = ApplicationCustomizationIdentifierProbe::live(host);
    // The monitor reads custom identifiers through the shared cache and judges identity from the
    // bundle probe's evidence, with symlinks resolved by the host's file system.
    RunningApplicationMonitorEnvironment environment{
        *host.runningApplications,
        *host.volumes,
        mainExecutor,
        *runningWork_,
        ownBundleIdentifier(*host.systemInfo),
        makeCustomAppIdentifierCacheAccess(customAppIdentifiers_),
        RunningApplicationIdentityProbe::overBundleEvidence(
            bundleProbe.initialEvidence, bundleProbe.evidence,
            [fileSystem = host.fileSystem](const std::string& path) { return fileSystem->resolvingSymlinks(path); })};
    runningApplicationMonitor_ = RunningApplicationMonitor::create(std::move(environment), std::move(hooks));
    // The preference is read from the store once, at composition, and passed on as a plain value;
    // this call by itself does not follow later changes to the setting.
    runningApplicationMonitor_->setPrefersPrivateLaunchServicesApplicationMonitoring(
        store_->global().usePrivateLaunchServicesApplicationMonitoring);
}

void AppComposition::composeItemStore(const platform::Host& host, MainExecutor& mainExecutor) {
    itemResolutionWork_ =
        std::make_unique<ConcurrentQueue>("co.orvento.Zelmar.item-resolution", 4, QualityOfService::utility);
    // One probe serves the identity service, the item resolver and the item store, so all three
    // gather application evidence in the same way. It is passed on without being moved because it
    // is still needed further down.
    const ApplicationCustomizationIdentifierProbe probe = ApplicationCustomizationIdentifierProbe::live(host);
    ApplicationCustomizationIdentityService::Environment environment;
    environment.main = &mainExecutor;
    environment.inspection = runningWork_.get();
    environment.resolveApplicationBundleURL = &RunningApplicationMonitor::resolveApplicationBundleURL;
    environment.resolvingSymlinks = [fileSystem = host.fileSystem](const std::string& path) {
        return fileSystem->resolvingSymlinks(path);
    };
    // The identity service has to exist before the item store's dependencies are filled in,
    // because the resolveCustomization closure below captures a raw pointer to it.
    customizationIdentities_ =
        std::make_unique<ApplicationCustomizationIdentityService>(*store_, probe, std::move(environment));

    ItemStore::Dependencies dependencies;
    // The store, the executor and the background queue are passed as raw pointers, so the item
    // store owns none of them and they must stay alive for as long as it uses them.
    dependencies.resolution.store = store_.get();
    dependencies.resolution.resolver = ItemResolver::live(host, itemServices_.access, itemServices_.bookmarks, probe,
                                                          customAppIdentifiers_, itemServices_.volumeProbe);
    dependencies.resolution.bookmarks = itemServices_.bookmarks;
    dependencies.resolution.resolveCustomization =
        [identities = customizationIdentities_.get()](
            const PaletteItem& stored, PaletteItem updated, bool continuityIsProven, bool recordsDestinationPath,
            const std::optional<ApplicationCustomizationIdentityEvidence>& evidence) {
            return identities->resolveCustomization(stored, std::move(updated), continuityIsProven,
                                                    recordsDestinationPath, evidence);
        };
    dependencies.resolution.diagnostics = ItemResolutionDiagnostics::live();
    dependencies.resolution.main = &mainExecutor;
    dependencies.resolution.background = itemResolutionWork_.get();
    dependencies.access = itemServices_.access;
    dependencies.fileOperations = itemServices_.fileOperations;
    dependencies.kindProbe = FileKindProbe::resourceValueKind(host.fileMetadata);
    dependencies.applicationIdentifierProbe = probe;
    itemStore_ = std::make_unique<ItemStore>(std::move(dependencies));
}

// This runs last because it dereferences the store, the display directory and the monitor, which
// must all have been composed already.
void AppComposition::composeCentralModel(MainExecutor& mainExecutor, Clock& clock) {
    zelmarModel_ = ZelmarModel::create(
        ZelmarModelEnvironment(*store_, *displayDirectory_, *runningApplicationMonitor_, mainExecutor,
                               std::make_shared<PaletteStateFactory>(mainExecutor, clock)));
}

// Screen data flows from the reservation environment through the watcher into the display
// directory, and from there to listeners of displaysSettled_. The directory must already exist,
// since the callbacks keep a raw pointer to it.
void AppComposition::startWatchingDisplays(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock) {
    reservationEnvironment_ = std::make_unique<ZelmarVekDockReservationEnvironment>(
        ScreenSource::live(*host.screens), liveNativeAccess(*host.dockPrivate, *host.screens));
    // The watcher measures the screens as palettes will see them: with a reserved Dock strip
    // given back to the visible frame.
    ScreenSource adjusted{[environment = reservationEnvironment_.get()] { return environment->adjustedSnapshots(); }};
    displayWatcher_ =
        DisplayChangeWatcher::create(std::move(adjusted), host.screens->screenParametersChanged(), mainExecutor, clock);
    DisplayDirectory* directory = displayDirectory_.get();
    displayWatcher_->persistenceCandidates = [directory] { return directory->unsavedSnapshots(); };
    displayWatcher_->onScreensSettled = [this, directory](const DisplaySettleResult& result) {
        // The directory is updated before the signal is emitted, so a listener that looks up
        // displays finds the settled state rather than the previous one.
        directory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
        // A confirmation pass only stores records of displays that had settled before.
        if (result.outcome != DisplaySettleResult::Outcome::confirmation) {
            displaysSettled_.emit();
        }
    };
    // A change in the Dock reservation alters the adjusted snapshots, so it is reported to the
    // watcher as a screen change. This can be wired only now because the closure needs the
    // finished watcher.
    reservationEnvironment_->onChange = [watcher = displayWatcher_.get()] { watcher->screensChanged(); };
    // Starting comes after every callback is set, so that no result arrives while one is still
    // missing.
    displayWatcher_->start();
}

// Safe to call more than once: the flag is set before any teardown, so a repeated or nested call
// returns at once. Afterwards the central model is gone, while the store, the watcher and the
// monitor still exist but have been told to stop or flush.
void AppComposition::prepareToQuit() {
    if (preparedToQuit_) {
        return;
    }
    preparedToQuit_ = true;
    exclusionsObservation_ = {};
    exclusionIdentityInvalidations_.clear();
    // The central model would start the monitor again on the next change it sees.
    zelmarModel_.reset();
    displayWatcher_->stop();
    runningApplicationMonitor_->stopMonitoring();
    // The flush comes last so that it also covers settings changed by the steps above, once the
    // model, the watcher and the monitor have been shut down.
    store_->flushPendingWrites();
}

// Teardown runs in the destructor body, before any member is destroyed, so the raw pointers held
// by callbacks are still valid while their sources are cut off. After an explicit prepareToQuit
// this call does nothing.
AppComposition::~AppComposition() {
    prepareToQuit();
}

} // namespace zelmar::app
