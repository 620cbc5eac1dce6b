#pragma once

// IconCacheState: everything an item icon cache stores, in one place, and the small operations
// every part of the cache shares: the preparation context of the icon being produced, the eight
// caches charged to its one 64 MiB budget, the presentation records and source revisions with the
// dependency recording and the revision passes over them, and the identities of a cell. Main
// thread only. The parts of the cache (its sources, custom icons, production, readiness, lookup,
// retention and invalidation) work on it; the cache owns it, and tasks hold it weakly.
//
// - Observed properties notify only when a write changes them; `folderColorObservation` on every
//   write; counters through their bumps.
// - `preparationPixelDimension`: twice the larger of the preparing size and ceiling, at least 1
//   point before doubling, rounded up. Sizes are taken as `iconSide` takes them (a non-finite one
//   is 1, none is larger than the largest icon), so the answer always fits.
// - A revision pass bumps every source revision whose dependency it affects, then once every
//   record that depends on an affected source (with the "Icon readiness changed" signpost event),
//   then `generation`, whether or not anything matched.

#include "icons/cache/identity/presentation_identity.h"
#include "icons/cache/minimized_window_image_source.h"
#include "icons/cache/native/native_icon_provider.h"
#include "icons/cache/records/icon_dependency.h"
#include "icons/cache/records/icon_records.h"
#include "icons/providers/application_icon_providing.h"
#include "icons/sources/applications/application_icon_findings.h"
#include "icons/sources/budget/icon_memory_budget.h"
#include "icons/sources/custom/custom_icon_image_loader.h"
#include "icons/sources/folders/folder_icon_providing.h"

#include "model/customization/icon_composer_variant.h"
#include "model/items/trash_state.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observed.h"
#include "platform/files/bundles.h"
#include "platform/files/security_scoped_resource_access.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

// Where a custom icon asset's image file is, and whether it is ready.
struct CustomIconAssetState {
    enum class Kind { ready, loading, unavailable };
    Kind kind = Kind::unavailable;
    std::optional<Url> url;

    static CustomIconAssetState ready(Url url) { return {Kind::ready, std::move(url)}; }
    static CustomIconAssetState loading() { return {Kind::loading, std::nullopt}; }
    static CustomIconAssetState unavailable() { return {Kind::unavailable, std::nullopt}; }
};

// A bundle of the system's CoreServices folder: its location and where its resources are.
struct SystemArtworkBundle {
    Url url;
    // The file of the resource `name` with `extension`, when the bundle has it.
    std::function<std::optional<Url>(const std::string& name, const std::string& extension)> urlForResource;
    // The image resource `name` (a PNG or an icon file of that name), decoded for `pixelDimension`.
    std::function<std::optional<Image>(const std::string& name, int pixelDimension)> imageResource;
};

// What the cache asks of the system synchronously, on the main thread.
struct SystemIconServices {
    // The workspace's icon of the folder content type.
    std::function<Image()> folderIcon;
    // A system symbol's image, when the system has it ("trash", "trash.fill" …).
    std::function<std::optional<Image>(const std::string& name)> symbolImage;
    // The system's named image of the full or empty Trash, when it has one.
    std::function<std::optional<Image>(bool isFull)> namedTrashImage;
    // Icon data (a Shortcut's, a volume's) decoded for `pixelDimension`; nothing when it cannot be.
    std::function<std::optional<Image>(const Bytes& data, int pixelDimension)> decodeIconData;
    // The image of an icon file (the Trash artwork), decoded for `pixelDimension`.
    std::function<std::optional<Image>(const Url& file, int pixelDimension)> readIconFile;
    // The bundle "CoreTypes.bundle" or "Dock.app" under CoreServices, loaded and logged as the system
    // artwork bundles are; called once per name.
    std::function<std::optional<SystemArtworkBundle>(const std::string& name)> loadSystemArtworkBundle;
};

// The system's icon appearance: its current variant, and its changes.
struct IconAppearanceSource {
    std::function<IconComposerVariant()> currentVariant;
    std::function<ObservationHandle(std::function<void()> onChange)> observe;
};

struct ItemIconCacheEnvironment {
    MainExecutor* mainExecutor = nullptr;
    // Where files from outside (custom icon assets) are read and decoded; outlives the cache.
    Executor* workQueue = nullptr;
    Clock* clock = nullptr;
    std::shared_ptr<NativeIconProviding> nativeIconProvider;
    // Absent for separate instances.
    std::shared_ptr<ApplicationIconProviding> applicationIconProvider;
    std::shared_ptr<FolderIconProviding> folderIconProvider;
    std::shared_ptr<ApplicationIconInspector> applicationIconInspector;
    std::function<CustomIconAssetState(const CustomIconAssetReference&)> customIconAssetState;
    std::shared_ptr<const CustomIconImageLoader> customIconImages;
    SystemIconServices system;
    IconAppearanceSource iconAppearance;
    // A folder colour observation calling its handler on every change; none where nothing reports
    // them.
    std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)> makeFolderColorObservation;
    SecurityScopedResourceAccess resourceAccess;
    bool supportsFolderIconState = true;
    std::int64_t byteBudget = 64 * 1024 * 1024;
    // The system's memory-pressure reports the budget follows; none: only what it is told.
    platform::MemoryPressure* memoryPressure = nullptr;
};

