/*
 * Serves native icons from memory and fills gaps with asynchronous lookups, at most one per
 * request. `iconState` starts one through `ensureLookup`; `runLookup` awaits the loader and hands
 * the answer to `completeLookup`, which stores it, looks again or marks the request unavailable.
 * Wishes made meanwhile are written into the pending entry and compared with what was asked once
 * the answer arrives. `images_` and `imageOrder_` hold the same requests and must change together.
 * Nothing is locked, so all of it depends on staying on the main thread.
 */
#include "icons/cache/native/native_icon_provider.h"

#include "foundation/logging/loggers.h"
#include "icons/sources/standardized_path.h"

#include "foundation/text/text.h"
#include <algorithm>

namespace zelmar {

namespace {

// The members of `paths` must already be standardized, as only the URL is converted here. A
// missing URL names nothing.
bool namesPath(const std::optional<Url>& url, const std::set<std::string>& paths) {
    return url && paths.contains(standardizedPath(*url));
}

// The request names one of `paths` through its own URLs.
bool refersTo(const NativeIconRequest& request, const std::set<std::string>& paths) {
    if (const NativeIconRequest::File* file = request.asFile()) {
        return paths.contains(standardizedPath(file->url)) || namesPath(file->resourceAccessURL, paths);
    }
    if (const NativeIconRequest::Application* application = request.asApplication()) {
        return namesPath(application->request.bundleURL, paths) || namesPath(application->request.executableURL, paths);
    }
    return false;
}

// An application request whose bundle identifier, lower-cased, is among `identifiers`.
bool namesApplication(const NativeIconRequest& request, const std::set<std::string>& identifiers) {
    // `identifiers` must hold lower-cased text. An empty bundle identifier counts as none.
    const NativeIconRequest::Application* application = request.asApplication();
    return application && application->bundleIdentifier && !application->bundleIdentifier->empty() &&
           identifiers.contains(lowercased(*application->bundleIdentifier));
}

} // namespace

// Sums row stride times height, so row padding counts too: 256 bytes per row and 64 rows cost
// 16384. The cast comes before the product so that it is worked out in 64 bits.
std::int64_t imageByteCost(const Image& image) {
    std::int64_t cost = 0;
    for (const ImageRepresentation& representation : image.representations()) {
        cost += static_cast<std::int64_t>(representation.bytesPerRow()) * representation.pixelsHigh();
    }
    return cost;
}

std::shared_ptr<NativeIconProvider> NativeIconProvider::create(std::shared_ptr<NativeIconLoading> loader,
                                                               MainExecutor& main, std::int64_t imageLimit,
                                                               std::int64_t imageByteLimit) {
    // The constructor is private, which rules out `make_shared`. Shared ownership is required
    // because `startLookup` calls `weak_from_this()`.
    return std::shared_ptr<NativeIconProvider>(
        new NativeIconProvider(std::move(loader), main, imageLimit, imageByteLimit));
}

NativeIconProvider::NativeIconProvider(std::shared_ptr<NativeIconLoading> loader, MainExecutor& main,
                                       std::int64_t imageLimit, std::int64_t imageByteLimit)
    : loader_(std::move(loader)), main_(main), imageLimit_(std::max<std::int64_t>(imageLimit, 1)),
      imageByteLimit_(std::max<std::int64_t>(imageByteLimit, 1)) {}

NativeIconProvider::~NativeIconProvider() {
    // Tasks hold the provider weakly, so one that still finishes later finds it gone and drops its
    // answer.
    for (auto& [request, lookup] : pending_) {
        lookup.task.cancel();
    }
}

// The pointer leads into a map and is good only until that entry is erased.
NativeIconProvider::CachedImage* NativeIconProvider::cached(const NativeIconRequest& request) {
    if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
        const auto found = genericImages_.find(generic->kind);
        return found == genericImages_.end() ? nullptr : &found->second;
    }
    const auto found = images_.find(request);
    return found == images_.end() ? nullptr : &found->second;
}

