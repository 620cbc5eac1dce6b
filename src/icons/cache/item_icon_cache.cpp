#include "icons/cache/item_icon_cache.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "foundation/async/cancellation_flag.h"
#include "foundation/logging/loggers.h"
#include "platform/system/image_codec.h"

namespace zelmar {
namespace {

constexpr const char* kArtworkPrefix = "artwork:";
constexpr const char* kApplicationPrefix = "application:";

std::string cacheKey(const ItemIconSource& source) {
    if (const auto* application = std::get_if<ApplicationIconSource>(&source)) {
        return kApplicationPrefix + application->bundleURL.path();
    }
    return kArtworkPrefix + artworkFileName(std::get<ItemArtwork>(source));
}

bool isApplicationKey(const std::string& key) {
    return key.rfind(kApplicationPrefix, 0) == 0;
}

bool pathIsAt(const std::string& path, const std::string& root) {
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The pixels an icon is read at: twice the larger of its sizes (at least one point), rounded up.
int preparationPixelDimension(double size, double ceiling) {
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    const double points = std::max({finite(size), finite(ceiling), 1.0});
    return static_cast<int>(std::min(std::ceil(points * 2), static_cast<double>(platform::kMaxIconSourcePixels)));
}

int longerSide(const Image& image) {
    int side = 0;
    for (const ImageRepresentation& representation : image.representations()) {
        side = std::max({side, representation.pixelsWide(), representation.pixelsHigh()});
    }
    return side;
}

} // namespace

class ItemIconCache::LookupWork {
public:
    // False once the cache is gone: the lookup then does nothing.
    bool enter() {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        ++running_;
        return true;
    }
    void leave() {
        std::lock_guard lock(mutex_);
        if (--running_ == 0) {
            idle_.notify_all();
        }
    }
    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        idle_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    bool closed_ = false;
};

ItemIconCache::ItemIconCache(ItemIconCacheServices services, std::size_t byteBudget)
    : services_(std::make_shared<const ItemIconCacheServices>(std::move(services))), byteBudget_(byteBudget),
      work_(std::make_shared<LookupWork>()), lifetime_(std::make_shared<Lifetime>(Lifetime{this})) {}

ItemIconCache::~ItemIconCache() {
    for (auto& [key, lookup] : pending_) {
        lookup.cancellation->cancel();
    }
    work_->close();
}

std::uint64_t ItemIconCache::observedIconRevision(const PalettePresentationItem&) const {
    // Every cell's icon changes with the generation: no icon has a revision of its own yet.
    return generation_.get();
}

Image ItemIconCache::resolveIcon(const PalettePresentationItem& cell, double preparationSize,
                                 ItemCustomizationAppearance, bool, bool, double renderingSize) {
    const std::optional<ItemIconSource> source = itemIconSource(cell, trashIsFull_);
    if (!source) {
        return transparentSquare(renderingSize);
    }
    return load(*source, preparationPixelDimension(renderingSize, preparationSize), renderingSize);
}

Image ItemIconCache::applicationIcon(const std::optional<std::string>&, const ApplicationIconRequest& request,
                                     double size, bool) {
    const int pixelDimension = preparationPixelDimension(size, size);
    if (request.bundleURL) {
        return load(ApplicationIconSource{*request.bundleURL}, pixelDimension, size);
    }
    return load(ItemArtwork::application, pixelDimension, size);
}

bool ItemIconCache::transitionArtworkIsReady(std::span<const PalettePresentationItem> items, double renderingSize,
                                             double preparationSize, ItemCustomizationAppearance appearance) {
    bool ready = true;
    for (const PalettePresentationItem& item : items) {
        (void)observedIconRevision(item);
        (void)resolveIcon(item, preparationSize, appearance, false, false, renderingSize);
        if (const std::optional<ItemIconSource> source = itemIconSource(item, trashIsFull_)) {
            ready = ready && !isWaitingForIcon(cacheKey(*source));
        }
    }
    return ready;
}

bool ItemIconCache::isWaitingForIcon(const std::string& key) const {
    if (entries_.contains(key)) {
        return false;
    }
    if (isApplicationKey(key) && withoutOwnIcon_.contains(key)) {
        return isWaitingForIcon(cacheKey(ItemArtwork::application));
    }
    return pending_.contains(key);
}

Image ItemIconCache::load(const ItemIconSource& source, int pixelDimension, double renderingSize) {
    const std::string key = cacheKey(source);
    if (const auto found = entries_.find(key); found != entries_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second.recency);
        if (!found->second.isWhole && found->second.pixelDimension < pixelDimension) {
            ensureLookup(key, source, pixelDimension);
        }
        return found->second.image;
    }
    if (isApplicationKey(key) && withoutOwnIcon_.contains(key)) {
        return load(ItemArtwork::application, pixelDimension, renderingSize);
    }
    if (!unavailableArtwork_.contains(key)) {
        ensureLookup(key, source, pixelDimension);
    }
    return placeholder(renderingSize);
}

void ItemIconCache::ensureLookup(const std::string& key, const ItemIconSource& source, int pixelDimension) {
    if (const auto found = pending_.find(key); found != pending_.end()) {
        found->second.latestPixelDimension = std::max(found->second.latestPixelDimension, pixelDimension);
        return;
    }
    startLookup(key, source, pixelDimension);
}

void ItemIconCache::startLookup(const std::string& key, const ItemIconSource& source, int pixelDimension) {
    const std::uint64_t id = ++lastLookupID_;
    auto cancellation = std::make_shared<CancellationFlag>();
    pending_.insert_or_assign(key, PendingLookup{id, source, pixelDimension, pixelDimension, cancellation});
    services_->workQueue->post([services = services_, work = work_, failures = failedIconFiles_,
                                lifetime = std::weak_ptr<Lifetime>(lifetime_), cancellation, key, id, source,
                                pixelDimension] {
        if (cancellation->isCancelled() || !work->enter()) {
            return;
        }
        IconLookupResult result = lookUpIcon(*services, source, pixelDimension, *failures);
        services->mainExecutor->post([lifetime, key, id, result = std::move(result)] {
            if (const std::shared_ptr<Lifetime> owner = lifetime.lock()) {
                owner->cache->completeLookup(key, id, result);
            }
        });
        work->leave();
    });
}

void ItemIconCache::completeLookup(const std::string& key, std::uint64_t id, IconLookupResult result) {
    const auto found = pending_.find(key);
    if (found == pending_.end() || found->second.id != id) {
        // Dropped by an invalidation meanwhile.
        return;
    }
    const PendingLookup lookup = std::move(found->second);
    pending_.erase(found);
    if (!result.failedFiles.empty()) {
        auto failures = std::make_shared<FailedIconFiles>(*failedIconFiles_);
        for (auto& [path, identity] : result.failedFiles) {
            failures->insert_or_assign(path, identity);
        }
        failedIconFiles_ = std::move(failures);
    }
    if (result.image) {
        store(key, std::move(*result.image), lookup.pixelDimension);
        if (const Entry& entry = entries_.at(key);
            !entry.isWhole && lookup.latestPixelDimension > lookup.pixelDimension) {
            startLookup(key, lookup.source, lookup.latestPixelDimension);
        }
    } else if (const auto shown = entries_.find(key); shown != entries_.end()) {
        // A larger read found nothing: the smaller icon stays, and is not read again.
        shown->second.isWhole = true;
        return;
    } else if (isApplicationKey(key)) {
        // Shown with the generic artwork, which is cached once for all of them.
        withoutOwnIcon_.insert(key);
    } else {
        unavailableArtwork_.insert(key);
        Loggers::windows.error("No icon could be read for %{public}s", key);
    }
    advanceGeneration();
}

void ItemIconCache::store(const std::string& key, Image image, int pixelDimension) {
    if (const auto found = entries_.find(key); found != entries_.end()) {
        cachedBytes_ -= found->second.image.byteCost();
        recency_.erase(found->second.recency);
        entries_.erase(found);
    }
    const bool isWhole = longerSide(image) < pixelDimension;
    cachedBytes_ += image.byteCost();
    recency_.push_front(key);
    entries_.insert_or_assign(key, Entry{std::move(image), pixelDimension, isWhole, recency_.begin()});
    // The newest entry stays even when it alone passes the budget: it is being drawn.
    while (cachedBytes_ > byteBudget_ && recency_.size() > 1) {
        const std::string oldest = recency_.back();
        recency_.pop_back();
        const auto found = entries_.find(oldest);
        cachedBytes_ -= found->second.image.byteCost();
        entries_.erase(found);
    }
}

void ItemIconCache::dropWhere(const std::function<bool(const std::string& key)>& matches) {
    std::erase_if(withoutOwnIcon_, matches);
    std::erase_if(pending_, [&](const auto& lookup) {
        if (!matches(lookup.first)) {
            return false;
        }
        lookup.second.cancellation->cancel();
        return true;
    });
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (matches(entry->first)) {
            cachedBytes_ -= entry->second.image.byteCost();
            recency_.erase(entry->second.recency);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void ItemIconCache::advanceGeneration() {
    generation_.set(generation_.get() + 1);
}

void ItemIconCache::updateTrashState(bool isFull) {
    if (trashIsFull_ == isFull) {
        return;
    }
    trashIsFull_ = isFull;
    advanceGeneration();
}

void ItemIconCache::invalidateAll() {
    dropWhere([](const std::string&) { return true; });
    ++fullInvalidations_;
    advanceGeneration();
}

void ItemIconCache::setPresentationSettings(PresentationSettings settings) {
    if (settings == presentation_) {
        return;
    }
    presentation_ = settings;
    invalidateAll();
}

std::optional<Image> ItemIconCache::customIconImage(const CustomIconAssetReference& reference, bool,
                                                    double size) const {
    return loadCustomIcon_ ? loadCustomIcon_(reference, size) : std::nullopt;
}

void ItemIconCache::invalidateCustomIcons() {
    // Custom icons are not drawn yet; redrawing is all an invalidation means here.
    advanceGeneration();
}

void ItemIconCache::invalidateItemIconSources(const std::set<std::string>& paths) {
    dropWhere([&](const std::string& key) {
        if (!isApplicationKey(key)) {
            return false;
        }
        const std::string path = key.substr(std::string(kApplicationPrefix).size());
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& root) { return pathIsAt(path, root); });
    });
    advanceGeneration();
}

void ItemIconCache::invalidateApplicationIconSources(const std::set<std::string>&) {
    // Application icons are cached by bundle location; an updated bundle's icon is read again.
    dropWhere(isApplicationKey);
    advanceGeneration();
}

Image ItemIconCache::placeholder(double size) {
    // Cells that wait for their icon are drawn again and again meanwhile: they share one square.
    if (!placeholder_ || placeholder_->size().width != squareSide(size)) {
        placeholder_ = transparentSquare(size);
    }
    return *placeholder_;
}

int ItemIconCache::squareSide(double size) {
    return std::clamp(static_cast<int>(std::ceil(std::isfinite(size) ? size : 1)), 1, 1024);
}

Image ItemIconCache::transparentSquare(double size) {
    const int pixels = squareSide(size);
    std::optional<ImageRepresentation> representation = ImageRepresentation::filled(pixels, pixels, {});
    return Image({static_cast<double>(pixels), static_cast<double>(pixels)}, {std::move(*representation)});
}

} // namespace zelmar
