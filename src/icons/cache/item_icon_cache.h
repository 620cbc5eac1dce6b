#pragma once

// ItemIconCache: the one object that produces, caches and revises the icon of every palette cell.
// Main thread only. The palettes share one instance, made by the composition root and kept for the
// run; the application list of the settings windows makes its own, without special application
// and folder providers.
//
// - Reading. `resolveIcon` answers at once, never waiting for a load (icon_lookup.h); what is not
//   ready is started and the cell is drawn again through its revision when it is. A view reads its
//   cell's `iconRevision` and then resolves its icon, both inside observation tracking: a changed
//   source bumps exactly the revisions of the cells drawn from it (and `generation`), so exactly
//   those views draw again. Nothing pushes images into views.
// - Memory. Completed, source and rendered images share one budget of 64 MiB per instance, with
//   count limits per cache; completed icons and the custom icons of shown cells are protected from
//   eviction and leave with retention (`retainPresentedItems`).
// - Preparation. `prepareIcons` (and the transition warm-up `transitionArtworkIsReady`) warm a
//   palette's icons; a cell left waiting gets a pending entry whose 5-second deadline allows its
//   best fallback, logged once; the deadlines run only while a cell waits.
// - Changes. The invalidations drop what a change affects and bump what depends on it; the
//   providers report through change handlers that hold the cache weakly.
// - Threads. Everything here is main-thread state; native icons are read and decoded on their work
//   queue (workspace_icons.h), never on the main thread.

#include "icons/cache/custom/custom_icon_images.h"
#include "icons/cache/lookup/icon_lookup.h"
#include "icons/cache/lookup/icon_readiness.h"
#include "icons/cache/minimized_window_image_source.h"
#include "icons/cache/native/native_icon_lookups.h"
#include "icons/cache/production/item_image_production.h"
#include "icons/cache/sources/built_in_icons.h"
#include "icons/cache/sources/path_source_icons.h"
#include "icons/cache/state/icon_cache_state.h"

#include "foundation/observation/signal.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ItemIconCache : public std::enable_shared_from_this<ItemIconCache> {
public:
    using Cells = std::vector<PalettePresentationItem>;
    static constexpr std::int64_t kByteBudget = 64 * 1024 * 1024;

    // Wires the providers' change handlers, the icon appearance and the folder colour observation.
    static std::shared_ptr<ItemIconCache> create(ItemIconCacheEnvironment environment);
    ~ItemIconCache();
    ItemIconCache(const ItemIconCache&) = delete;
    ItemIconCache& operator=(const ItemIconCache&) = delete;

    Image resolveIcon(const PalettePresentationItem& item, double renderingSize, std::optional<double> preparationSize,
                      ItemCustomizationAppearance appearance, bool usesFastRendering, bool prefersCachedArtwork);
    // Observed: changes whenever the cell's icon may have.
    std::uint64_t iconRevision(const PalettePresentationItem& item);
    // The cell's presentation record, kept by whoever reads one cell's revision frame after frame.
    class RevisionHint {
        friend class ItemIconCache;
        std::shared_ptr<const PresentationRecord> record;
        std::uint64_t generation = 0;
    };
    // iconRevision(item), looking the record up only when `hint` is new or records were let go
    // since; `hint` serves this one item (an equal one) only.
    std::uint64_t iconRevision(const PalettePresentationItem& item, RevisionHint& hint);
    std::optional<SquircleJailbreakCandidate> squircleJailbreakCandidate(const PalettePresentationItem& item);
    // The folder provider's answer; none without a folder provider or before it read the folder.
    std::optional<bool> hasCustomFinderFolderIcon(const std::string& path) const;
    // Nothing while the asset's image is still being decoded (`isDecodingCustomIcon`); the icons that
    // asked for it are revised when it is back.
    std::optional<Image> customIconImage(const CustomIconAssetReference& reference, bool usesFastRendering,
                                         double renderingSize);
    bool isDecodingCustomIcon(const CustomIconAssetReference& reference) const { return custom_.isDecoding(reference); }
    Image iconForPath(const std::string& path, bool usesFastRendering, double size);

    bool prepareIcons(const Cells& cells, std::optional<double> ceiling, ItemCustomizationAppearance appearance,
                      IconPreparationMode mode, double size, DrawingShare* drawing = nullptr);
    bool prepareIconsForDisplay(const Cells& cells, std::optional<double> ceiling,
                                ItemCustomizationAppearance appearance, IconPreparationMode mode, double size,
                                DrawingShare* drawing = nullptr);
    bool transitionArtworkIsReady(const Cells& items, double renderingSize, double preparationSize,
                                  ItemCustomizationAppearance appearance);
    std::vector<std::string> pendingItemDescriptions(const Cells& cells);
    void allowFallbackIcons(const Cells& cells);
    void retainPresentedItems(const Cells& cells);

    void invalidateCustomIcons();
    void invalidateAllIcons();
    // Lets go of the rendered images no cell shows now, but those of the sizes given that a lookup
    // can still find: once the palettes are still, what they were drawn at in other windows and
    // sizes goes, and what the next magnification draws (its sizes given) stays. True when it kept
    // such a rendering that no cell shows.
    bool releaseRenderingsNotShown(const std::vector<double>& keptRenderingSizes = {});
    // The side, in points, of the images rendered for icons of `renderingSize`.
    static double renderedSide(double renderingSize);
    void itemIconSourcesChanged(const std::set<std::string>& paths);
    void applicationIconSourcesChanged(const std::set<std::string>& bundleIdentifiers);
    void trashStateDidChange(TrashState trash);

    // Whether this system can show a folder's full or empty state (system 26 on).
    bool supportsFolderIconState() const { return state_->supportsFolderIconState; }

    void setChooseLargestAppIconImage(bool choose);
    void setNeverShowFullFolder(bool never);
    void setNeverShowFullTrash(bool never);

    // The minimized windows' pictures, held weakly: given by the minimization coordinator while it runs.
    void setMinimizedWindowImageSource(std::weak_ptr<const MinimizedWindowImageSource> images);
    // Emitted with a watched folder's path when its contents changed.
    Signal<const std::string&>& watchedDirectoryChanged() { return watchedDirectoryChanged_; }

    // Observed.
    std::uint64_t generation() const { return state_->generation.get(); }
    std::uint64_t appearanceGeneration() const { return state_->appearanceGeneration.get(); }
    // Diagnostics and tests.
    IconCacheState& state() { return *state_; }
    std::int64_t cachedByteCount() const { return state_->imageMemoryBudget->retainedBytes(); }
    std::size_t presentationRecordCount() const { return state_->presentationRecords.size(); }
    std::size_t pendingIconCount() const { return state_->pendingPresentationIcons.size(); }

private:
    explicit ItemIconCache(ItemIconCacheEnvironment environment);
    void installHandlers();

    void forgetFolderIcons(const std::string& path);
    void invalidateNativeIcons(const std::string& path);
    void folderColorsDidChange();
    void applicationIconsDidChange(const std::optional<ApplicationIconCacheIdentity>& identity);
    void applyTrashAppearance(const IconComposerVariant& variant);
    void emptyCustomIconCaches();
    void bumpBothGenerations();

    std::shared_ptr<IconCacheState> state_;
    Signal<const std::string&> watchedDirectoryChanged_;
    NativeIconLookups native_;
    PathSourceIcons paths_;
    BuiltInIcons builtIn_;
    CustomIconImages custom_;
    ItemImageProduction production_;
    IconReadiness readiness_;
    IconLookup lookup_;
    std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)> makeFolderColorObservation_;
    ObservationHandle trashAppearanceObservation_;
};

} // namespace zelmar