class PendingPresentationIcon;

class IconCacheState : public std::enable_shared_from_this<IconCacheState> {
public:
    explicit IconCacheState(ItemIconCacheEnvironment environment);
    ~IconCacheState();
    IconCacheState(const IconCacheState&) = delete;
    IconCacheState& operator=(const IconCacheState&) = delete;

    using ImageCache = IconMemoryCache<Image>;
    template <class T> using ObjectCache = IconMemoryCache<std::shared_ptr<const T>>;

    // The environment's services.
    MainExecutor& mainExecutor;
    Clock& clock;
    const SystemIconServices system;
    const std::shared_ptr<const CustomIconImageLoader> customIconImages;
    const std::shared_ptr<ApplicationIconInspector> applicationIconInspector;

    // Stored fields.
    std::weak_ptr<const MinimizedWindowImageSource> minimizedWindowImageSource;
    std::unordered_map<PresentationIdentity, std::shared_ptr<PresentationRecord>> presentationRecords;
    // Advances whenever records are let go: a record kept outside the map is still the map's while
    // this is unchanged, since a kept identity's record is never replaced.
    std::uint64_t presentationRecordsGeneration = 0;
    std::unordered_map<IconDependency, std::shared_ptr<IconRevision>> sourceRevisions;
    // The records that named each dependency while they were prepared: a revision asks only these
    // whether they still name it, instead of every record of a start's thousands. Made again from
    // the records whenever retention lets records go; a record that stopped naming a dependency
    // since is only asked in vain.
    std::unordered_map<IconDependency, std::unordered_map<const PresentationRecord*, std::weak_ptr<PresentationRecord>>>
        recordsByDependency;
    // How many records the last revision pass asked whether they name what it affects.
    std::size_t recordsAskedByLastRevision = 0;
    std::shared_ptr<PresentationRecord> preparingPresentation;
    ItemCustomizationAppearance preparingAppearance = ItemCustomizationAppearance::all;
    double preparingIconSize = 64;
    std::optional<double> preparingIconCeiling;
    std::unordered_map<std::string, std::string> pathSourceKeys;
    std::unordered_map<std::string, std::uint64_t> pathRenderingTokens;
    std::uint64_t nextRenderingToken = 0;
    Observed<std::uint64_t> appearanceGeneration{0};
    std::shared_ptr<IconMemoryBudget> imageMemoryBudget;
    std::unordered_map<std::string, std::unique_ptr<PendingPresentationIcon>> pendingPresentationIcons;
    Duration iconPreparationTimeout = std::chrono::seconds(5);
    // How the deadline waits; may fail (a cancellation ends the deadline silently).
    std::function<Task<void>(Duration)> sleepForIconPreparation;
    Observed<std::set<CustomIconAssetReference>> failedCustomIconAssets;
    std::function<CustomIconAssetState(const CustomIconAssetReference&)> customIconAssetState;
    std::shared_ptr<ApplicationIconProviding> applicationIconProvider;
    std::unordered_map<ApplicationIconCacheIdentity, std::uint64_t> applicationRenderingTokens;
    std::shared_ptr<FolderIconProviding> folderIconProvider;
    std::shared_ptr<NativeIconProviding> nativeIconProvider;
    // The placeholder of a generic native icon that is not ready.
    Image pendingNativeIcon = Image::empty({32, 32});
    Observed<std::shared_ptr<FolderIconObservation>> folderColorObservation;
    std::unordered_set<std::string> preparedFolderPaths;
    std::unordered_map<ApplicationIconRequest, ApplicationIconRecord> applicationIcons;
    SecurityScopedResourceAccess resourceAccess;
    Observed<std::uint64_t> generation{0};
    Observed<bool> chooseLargestAppIconImage{true};
    Observed<TrashState> trashState{TrashState::empty};
    Observed<bool> trashUsesDarkAppearance{false};
    IconAppearanceSource trashIconAppearance;
    Observed<bool> neverShowFullFolder{false};
    const bool supportsFolderIconState;
    Observed<bool> neverShowFullTrash{false};

    // The eight budgeted caches, made on first use.
    ObjectCache<CachedSourceIcon>& sourceCache();
    ImageCache& renderedCache();
    ObjectCache<CachedVolumeIcon>& volumeSourceCache();
    ObjectCache<PreparedCustomIcon>& customIconSourceCache();
    ImageCache& customIconRenderedCache();
    ObjectCache<PreparedCustomIcon>& activeCustomIcons();
    ObjectCache<CompletedPresentationIcon>& completedPresentationIcons();
    ImageCache& completedApplicationIcons();
    // The count limits, set at construction.
    void setCountLimits();
    // The completed presentation icons kept at least; the retention pass raises the limit to the
    // cells presented.
    static constexpr std::int64_t kCompletedPresentationIconLimit = 512;

