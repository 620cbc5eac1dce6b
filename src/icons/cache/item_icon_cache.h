#pragma once

// ItemIconCache: the icons palette cells show, loaded once and kept within a byte budget.
//
// - `resolveIcon` always answers an image: the cell's icon (an application's own icon file read
//   through its bundle's Info.plist and the image codec, or the bundled artwork for folders,
//   files, volumes, the Trash and Shortcuts), else a transparent square of the rendering size
//   (dividers and spacers, or artwork that cannot be read, which is logged once per source).
//   Loading is synchronous, so every icon is ready once asked for.
// - `observedIconRevision` reads the cache's generation under observation, so a view that draws an
//   icon redraws when the cache changes; every invalidation advances the generation.
// - Icons are evicted least recently used first once the cached bytes pass the budget.
// - The controller's operations (Trash state, invalidations, the directory whose icon changed)
//   keep the names the application controller calls.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/image/image.h"
#include "foundation/observation/observed.h"
#include "icons/cache/item_icon_source.h"
#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

namespace platform {
class Bundles;
class FileSystem;
class ImageCodec;
} // namespace platform

// An application whose icon is asked for on its own (a minimized window's badge).
struct ApplicationIconRequest {
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;
    std::optional<std::int32_t> processIdentifier;
    std::optional<double> launchOrdinal;

    bool operator==(const ApplicationIconRequest&) const = default;
};

struct ItemIconCacheServices {
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::Bundles> bundles;
    std::shared_ptr<const platform::ImageCodec> imageCodec;
    // The bytes of one bundled artwork file; nothing when it cannot be read.
    std::function<std::optional<Bytes>(const std::string& fileName)> readArtwork;
};

class ItemIconCache {
public:
    static constexpr std::size_t kDefaultByteBudget = 64 * 1024 * 1024;

    explicit ItemIconCache(ItemIconCacheServices services, std::size_t byteBudget = kDefaultByteBudget);
    ItemIconCache(const ItemIconCache&) = delete;
    ItemIconCache& operator=(const ItemIconCache&) = delete;

    // Observed: the cache's generation.
    std::uint64_t observedIconRevision(const PalettePresentationItem& cell) const;
    Image resolveIcon(const PalettePresentationItem& cell, double preparationSize,
                      ItemCustomizationAppearance appearance, bool usesFastRendering, bool prefersCachedArtwork,
                      double renderingSize);
    Image applicationIcon(const std::optional<std::string>& bundleIdentifier, const ApplicationIconRequest& request,
                          double size, bool usesFastRendering);
    // Reads every item's revision under observation and loads its icon; true (loading never waits).
    bool transitionArtworkIsReady(std::span<const PalettePresentationItem> items, double renderingSize,
                                  double preparationSize, ItemCustomizationAppearance appearance);

    // What the global settings ask of drawn icons; a change redraws every icon.
    struct PresentationSettings {
        bool chooseLargestAppIconImage = false;
        bool neverShowFullFolder = false;
        bool neverShowFullTrash = false;
        bool operator==(const PresentationSettings&) const = default;
    };
    void setPresentationSettings(PresentationSettings settings);
    const PresentationSettings& presentationSettings() const { return presentation_; }
    // A custom icon's image at `size` points; nothing while custom icons are not drawn, or when its
    // file cannot be read.
    std::optional<Image> customIconImage(const CustomIconAssetReference& reference, bool usesFastRendering,
                                         double size) const;
    using CustomIconLoader = std::function<std::optional<Image>(const CustomIconAssetReference&, double size)>;
    void setCustomIconLoader(CustomIconLoader loader) { loadCustomIcon_ = std::move(loader); }

    void updateTrashState(bool isFull);
    void invalidateAll();
    void invalidateCustomIcons();
    void invalidateItemIconSources(const std::set<std::string>& paths);
    void invalidateApplicationIconSources(const std::set<std::string>& bundleIdentifiers);
    // A watched directory whose icon changed, with its path.
    Observed<std::optional<std::string>> directoryIconDidChange;

    std::uint64_t generation() const { return generation_.get(); }
    std::size_t cachedByteCount() const { return cachedBytes_; }
    std::size_t cachedIconCount() const { return entries_.size(); }
    // How often every icon was dropped at once.
    std::uint64_t fullInvalidationCount() const { return fullInvalidations_; }

private:
    struct Entry {
        Image image;
        std::list<std::string>::iterator recency;
    };

    const Image& load(const ItemIconSource& source);
    std::optional<Image> loadApplicationIcon(const Url& bundleURL) const;
    std::optional<Image> loadArtwork(ItemArtwork artwork) const;
    void store(const std::string& key, Image image);
    void dropWhere(const std::function<bool(const std::string& key)>& matches);
    void advanceGeneration();
    static Image transparentSquare(double size);

    ItemIconCacheServices services_;
    std::size_t byteBudget_;
    Observed<std::uint64_t> generation_{0};
    bool trashIsFull_ = false;
    PresentationSettings presentation_;
    CustomIconLoader loadCustomIcon_;
    std::unordered_map<std::string, Entry> entries_;
    // Most recently used first.
    std::list<std::string> recency_;
    std::size_t cachedBytes_ = 0;
    std::uint64_t fullInvalidations_ = 0;
    std::set<std::string> reportedFailures_;
    // Applications whose own icon could not be read.
    std::set<std::string> withoutOwnIcon_;
};

} // namespace zelmar
