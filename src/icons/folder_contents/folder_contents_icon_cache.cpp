/*
 * Icon requests are answered from two stores: finished bitmaps under a text key, and running loads
 * in `pending_`. `icon` looks in the first, then joins or starts an entry in the second; `load`
 * awaits `loadImage` and moves its outcome across if that entry is still current. `invalidate`
 * empties both and replaces the loader, so a late result finds its entry gone and is dropped.
 * Placeholders share the bitmap store but are made synchronously.
 */
#include "icons/folder_contents/folder_contents_icon_cache.h"

#include "foundation/async/cancellation.h"
#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"

#include <cmath>

namespace zelmar {

namespace {

std::string optionalText(const std::optional<std::chrono::system_clock::time_point>& date) {
    return date ? std::to_string(date->time_since_epoch().count()) : "-";
}

template <class T> std::string optionalNumber(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "-";
}

// One bitmap of exactly `pixels` wide, shown `dimension` points wide.
std::optional<Image> squareBitmap(const Image& image, double dimension, std::int64_t pixels) {
    // Clamped before the narrowing to int: 0 pixels becomes 1 and 5000 becomes 4096.
    const int side = static_cast<int>(std::clamp<std::int64_t>(pixels, 1, 4096));
    std::optional<ImageRepresentation> bitmap = rasterized(image, side, side);
    if (!bitmap) {
        return std::nullopt;
    }
    return Image({dimension, dimension}, {std::move(*bitmap)});
}

double positiveOrOne(double value) {
    return std::isfinite(value) && value > 0 ? value : 1;
}

} // namespace

// The URL is preceded by its length, so a "|" inside it cannot be mistaken for a field separator.
// The "#item:" prefix keeps these keys apart from the "#placeholder:" ones in the same store. The
// hints' capture time is left out: hints that differ in nothing else find the same image.
std::string FolderContentsIconCache::Request::key() const {
    return "#item:" + std::to_string(url.absoluteString().size()) + ":" + url.absoluteString() + "|" +
           doubleDescription(dimension) + "|" + std::to_string(pixelDimension) + "|" + std::string(rawValue(kind)) +
           "|" + optionalNumber(appearanceHints.labelNumber) + "|" +
           optionalNumber(appearanceHints.mayHaveExtendedAttributes) + "|" + optionalText(dateModified) + "|" +
           optionalText(dateAttributesModified) + "|" + optionalText(dateCreated) + "|" + optionalNumber(size);
}

std::shared_ptr<FolderContentsIconCache> FolderContentsIconCache::create(Services services) {
    std::shared_ptr<FolderContentsIconCache> cache(new FolderContentsIconCache(std::move(services)));
    // Must follow construction: `weak_from_this` yields an empty pointer until a shared_ptr owns
    // the object, and the loader's callback would then do nothing.
    cache->configureLoader();
    if (cache->services_.makeFolderColorObservation) {
        const std::weak_ptr<FolderContentsIconCache> weak = cache;
        cache->folderColorObservation_ = cache->services_.makeFolderColorObservation([weak] {
            if (const std::shared_ptr<FolderContentsIconCache> self = weak.lock()) {
                self->invalidate();
            }
        });
    }
    return cache;
}

// The initialisers read `services_`, not the moved-from parameter, and rely on the declaration
// order: `services_`, then `budget_`, then `images_` and `loader_`.
FolderContentsIconCache::FolderContentsIconCache(Services services)
    : services_(std::move(services)),
      budget_(std::make_shared<IconMemoryBudget>(services_.byteLimit, services_.observesMemoryPressure,
                                                 services_.memoryPressure)),
      images_(budget_, false, [](const Image& image) { return std::vector<Image>{image}; }),
      loader_(services_.makeLoader()) {}

FolderContentsIconCache::~FolderContentsIconCache() {
    if (folderColorObservation_) {
        folderColorObservation_->cancel();
    }
    for (auto& [request, lookup] : pending_) {
        if (lookup->task) {
            lookup->task->cancel();
        }
    }
}

void FolderContentsIconCache::configureLoader() {
    if (auto* configurable = dynamic_cast<FolderContentsIconLoading*>(loader_.get())) {
        // Handed over before `didChange` is installed, so a change reported from inside this call
        // cannot start another invalidation through this cache.
        configurable->setNeverShowFullFolder(neverShowFullFolder.get());
        const std::weak_ptr<FolderContentsIconCache> weak = weak_from_this();
        configurable->didChange = [weak] {
            if (const std::shared_ptr<FolderContentsIconCache> self = weak.lock()) {
                self->invalidate();
            }
        };
    }
}

void FolderContentsIconCache::setNeverShowFullFolder(bool value) {
    if (value == neverShowFullFolder.get()) {
        return;
    }
    // Stored before `invalidate`, because `configureLoader` reads it from here to set up the next
    // loader.
    neverShowFullFolder.set(value);
    invalidate();
}

void FolderContentsIconCache::invalidate() {
    // Loads started from now on receive this time and use it to tell which hints are stale.
    appearanceHintsInvalidatedAt_ = services_.clock->now();
    for (auto& [request, lookup] : pending_) {
        if (lookup->task) {
            lookup->task->cancel();
        }
    }
    // Forgetting the entries is what shuts overtaken loads out, even one that ignores its
    // cancellation. Waiting callers hold their own `Lookup`, whose image stays empty.
    pending_.clear();
    images_.removeAllObjects();
    if (auto* configurable = dynamic_cast<FolderContentsIconLoading*>(loader_.get())) {
        // `makeLoader` may hand back the same loader, and running loads may keep the old one
        // alive; either way it must not call into the cache during the change.
        configurable->didChange = nullptr;
    }
    loader_ = services_.makeLoader();
    configureLoader();
    // Raised last, so whoever reacts by asking again meets the empty store and the new loader.
    generation.set(generation.get() + 1);
}

std::optional<Image> FolderContentsIconCache::cachedIcon(const Request& request) const {
    return images_.object(request.key());
}

Task<std::optional<Image>> FolderContentsIconCache::icon(Request request, std::optional<Url> accessURL) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    if (std::optional<Image> cached = images_.object(request.key())) {
        co_return cached;
    }
    // `accessURL` is not part of the request: callers that join a running load share the access
    // URL of the one that started it.
    std::shared_ptr<Lookup>& entry = pending_[request];
    if (!entry) {
        entry = std::make_shared<Lookup>();
        entry->task = spawn(*services_.main,
                            load(weak_from_this(), request, loader_, accessURL, appearanceHintsInvalidatedAt_, entry));
    }
    // `entry` refers into the map and dangles once the load erases it, so the wait needs an owning
    // copy.
    const std::shared_ptr<Lookup> lookup = entry;
    if (lookup->task) {
        const TaskHandle<void> task = *lookup->task;
        try {
            co_await task;
        } catch (const CancellationError&) {
            // The load was cancelled by an invalidation: this caller gets nothing.
        }
    }
    // This is the caller's own cancellation; the shared load is not stopped here and can still
    // serve the others.
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return lookup->image;
}

