/*
 * Turns requests for a process launch into one running load and keeps the outcome for later
 * requests. icon answers from icons_ or calls startLoading, which spawns load on the load queue;
 * load runs the loader there, moves to the main executor and hands the result to finishLoading. A
 * launch being loaded sits in loadings_, a finished one in icons_ or failedProcessLaunches_ and
 * also in completedProcessLaunchOrder_, from which recordCompletion evicts. The containers have no
 * lock and rely on the main thread.
 */
#include "icons/providers/wine/zelmar_vek_wine_application_icon_provider.h"

#include "icons/providers/wine/wine_icon_shape.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

// Shifts and adds before the XOR so that the order of the fields matters: where integers hash to
// themselves, a plain XOR would give (1, 2) and (2, 1) the same value.
std::size_t
ZelmarVekWineApplicationIconProvider::ProcessLaunchKeyHash::operator()(const ProcessLaunchKey& key) const noexcept {
    const std::size_t first = std::hash<std::int32_t>{}(key.processIdentifier);
    return first ^
           (std::hash<std::uint64_t>{}(key.launchOrdinal) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
}

ZelmarVekWineApplicationIconProvider::ZelmarVekWineApplicationIconProvider(
    Loader loader, bool shouldScaleExtractedIconToFitMacOSIconShape, Environment environment)
    : loader_(std::move(loader)),
      shouldScaleExtractedIconToFitMacOSIconShape_(shouldScaleExtractedIconToFitMacOSIconShape),
      environment_(std::move(environment)), self_(std::make_shared<ZelmarVekWineApplicationIconProvider*>(this)) {}

ZelmarVekWineApplicationIconProvider::~ZelmarVekWineApplicationIconProvider() {
    // Dropped before the cancels: from here on, a load that reaches the main thread gets null from
    // lock and leaves the provider alone.
    self_.reset();
    for (auto& [key, loading] : std::exchange(loadings_, {})) {
        loading.task.cancel();
    }
}

ZelmarVekWineApplicationIconProvider::Loader
ZelmarVekWineApplicationIconProvider::standardLoader(WineIconLoaderFacilities facilities) {
    return [facilities = std::move(facilities)](std::int32_t processIdentifier) {
        return loadWineIcon(processIdentifier, facilities);
    };
}

std::optional<ZelmarVekWineApplicationIconProvider::ProcessLaunchKey>
ZelmarVekWineApplicationIconProvider::keyOf(const ApplicationIconRequest& request) {
    if (!request.processIdentifier || !request.launchOrdinal) {
        return std::nullopt;
    }
    return ProcessLaunchKey{*request.processIdentifier, *request.launchOrdinal};
}

std::optional<ProvidedApplicationIcon>
ZelmarVekWineApplicationIconProvider::icon(const ApplicationIconRequest& request) {
    const std::optional<ProcessLaunchKey> key = keyOf(request);
    if (!key) {
        return std::nullopt;
    }
    if (const auto cached = icons_.find(*key); cached != icons_.end()) {
        return ProvidedApplicationIcon{
            cached->second.image, ApplicationIconCacheIdentity::process(key->processIdentifier, key->launchOrdinal)};
    }
    if (!loadings_.contains(*key) && !failedProcessLaunches_.contains(*key)) {
        startLoading(*key);
    }
    return std::nullopt;
}

// Asks icon first, which registers a load for a new launch; without that, a launch not requested
// before would count as settled.
bool ZelmarVekWineApplicationIconProvider::isIconSettled(const ApplicationIconRequest& request) {
    (void)icon(request);
    const std::optional<ProcessLaunchKey> key = keyOf(request);
    return !key || !loadings_.contains(*key);
}

void ZelmarVekWineApplicationIconProvider::discardIcon(const ApplicationIconRequest& request) {
    const std::optional<ProcessLaunchKey> key = keyOf(request);
    if (!key) {
        return;
    }
    std::optional<Loading> loading;
    if (const auto found = loadings_.find(*key); found != loadings_.end()) {
        loading = std::move(found->second);
        loadings_.erase(found);
    }
    icons_.erase(*key);
    failedProcessLaunches_.erase(*key);
    std::erase(completedProcessLaunchOrder_, *key);
    // Cancelled once the records are gone, so whatever the cancel sets off finds no entry. A
    // result already on its way is dropped by finishLoading, which no longer finds its id.
    if (loading) {
        loading->task.cancel();
    }
}

void ZelmarVekWineApplicationIconProvider::discardAllIcons() {
    const auto loadings = std::exchange(loadings_, {});
    icons_.clear();
    failedProcessLaunches_.clear();
    completedProcessLaunchOrder_.clear();
    for (const auto& [key, loading] : loadings) {
        loading.task.cancel();
    }
}

void ZelmarVekWineApplicationIconProvider::startLoading(const ProcessLaunchKey& key) {
    const Uuid loadID = Uuid::random();
    TaskHandle<void> task =
        spawn(*environment_.loadQueue, load(loader_, key, loadID, self_, environment_.main), TaskPriority::medium);
    // finishLoading needs this entry. It arrives through the main executor, so it cannot run while
    // this call still holds the main thread.
    loadings_.insert_or_assign(key, Loading{loadID, std::move(task)});
}

// Static, with its arguments by value: the coroutine can outlive the provider and may reach
// members only through a successful lock.
Task<void> ZelmarVekWineApplicationIconProvider::load(Loader loader, ProcessLaunchKey key, Uuid loadID,
                                                      std::weak_ptr<ZelmarVekWineApplicationIconProvider*> provider,
                                                      MainExecutor* main) {
    ZelmarVekWineIconLoadResult result = loader(key.processIdentifier);
    // Only saves the trip to the main thread; the lock after it decides, since the provider can go
    // away in between.
    if (currentTaskIsCancelled() || provider.expired()) {
        co_return;
    }
    co_await resumeOn(*main);
    if (const std::shared_ptr<ZelmarVekWineApplicationIconProvider*> self = provider.lock()) {
        (*self)->finishLoading(std::move(result), key, loadID);
    }
}

void ZelmarVekWineApplicationIconProvider::finishLoading(ZelmarVekWineIconLoadResult result,
                                                         const ProcessLaunchKey& key, const Uuid& loadID) {
    const auto loading = loadings_.find(key);
    // When a launch is discarded and requested again, loadings_ holds the second load's id, so the
    // first load's result ends here.
    if (loading == loadings_.end() || loading->second.id != loadID) {
        return;
    }
    loadings_.erase(loading);
    if (const auto* loaded = std::get_if<ZelmarVekWineIconLoadResult::Icon>(&result.value())) {
        Expected<Image, Error> decoded = environment_.imageCodec->decode(loaded->data);
        if (!decoded) {
            failedProcessLaunches_.insert(key);
            recordCompletion(key);
            Loggers::items.error("Could not decode the WINE application icon from %{public}s",
                                 loaded->executableURL.path());
        } else {
            Image image = shouldScaleExtractedIconToFitMacOSIconShape_ ? scaledToIconShape(*decoded) : *decoded;
            icons_.insert_or_assign(key, CachedIcon{loaded->data, loaded->executableURL, std::move(image)});
            recordCompletion(key);
        }
    } else {
        failedProcessLaunches_.insert(key);
        recordCompletion(key);
        if (const auto* failure = std::get_if<ZelmarVekWineIconLoadResult::Failure>(&result.value())) {
            Loggers::items.error("%{public}s", failure->message);
        }
    }
    // Called after the containers are updated, so a listener that calls icon or isIconSettled from
    // here gets the final answer.
    if (iconDidChange) {
        iconDidChange(ApplicationIconCacheIdentity::process(key.processIdentifier, key.launchOrdinal));
    }
}

void ZelmarVekWineApplicationIconProvider::recordCompletion(const ProcessLaunchKey& key) {
    std::erase(completedProcessLaunchOrder_, key);
    completedProcessLaunchOrder_.push_back(key);
    while (completedProcessLaunchOrder_.size() > kCompletedLaunchLimit) {
        // A copy, because pop_front destroys the element. The launch may be in either container,
        // so it is erased from both, and a later request loads it again.
        const ProcessLaunchKey oldest = completedProcessLaunchOrder_.front();
        completedProcessLaunchOrder_.pop_front();
        icons_.erase(oldest);
        failedProcessLaunches_.erase(oldest);
    }
}

} // namespace zelmar