NativeIconState NativeIconProvider::iconState(const NativeIconRequest& request, std::int64_t pixelDimension,
                                              bool prefersLargest) {
    const std::int64_t n = std::max<std::int64_t>(pixelDimension, 1);
    if (const auto pending = pending_.find(request); pending != pending_.end()) {
        PendingLookup& lookup = pending->second;
        // With the same preference the larger size wins; with the other one the new size replaces
        // the old. A lookup pending at 64 becomes 128 when 128 is wished, then 32 when 32 is
        // wished with the other preference. The running loader isn't told; `completeLookup`
        // settles the difference.
        lookup.pixelDimension =
            prefersLargest == lookup.prefersLargestRepresentation ? std::max(lookup.pixelDimension, n) : n;
        lookup.prefersLargestRepresentation = prefersLargest;
    }
    if (CachedImage* image = cached(request)) {
        // Generic images have no place in `imageOrder_`; touching one would add an entry without
        // an image in `images_`.
        if (!request.asGeneric()) {
            touch(request);
        }
        upgradeIfNeeded(request, *image, n, prefersLargest);
        return NativeIconState::ready(image->result);
    }
    if (unavailable_.contains(request)) {
        return NativeIconState::unavailable();
    }
    ensureLookup(request, n, prefersLargest);
    return NativeIconState::loading();
}

void NativeIconProvider::upgradeIfNeeded(const NativeIconRequest& request, const CachedImage& image, std::int64_t n,
                                         bool prefersLargest) {
    // Zero means no upgrade has failed. After a failure at 128, wishes of 128 or less with the
    // same preference are held back, while 256 or the other preference may try. Without this, each
    // `iconState` call would repeat the failed lookup.
    const bool mayTry = image.failedUpgradePixelDimension == 0 ||
                        image.failedUpgradePrefersLargestRepresentation != prefersLargest ||
                        image.failedUpgradePixelDimension < n;
    // An image larger than asked for is good enough when its preference matches.
    const bool wanted = prefersLargest != image.prefersLargestRepresentation || image.pixelDimension < n;
    if (mayTry && wanted) {
        ensureLookup(request, n, prefersLargest);
    }
}

void NativeIconProvider::ensureLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest) {
    if (!pending_.contains(request)) {
        startLookup(request, n, prefersLargest);
    }
}

void NativeIconProvider::startLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest) {
    const Uuid id = Uuid::random();
    TaskHandle<void> task = spawn(main_, runLookup(weak_from_this(), loader_, request, n, prefersLargest, id));
    // `completeLookup` drops an answer that has no entry, so the entry must be in place before the
    // task gets that far.
    pending_.insert_or_assign(request, PendingLookup{id, std::move(task), n, prefersLargest});
}

// Static and given everything by value, so the coroutine frame owns its arguments across the wait.
// The weak pointer keeps a slow lookup from prolonging the provider's life.
Task<void> NativeIconProvider::runLookup(std::weak_ptr<NativeIconProvider> weak,
                                         std::shared_ptr<NativeIconLoading> loader, NativeIconRequest request,
                                         std::int64_t n, bool prefersLargest, Uuid id) {
    if (currentTaskIsCancelled()) {
        co_return;
    }
    std::optional<NativeIconResult> result = co_await loader->loadIcon(request, n, prefersLargest);
    if (const std::shared_ptr<NativeIconProvider> provider = weak.lock()) {
        provider->completeLookup(request, n, prefersLargest, id, std::move(result));
    }
}

