#include "app/app_composition.h"

#include "display/dock_geometry.h"
#include "store/application_exclusion.h"
#include "store/user_defaults_backend.h"

#include "foundation/loggers.h"

namespace zelmar::app {

namespace {

ZelmarStore::Configuration storeConfiguration(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock) {
    const platform::BundleInfo bundle = host.systemInfo->mainBundle();
    ZelmarStore::Configuration configuration;
    configuration.backend =
        std::make_shared<UserDefaultsBackend>(host.preferences->domain(bundle.identifierOrDevelopment()));
    configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(mainExecutor, clock);
    configuration.homeFolder = [systemInfo = host.systemInfo]() -> std::optional<Url> {
        Expected<std::filesystem::path, Error> home = systemInfo->homeDirectory();
        return home ? std::optional<Url>(Url::fileURL(home->string(), true)) : std::nullopt;
    };
    configuration.applicationExclusionIdentityResolver =
        ApplicationExclusionIdentityResolver::live(BookmarkServices::standard(host.bookmarks, true),
                                                   SecurityScopedResourceAccess::system(host.securityScopedAccess),
                                                   ApplicationCustomizationIdentifierProbe::live());
    return configuration;
}

} // namespace

std::unique_ptr<AppComposition> AppComposition::create(const platform::Host& host, MainExecutor& mainExecutor,
                                                       Clock& clock) {
    std::unique_ptr<AppComposition> composition(new AppComposition());
    composition->store_ = ZelmarStore::load(storeConfiguration(host, mainExecutor, clock));
    composition->displayRecords_ = std::make_unique<StoreDisplayRecords>(*composition->store_);
    composition->displayDirectory_ = std::make_unique<DisplayDirectory>(*composition->displayRecords_);
    composition->startWatchingDisplays(host, mainExecutor, clock);
    return composition;
}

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
    displayWatcher_->onScreensSettled = [directory](const DisplaySettleResult& result) {
        directory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
    };
    reservationEnvironment_->onChange = [watcher = displayWatcher_.get()] { watcher->screensChanged(); };
    displayWatcher_->start();
}

void AppComposition::prepareToQuit() {
    if (preparedToQuit_) {
        return;
    }
    preparedToQuit_ = true;
    displayWatcher_->stop();
    store_->flushPendingWrites();
}

AppComposition::~AppComposition() {
    prepareToQuit();
}

} // namespace zelmar::app