    // The bundles "CoreTypes.bundle" and "Dock.app", located once and kept.
    const std::optional<SystemArtworkBundle>& systemArtworkBundle();
    const std::optional<SystemArtworkBundle>& dockApplicationBundle();

    std::int64_t preparationPixelDimension() const;
    // Bumps `generation` (not a read).
    void bumpGeneration();
    void bumpAppearanceGeneration();

    // Records and revisions.
    // Created, with adoption, when missing.
    const std::shared_ptr<PresentationRecord>& presentationRecord(const PalettePresentationItem& cell);
    std::uint64_t iconRevision(const PalettePresentationItem& cell);
    // The same, with the cell's record already at hand (a lookup per cell and frame saved).
    std::uint64_t iconRevision(const PalettePresentationItem& cell, const PresentationRecord& record);
    std::uint64_t combinedIconRevision(const std::vector<PalettePresentationItem>& cells);
    void recordDependency(const IconDependency& dependency);
    // Makes `recordsByDependency` again from the records kept.
    void indexRecordsByDependency();
    void reviseIcons(const std::function<bool(const IconDependency&)>& affects);
    void reviseIcons(const IconDependency& dependency);
    void reviseIcons(const std::string& path);
    void reviseIcons(const std::set<std::string>& paths);
    void reviseApplicationIcons(const std::vector<ApplicationIconRequest>& requests,
                                const std::set<std::string>& lowercasedBundleIdentifiers);
    void reviseApplicationIcons(const std::unordered_set<ApplicationIconRequest>& requests);

    // Identities.
    PresentationArtworkIdentity artworkIdentity(const PalettePresentationItem& cell,
                                                ItemCustomizationAppearance appearance);
    PresentationArtworkIdentity artworkIdentity(const PalettePresentationItem& cell, const PresentationRecord& record,
                                                ItemCustomizationAppearance appearance);
    FolderIconStyle effectiveFolderIconStyle(const ResolvedItem& resolved);
    PresentationRenderingSignature signature(const PalettePresentationItem& cell, double size,
                                             std::optional<double> ceiling, ItemCustomizationAppearance appearance,
                                             bool usesFastRendering);
    PresentationRenderingSignature signature(const PalettePresentationItem& cell, const PresentationRecord& record,
                                             double size, std::optional<double> ceiling,
                                             ItemCustomizationAppearance appearance, bool usesFastRendering);
    // The completed icon under the cell's presentation key, counted as a use.
    std::shared_ptr<const CompletedPresentationIcon> completedIcon(const PalettePresentationItem& cell);
    void storeCompletedIcon(const std::string& key, std::shared_ptr<const CompletedPresentationIcon> icon);

private:
    void adoptCompletedIcon(const PalettePresentationItem& cell, const PresentationIdentity& identity,
                            const std::string& key);

    std::unique_ptr<ObjectCache<CachedSourceIcon>> sourceCache_;
    std::unique_ptr<ImageCache> renderedCache_;
    std::unique_ptr<ObjectCache<CachedVolumeIcon>> volumeSourceCache_;
    std::unique_ptr<ObjectCache<PreparedCustomIcon>> customIconSourceCache_;
    std::unique_ptr<ImageCache> customIconRenderedCache_;
    std::unique_ptr<ObjectCache<PreparedCustomIcon>> activeCustomIcons_;
    std::unique_ptr<ObjectCache<CompletedPresentationIcon>> completedPresentationIcons_;
    std::unique_ptr<ImageCache> completedApplicationIcons_;
    std::optional<std::optional<SystemArtworkBundle>> systemArtworkBundle_;
    std::optional<std::optional<SystemArtworkBundle>> dockApplicationBundle_;
};

// Saves the preparation fields and gives them back when it goes, on every exit.
class PreparationScope {
public:
    explicit PreparationScope(IconCacheState& state)
        : state_(state), presentation_(state.preparingPresentation), appearance_(state.preparingAppearance),
          size_(state.preparingIconSize), ceiling_(state.preparingIconCeiling) {}
    ~PreparationScope() {
        state_.preparingPresentation = std::move(presentation_);
        state_.preparingAppearance = appearance_;
        state_.preparingIconSize = size_;
        state_.preparingIconCeiling = ceiling_;
    }
    PreparationScope(const PreparationScope&) = delete;
    PreparationScope& operator=(const PreparationScope&) = delete;

private:
    IconCacheState& state_;
    std::shared_ptr<PresentationRecord> presentation_;
    ItemCustomizationAppearance appearance_;
    double size_;
    std::optional<double> ceiling_;
};

// A non-finite ceiling counts as none.
std::optional<double> finiteCeiling(std::optional<double> ceiling);

} // namespace zelmar