void NativeIconProvider::completeLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest,
                                        const Uuid& id, std::optional<NativeIconResult> result) {
    const auto pending = pending_.find(request);
    // The id differs when the request was forgotten and asked again while the old loader ran.
    // Without the check, the old answer would end the new lookup.
    if (pending == pending_.end() || pending->second.id != id) {
        return;
    }
    // Both wishes are copied out because the erase below destroys the entry.
    const std::int64_t latestSize = pending->second.pixelDimension;
    const bool latestPreference = pending->second.prefersLargestRepresentation;
    pending_.erase(pending);
    const bool retry = applicationRetries_.erase(request) > 0;
    // The preference changed under way, so this answer is dropped. A new lookup starts unless the
    // cache already meets the latest wish: with a cached image at 64, a wish for the other
    // preference and then back again at 64 needs nothing more.
    if (latestPreference != prefersLargest) {
        const CachedImage* image = cached(request);
        if (!image || image->prefersLargestRepresentation != latestPreference || image->pixelDimension < latestSize) {
            startLookup(request, latestSize, latestPreference);
        }
        return;
    }
    if (result) {
        std::int64_t cost = imageByteCost(result->image);
        // The prepared image is counted only when it is a separate one, or its bytes would count
        // twice.
        if (result->preparedLargestImage && !result->preparedLargestImage->isSameImage(result->image)) {
            cost += imageByteCost(*result->preparedLargestImage);
        }
        CachedImage image{std::move(*result), n, prefersLargest, cost, 0, std::nullopt};
        if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
            genericImages_.insert_or_assign(generic->kind, std::move(image));
        } else {
            images_.insert_or_assign(request, std::move(image));
            // Touching first puts the new image last in the order, the one place `evict` never
            // picks from.
            touch(request);
            evict();
        }
        // The smaller image is usable now while the larger follows. The lookup starts before the
        // notification, so an observer that asks again finds it pending and doesn't start its own.
        if (latestSize > n) {
            startLookup(request, latestSize, latestPreference);
        }
        notify(request);
        return;
    }
    // The application changed during this lookup, so an empty answer leads to another try before
    // the request counts as unavailable.
    if (retry) {
        startLookup(request, latestSize, latestPreference);
        notify(request);
        return;
    }
    // The failure is recorded for this size and preference, which `upgradeIfNeeded` checks. A
    // larger wish made meanwhile still gets its own try below.
    if (CachedImage* image = cached(request)) {
        image->failedUpgradePixelDimension = n;
        image->failedUpgradePrefersLargestRepresentation = prefersLargest;
        if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
            Loggers::items.notice("Could not upgrade generic native %{public}s artwork to %{public}ld pixels with "
                                  "largest representation %{bool,public}d, preserving its previous image",
                                  kindName(generic->kind), static_cast<long>(n), prefersLargest);
        } else {
            Loggers::items.notice("Could not upgrade native artwork to %{public}ld pixels for %{public}s with largest "
                                  "representation %{bool,public}d, preserving its previous image",
                                  static_cast<long>(n), request.description(), prefersLargest);
        }
        if (latestSize > n) {
            startLookup(request, latestSize, latestPreference);
        }
        return;
    }
    if (const NativeIconRequest::Generic* generic = request.asGeneric()) {
        Loggers::items.error("Could not load generic native %{public}s artwork", kindName(generic->kind));
    }
    // From here `iconState` starts no lookup for the request at any size until it is released. For
    // a generic request only `removeAll` does that.
    unavailable_.insert(request);
    notify(request);
}

void NativeIconProvider::touch(const NativeIconRequest& request) {
    imageOrder_.remove(request);
    imageOrder_.push_back(request);
}

void NativeIconProvider::evict() {
    std::int64_t total = cachedByteCount();
    while (static_cast<std::int64_t>(imageOrder_.size()) > imageLimit_ || total > imageByteLimit_) {
        auto victim = imageOrder_.end();
        // The walk runs from least recently used and stops before the newest. With a limit of 2
        // and the order A, B, C, where A is retained, B goes. The list can't be empty here, as
        // both limits are at least 1.
        for (auto entry = imageOrder_.begin(); entry != std::prev(imageOrder_.end()); ++entry) {
            if (!retainedRequests_.contains(*entry)) {
                victim = entry;
                break;
            }
        }
        // Only retained images and the newest are left, so the cache may stay above its limits.
        if (victim == imageOrder_.end()) {
            return;
        }
        if (const auto image = images_.find(*victim); image != images_.end()) {
            total -= image->second.byteCost;
            images_.erase(image);
        }
        imageOrder_.erase(victim);
    }
}

