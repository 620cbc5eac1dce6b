#pragma once

// ItemIconCache: the icons palette cells show, loaded in the background and kept within a byte
// budget.
//
// - `resolveIcon` always answers at once, without reading or decoding anything: the cell's icon
//   when it is cached (an application's own icon file read through its bundle's Info.plist, or the
//   bundled artwork for folders, files, volumes, the Trash and Shortcuts), else a transparent
//   square of the rendering size (dividers and spacers; a cell whose icon is still loading; artwork
//   that cannot be read, which is logged once per source).
// - A missing icon starts one lookup (item_icon_loader.h) on the work queue; later asks join it.
//   Its answer is handed back on the main executor, stored, and the generation advances, so that
//   views draw again and find it. An icon is read for the pixel size asked for (twice the larger of
//   the preparation and rendering sizes); a larger size asked for later reads it again, while the
//   smaller one is shown.
// - An application whose icon cannot be read shows the generic application artwork. The icon
//   files whose decode failed or was refused are remembered with their identity, so that asking
//   again (after an eviction or an invalidation) does not decode them again until they change.
// - `observedIconRevision` reads the cache's generation under observation, so a view that draws an
//   icon redraws when the cache changes; every invalidation advances the generation.
// - Icons are evicted least recently used first once the cached bytes pass the budget.
// - The controller's operations (Trash state, invalidations, the directory whose icon changed)
//   keep the names the application controller calls. An invalidation drops the lookups under way
//   for what it names; their answers are ignored.
// - Destroying the cache waits for the lookups that are running (never for queued ones), so none
//   outlives the services it reads through.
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
#include "icons/cache/item_icon_loader.h"
#include "icons/cache/item_icon_source.h"
#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class CancellationFlag;

// An application whose icon is asked for on its own (a minimized window's badge).
struct ApplicationIconRequest {
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;
    std::optional<std::int32_t> processIdentifier;
    std::optional<double> launchOrdinal;

    bool operator==(const ApplicationIconRequest&) const = default;
};

class ItemIconCache {
public:
    static constexpr std::size_t kDefaultByteBudget = 64 * 1024 * 1024;

    explicit ItemIconCache(ItemIconCacheServices services, std::size_t byteBudget = kDefaultByteBudget);
    ~ItemIconCache();
    ItemIconCache(const ItemIconCache&) = delete;
    ItemIconCache& operator=(const ItemIconCache&) = delete;

    // Observed: the cache's generation.
    std::uint64_t observedIconRevision(const PalettePresentationItem& cell) const;
    Image resolveIcon(const PalettePresentationItem& cell, double preparationSize,
                      ItemCustomizationAppearance appearance, bool usesFastRendering, bool prefersCachedArtwork,
                      double renderingSize);
    Image applicationIcon(const std::optional<std::string>& bundleIdentifier, const ApplicationIconRequest& request,
                          double size, bool usesFastRendering);
    // Reads every item's revision under observation and starts loading its icon; true once no item
    // waits for its first icon (a larger read of an icon already shown does not hold a transition,
    // nor does an icon that could not be read: it shows its fallback).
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
    // Lookups under way.
    std::size_t pendingIconCount() const { return pending_.size(); }
    // How often every icon was dropped at once.
    std::uint64_t fullInvalidationCount() const { return fullInvalidations_; }

private:
    struct Entry {
        Image image;
        // The pixel size it was read for; a source smaller than that was read whole.
        int pixelDimension = 0;
        bool isWhole = false;
        std::list<std::string>::iterator recency;
    };
    struct PendingLookup {
        std::uint64_t id = 0;
        ItemIconSource source;
        int pixelDimension = 0;
        // The largest size asked for while it runs.
        int latestPixelDimension = 0;
        std::shared_ptr<CancellationFlag> cancellation;
    };
    // What the cache's lookups share with it: whether it still takes answers, and how many run.
    class LookupWork;
    // Held weakly by the answers on their way to the main executor.
    struct Lifetime {
        ItemIconCache* cache;
    };

    Image load(const ItemIconSource& source, int pixelDimension, double renderingSize);
    // No icon is shown for the key yet, and one is being read.
    bool isWaitingForIcon(const std::string& key) const;
    void ensureLookup(const std::string& key, const ItemIconSource& source, int pixelDimension);
    void startLookup(const std::string& key, const ItemIconSource& source, int pixelDimension);
    void completeLookup(const std::string& key, std::uint64_t id, IconLookupResult result);
    void store(const std::string& key, Image image, int pixelDimension);
    void dropWhere(const std::function<bool(const std::string& key)>& matches);
    void advanceGeneration();
    Image placeholder(double size);
    static int squareSide(double size);
    static Image transparentSquare(double size);

    std::shared_ptr<const ItemIconCacheServices> services_;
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
    std::unordered_map<std::string, PendingLookup> pending_;
    std::uint64_t lastLookupID_ = 0;
    std::shared_ptr<const FailedIconFiles> failedIconFiles_ = std::make_shared<const FailedIconFiles>();
    // Bundled artwork that could not be read (logged once); it does not change while we run.
    std::set<std::string> unavailableArtwork_;
    // Applications whose own icon could not be read.
    std::set<std::string> withoutOwnIcon_;
    std::optional<Image> placeholder_;
    std::shared_ptr<LookupWork> work_;
    std::shared_ptr<Lifetime> lifetime_;
};

} // namespace zelmar
