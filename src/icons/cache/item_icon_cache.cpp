#include "icons/cache/item_icon_cache.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"
#include "platform/files/bundles.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

namespace zelmar {
namespace {

constexpr std::size_t kLargestIconFile = 16 * 1024 * 1024;
constexpr const char* kArtworkPrefix = "artwork:";
constexpr const char* kApplicationPrefix = "application:";

std::string cacheKey(const ItemIconSource& source) {
    if (const auto* application = std::get_if<ApplicationIconSource>(&source)) {
        return kApplicationPrefix + application->bundleURL.path();
    }
    return kArtworkPrefix + artworkFileName(std::get<ItemArtwork>(source));
}

// The icon file names an Info.plist's icon key may mean: as given, or with the usual extensions.
std::vector<std::string> iconFileCandidates(const std::string& name) {
    if (name.find('.') != std::string::npos) {
        return {name};
    }
    return {name + ".icns", name + ".png", name};
}

// The icon key is the bundle's own text: only a plain file name stays inside its resources.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool pathIsAt(const std::string& path, const std::string& root) {
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

} // namespace

ItemIconCache::ItemIconCache(ItemIconCacheServices services, std::size_t byteBudget)
    : services_(std::move(services)), byteBudget_(byteBudget) {}

std::uint64_t ItemIconCache::observedIconRevision(const PalettePresentationItem&) const {
    // Every cell's icon changes with the generation: no icon has a revision of its own yet.
    return generation_.get();
}

Image ItemIconCache::resolveIcon(const PalettePresentationItem& cell, double, ItemCustomizationAppearance, bool, bool,
                                 double renderingSize) {
    const std::optional<ItemIconSource> source = itemIconSource(cell, trashIsFull_);
    if (!source) {
        return transparentSquare(renderingSize);
    }
    return load(*source);
}

Image ItemIconCache::applicationIcon(const std::optional<std::string>&, const ApplicationIconRequest& request, double,
                                     bool) {
    if (request.bundleURL) {
        return load(ApplicationIconSource{*request.bundleURL});
    }
    return load(ItemArtwork::application);
}

bool ItemIconCache::transitionArtworkIsReady(std::span<const PalettePresentationItem> items, double renderingSize,
                                             double preparationSize, ItemCustomizationAppearance appearance) {
    for (const PalettePresentationItem& item : items) {
        (void)observedIconRevision(item);
        (void)resolveIcon(item, preparationSize, appearance, false, false, renderingSize);
    }
    return true;
}

const Image& ItemIconCache::load(const ItemIconSource& source) {
    const std::string key = cacheKey(source);
    if (const auto found = entries_.find(key); found != entries_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second.recency);
        return found->second.image;
    }
    const auto* application = std::get_if<ApplicationIconSource>(&source);
    if (application && withoutOwnIcon_.contains(key)) {
        return load(ItemArtwork::application);
    }
    std::optional<Image> image =
        application ? loadApplicationIcon(application->bundleURL) : loadArtwork(std::get<ItemArtwork>(source));
    if (!image && application) {
        // Shown with the generic artwork, which is cached once for all of them.
        withoutOwnIcon_.insert(key);
        return load(ItemArtwork::application);
    }
    if (!image) {
        if (reportedFailures_.insert(key).second) {
            Loggers::windows.error("No icon could be read for %{public}s", key);
        }
        image = transparentSquare(32);
    }
    store(key, std::move(*image));
    return entries_.at(key).image;
}

std::optional<Image> ItemIconCache::loadApplicationIcon(const Url& bundleURL) const {
    if (!services_.bundles || !services_.fileSystem || !services_.imageCodec) {
        return std::nullopt;
    }
    const std::optional<platform::Bundle> bundle = services_.bundles->open(bundleURL);
    const PlistValue* iconFile = bundle ? bundle->infoValue("CFBundleIconFile") : nullptr;
    const std::string* iconName = iconFile ? iconFile->asString() : nullptr;
    if (!iconName || !isPlainFileName(*iconName)) {
        return std::nullopt;
    }
    for (const std::string& name : iconFileCandidates(*iconName)) {
        const Expected<Bytes, Error> bytes =
            services_.fileSystem->readFile(bundleURL.path() + "/Contents/Resources/" + name, kLargestIconFile);
        if (!bytes) {
            continue;
        }
        Expected<Image, Error> image = services_.imageCodec->decode(*bytes);
        if (image) {
            return std::move(*image);
        }
    }
    return std::nullopt;
}

std::optional<Image> ItemIconCache::loadArtwork(ItemArtwork artwork) const {
    if (!services_.readArtwork || !services_.imageCodec) {
        return std::nullopt;
    }
    const std::optional<Bytes> bytes = services_.readArtwork(artworkFileName(artwork));
    if (!bytes) {
        return std::nullopt;
    }
    Expected<Image, Error> image = services_.imageCodec->decode(*bytes);
    return image ? std::optional<Image>(std::move(*image)) : std::nullopt;
}

void ItemIconCache::store(const std::string& key, Image image) {
    cachedBytes_ += image.byteCost();
    recency_.push_front(key);
    entries_.insert_or_assign(key, Entry{std::move(image), recency_.begin()});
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
    reportedFailures_.clear();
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
        if (key.rfind(kApplicationPrefix, 0) != 0) {
            return false;
        }
        const std::string path = key.substr(std::string(kApplicationPrefix).size());
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& root) { return pathIsAt(path, root); });
    });
    advanceGeneration();
}

void ItemIconCache::invalidateApplicationIconSources(const std::set<std::string>&) {
    // Application icons are cached by bundle location; an updated bundle's icon is read again.
    dropWhere([](const std::string& key) { return key.rfind(kApplicationPrefix, 0) == 0; });
    advanceGeneration();
}

Image ItemIconCache::transparentSquare(double size) {
    const int pixels = std::clamp(static_cast<int>(std::ceil(std::isfinite(size) ? size : 1)), 1, 1024);
    std::optional<ImageRepresentation> representation = ImageRepresentation::filled(pixels, pixels, {});
    return Image({static_cast<double>(pixels), static_cast<double>(pixels)}, {std::move(*representation)});
}

} // namespace zelmar