std::int64_t NativeIconProvider::cachedByteCount() const {
    std::int64_t total = 0;
    for (const auto& [request, image] : images_) {
        total += image.byteCost;
    }
    return total;
}

// Cancelling may not stop a loader at work; erasing the entry is what makes its answer be dropped.
// The request must not be a reference into these containers, as it would die with its entry before
// the last step.
void NativeIconProvider::forget(const NativeIconRequest& request) {
    if (const auto pending = pending_.find(request); pending != pending_.end()) {
        pending->second.task.cancel();
        pending_.erase(pending);
    }
    images_.erase(request);
    unavailable_.erase(request);
    applicationRetries_.erase(request);
    imageOrder_.remove(request);
}

void NativeIconProvider::notify(const NativeIconRequest& request) {
    if (iconDidChange) {
        iconDidChange(request);
    }
}

void NativeIconProvider::removeAll() {
    for (auto& [request, lookup] : pending_) {
        lookup.task.cancel();
    }
    pending_.clear();
    images_.clear();
    genericImages_.clear();
    imageOrder_.clear();
    unavailable_.clear();
    applicationRetries_.clear();
}

void NativeIconProvider::invalidate(const std::set<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    std::vector<NativeIconRequest> matches;
    const auto consider = [&](const NativeIconRequest& request) {
        // A request can be met twice, for instance with a cached image and an upgrade under way.
        if (request.asGeneric() || std::find(matches.begin(), matches.end(), request) != matches.end()) {
            return;
        }
        const auto image = images_.find(request);
        if (refersTo(request, paths) || (image != images_.end() && namesPath(image->second.result.bundleURL, paths))) {
            matches.push_back(request);
        }
    };
    // Matches are copied first because `forget` erases from the containers walked here.
    forEachKnownRequest(consider);
    for (const NativeIconRequest& request : matches) {
        forget(request);
    }
}

void NativeIconProvider::forEachKnownRequest(const std::function<void(const NativeIconRequest&)>& body) const {
    for (const auto& [request, image] : images_) {
        body(request);
    }
    for (const NativeIconRequest& request : unavailable_) {
        body(request);
    }
    for (const auto& [request, lookup] : pending_) {
        body(request);
    }
}

void NativeIconProvider::retain(const std::unordered_set<NativeIconRequest>& requests) {
    // Replaces the former set; `evict` passes over its members.
    retainedRequests_ = requests;
    std::unordered_set<NativeIconRequest> dropped;
    const auto consider = [&](const NativeIconRequest& request) {
        if (!request.asGeneric() && !requests.contains(request)) {
            dropped.insert(request);
        }
    };
    forEachKnownRequest(consider);
    for (const NativeIconRequest& request : applicationRetries_) {
        consider(request);
    }
    for (const NativeIconRequest& request : dropped) {
        forget(request);
    }
}

bool NativeIconProvider::applicationsDidChange(const std::set<std::string>& bundleIdentifiers) {
    if (bundleIdentifiers.empty()) {
        return false;
    }
    std::set<std::string> identifiers;
    for (const std::string& identifier : bundleIdentifiers) {
        identifiers.insert(lowercased(identifier));
    }
    bool changed = false;
    // A copy, since the loop below erases from `unavailable_`.
    std::vector<NativeIconRequest> candidates(unavailable_.begin(), unavailable_.end());
    for (const auto& [request, lookup] : pending_) {
        candidates.push_back(request);
    }
    for (const NativeIconRequest& request : candidates) {
        if (!namesApplication(request, identifiers)) {
            continue;
        }
        // The erase stands left of `||` so that it runs even when `changed` is already true.
        changed = unavailable_.erase(request) > 0 || changed;
        if (pending_.contains(request)) {
            changed = applicationRetries_.insert(request).second || changed;
        }
    }
    for (auto image = images_.begin(); image != images_.end();) {
        if (namesApplication(image->first, identifiers)) {
            // The order entry goes first, because the key it is found by dies with the map entry.
            imageOrder_.remove(image->first);
            image = images_.erase(image);
            changed = true;
        } else {
            ++image;
        }
    }
    return changed;
}

} // namespace zelmar