Task<void> FolderContentsIconCache::load(std::weak_ptr<FolderContentsIconCache> weak, Request request,
                                         std::shared_ptr<NativeIconLoading> loader, std::optional<Url> accessURL,
                                         std::optional<Instant> invalidatedAt, std::shared_ptr<Lookup> lookup) {
    // Compares the `Lookup` pointer, not just the request: after an invalidation the same request
    // may be pending again under a new `Lookup`, and the older load must neither fill nor erase
    // that one.
    const auto isCurrent = [&](const std::shared_ptr<FolderContentsIconCache>& cache) {
        if (!cache) {
            return false;
        }
        const auto found = cache->pending_.find(request);
        return found != cache->pending_.end() && found->second == lookup;
    };
    if (!isCurrent(weak.lock())) {
        co_return;
    }
    std::optional<Image> image = co_await loadImage(request, std::move(loader), std::move(accessURL), invalidatedAt);
    // Locked again after the wait, since the load does not keep the cache alive while it runs.
    // Waiters read `lookup->image`, so they get the icon whatever the budget does with the stored
    // copy.
    if (const std::shared_ptr<FolderContentsIconCache> cache = weak.lock(); isCurrent(cache)) {
        lookup->image = image;
        if (image) {
            cache->images_.setObject(*image, request.key());
        }
        cache->pending_.erase(request);
    }
}

Task<std::optional<Image>> FolderContentsIconCache::loadImage(Request request,
                                                              std::shared_ptr<NativeIconLoading> loader,
                                                              std::optional<Url> accessURL,
                                                              std::optional<Instant> invalidatedAt) {
    const NativeIconRequest file = NativeIconRequest::file(request.url, std::move(accessURL));
    FolderContentsAppearanceHints hints = request.appearanceHints;
    // Hints without a capture time, or captured at or before the invalidation, are replaced by
    // empty ones. With an invalidation at 50, hints from 50 are dropped and those from 51 kept. If
    // nothing was invalidated yet, all hints pass.
    if (invalidatedAt && (!hints.capturedAt || *hints.capturedAt <= *invalidatedAt)) {
        hints = {};
    }
    std::optional<NativeIconResult> result;
    if (auto* folderContents = dynamic_cast<FolderContentsIconLoading*>(loader.get())) {
        result = co_await folderContents->loadFolderContentsIcon(file, request.kind == FolderContentsIconKind::folder,
                                                                 hints, request.pixelDimension);
    } else {
        result = co_await loader->loadIcon(file, request.pixelDimension, false);
    }
    if (!result) {
        if (!currentTaskIsCancelled()) {
            Loggers::items.error("Could not load folder contents icon for %{public}s at %{public}ld pixels",
                                 request.url.path(), static_cast<long>(request.pixelDimension));
        }
        co_return std::nullopt;
    }
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return squareBitmap(result->image, request.dimension, request.pixelDimension);
}

std::optional<Image> FolderContentsIconCache::placeholderIcon(FolderContentsIconKind kind, double dimension,
                                                              double scale) {
    const double d = positiveOrOne(dimension);
    const double s = positiveOrOne(scale);
    // The cap comes before the cast, so even an infinite product fits. 20 points at scale 2 give
    // 40 pixels; 20.5 at 1.5 give 30.75, rounded up to 31.
    const std::int64_t p = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(std::min(d * s, 4096.0))));
    // Points and pixels are both in the key: 40 points at scale 1 and 20 at scale 2 are both 40
    // pixels wide but differ in point size.
    const std::string key = "#placeholder:" + std::string(rawValue(kind)) + "|" + doubleDescription(d == 0 ? 0.0 : d) +
                            "|" + std::to_string(p);
    if (std::optional<Image> cached = images_.object(key)) {
        return cached;
    }
    std::optional<Image> generic =
        services_.genericIcon ? services_.genericIcon(kind, static_cast<int>(p)) : std::nullopt;
    std::optional<Image> image = generic ? squareBitmap(*generic, d, p) : std::nullopt;
    // A failure is not stored, so the next call tries again.
    if (!image) {
        Loggers::items.error("Could not render generic folder contents icon for %{public}s at %{public}ld pixels",
                             rawValue(kind), static_cast<long>(p));
        return std::nullopt;
    }
    images_.setObject(*image, key);
    return image;
}

} // namespace zelmar
