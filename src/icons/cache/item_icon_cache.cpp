/*
 * Serves item icons and keeps every cached form of them in step with changes to their sources.
 * Lookups and preparation are forwarded to member parts that all work on one shared
 * IconCacheState. Changes arrive through provider callbacks, observations or direct calls; each
 * handler drops the affected entries first and only then revises the dependent icons or bumps the
 * generations, so that a new lookup does not find the old artwork. Instances come from create,
 * because the callbacks hold weak pointers to the cache.
 */
#include "icons/cache/item_icon_cache.h"

#include "icons/cache/sources/rendering_keys.h"

#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/lookup/icon_retention.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/standardized_path.h"

#include "foundation/observation/observation_tracking.h"

#include "foundation/text/text.h"
#include <algorithm>
#include <array>
#include <unordered_set>

namespace zelmar {

namespace {

// The 24 folder icon request keys of a path: each style, each label variant.
std::vector<std::string> folderKeyVariants(const std::string& path) {
    std::vector<std::string> keys;
    for (const FolderIconStyle style : {FolderIconStyle::automatic, FolderIconStyle::empty, FolderIconStyle::full}) {
        for (const std::optional<FolderLabelColor>& label : kFolderLabelVariants) {
            // The generic folder has keys of its own, made without a path, so its placeholder path
            // must not go through forFolder.
            keys.push_back(path == kGenericFolderPath ? FolderIconRequest::generic(label, style).cacheKey()
                                                      : FolderIconRequest::forFolder(path, label, style).cacheKey());
        }
    }
    return keys;
}

// Whether a provided application icon's rendering token survives a changed-paths pass.
bool keepsApplicationRenderingToken(const ApplicationIconCacheIdentity& identity,
                                    const std::vector<ApplicationIconRequest>& removed,
                                    const std::set<std::string>& changedPaths) {
    // A token goes when its identity matches a request being removed, even if its own location is
    // not among the changed paths.
    if (std::any_of(removed.begin(), removed.end(),
                    [&](const ApplicationIconRequest& request) { return identity.matches(request); })) {
        return false;
    }
    if (const auto* application = std::get_if<ApplicationIconCacheIdentity::Application>(&identity.value())) {
        return !changedPaths.contains(standardizedPath(application->url));
    }
    if (const auto* executable = std::get_if<ApplicationIconCacheIdentity::Executable>(&identity.value())) {
        return !changedPaths.contains(standardizedPath(executable->url));
    }
    // An identity that is neither an application nor an executable location cannot be matched to a
    // path, so its token stays.
    return true;
}

// The paths must already be standardized, as only the URL is converted here. The match is on the
// whole path: a change to a file inside a bundle does not name the bundle. An absent URL names
// nothing.
bool namesPath(const std::optional<Url>& url, const std::set<std::string>& paths) {
    return url && paths.contains(standardizedPath(*url));
}

} // namespace

// Handlers are installed after construction because weak_from_this yields a usable pointer only
// once a shared_ptr owns the object.
std::shared_ptr<ItemIconCache> ItemIconCache::create(ItemIconCacheEnvironment environment) {
    std::shared_ptr<ItemIconCache> cache(new ItemIconCache(std::move(environment)));
    cache->installHandlers();
    return cache;
}

// The parts keep working on the state object made here, so it has to exist before them. The
// environment is copied into the state, which leaves its work queue and observation factory
// available to the later initializers.
ItemIconCache::ItemIconCache(ItemIconCacheEnvironment environment)
    : state_(std::make_shared<IconCacheState>(environment)), native_(*state_), paths_(*state_, native_),
      builtIn_(*state_), custom_(*state_, environment.workQueue), production_(*state_, native_, paths_, builtIn_),
      readiness_(*state_, native_, paths_, custom_, production_),
      lookup_(*state_, native_, custom_, production_, readiness_),
      makeFolderColorObservation_(std::move(environment.makeFolderColorObservation)) {
    state_->setCountLimits();
}

ItemIconCache::~ItemIconCache() {
    // The providers outlive no cache of theirs: they no longer report to it.
    state_->nativeIconProvider->iconDidChange = nullptr;
    // The application and folder providers are optional and are checked before each use; the
    // native provider is required and used without a check.
    if (state_->applicationIconProvider) {
        state_->applicationIconProvider->iconDidChange = nullptr;
    }
    if (state_->folderIconProvider) {
        state_->folderIconProvider->iconDidChange = nullptr;
        state_->folderIconProvider->genericIconDidChange = nullptr;
        state_->folderIconProvider->directoryDidChange = nullptr;
    }
}

// Each callback captures a weak pointer and locks it when it runs. A strong one would make the
// cache keep itself alive through its own providers, and a late callback finds an expired pointer
// and does nothing.
void ItemIconCache::installHandlers() {
    const std::weak_ptr<ItemIconCache> weak = weak_from_this();
    IconCacheState& state = *state_;
    // Stores the current appearance before observing starts, because applyTrashAppearance ignores
    // a value equal to the stored one and would otherwise compare with a default.
    if (state.trashIconAppearance.currentVariant) {
        state.trashUsesDarkAppearance.setSilently(state.trashIconAppearance.currentVariant().appearance ==
                                                  IconComposerAppearance::dark);
    }
    if (state.trashIconAppearance.observe) {
        trashAppearanceObservation_ = state.trashIconAppearance.observe([weak] {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock();
                cache && cache->state_->trashIconAppearance.currentVariant) {
                cache->applyTrashAppearance(cache->state_->trashIconAppearance.currentVariant());
            }
        });
    }
    if (makeFolderColorObservation_) {
        state.folderColorObservation.setAlwaysNotify(makeFolderColorObservation_([weak] {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
                cache->folderColorsDidChange();
            }
        }));
    }
    state.nativeIconProvider->iconDidChange = [weak](const std::optional<NativeIconRequest>& request) {
        if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
            // No request means that any native icon may have changed, so the predicate accepts
            // every dependency. With a request, only icons that depend on it are revised.
            if (!request) {
                cache->state_->reviseIcons([](const IconDependency&) { return true; });
            } else {
                cache->state_->reviseIcons(IconDependency::native(*request));
            }
        }
    };
    if (state.applicationIconProvider) {
        state.applicationIconProvider->iconDidChange = [weak](const std::optional<ApplicationIconCacheIdentity>& id) {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
                cache->applicationIconsDidChange(id);
            }
        };
    }
    if (state.folderIconProvider) {
        state.folderIconProvider->iconDidChange = [weak](const std::string& path) {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
                // The path is standardized once, so that the three steps agree on the same
                // spelling. The revision comes last, after the old native and folder entries are
                // gone.
                const std::string standardized = standardizedPath(path);
                cache->invalidateNativeIcons(standardized);
                cache->forgetFolderIcons(standardized);
                cache->state_->reviseIcons(standardized);
            }
        };
        state.folderIconProvider->genericIconDidChange = [weak] {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
                cache->forgetFolderIcons(kGenericFolderPath);
                cache->state_->reviseIcons(IconDependency::genericFolder());
            }
        };
        // Passes the event on to listeners without touching a cached icon; icon changes come
        // through iconDidChange.
        state.folderIconProvider->directoryDidChange = [weak](const std::string& path) {
            if (const std::shared_ptr<ItemIconCache> cache = weak.lock()) {
                cache->watchedDirectoryChanged_.emit(path);
            }
        };
    }
}

Image ItemIconCache::resolveIcon(const PalettePresentationItem& item, double renderingSize,
                                 std::optional<double> preparationSize, ItemCustomizationAppearance appearance,
                                 bool usesFastRendering, bool prefersCachedArtwork) {
    return lookup_.resolveIcon(item, renderingSize, preparationSize, appearance, usesFastRendering,
                               prefersCachedArtwork);
}

std::uint64_t ItemIconCache::iconRevision(const PalettePresentationItem& item) {
    return state_->iconRevision(item);
}

// Spares the record lookup when the same cell is asked again. The caller keeps the hint and must
// use it for one presentation only, since nothing here checks that its record belongs to the item.
std::uint64_t ItemIconCache::iconRevision(const PalettePresentationItem& item, RevisionHint& hint) {
    if (item.isMinimizedWindow()) {
        // A window's revision is its image version; it has no record to keep.
        return state_->iconRevision(item);
    }
    // A changed generation means the held record may no longer be the one in use, so it is fetched
    // again.
    if (!hint.record || hint.generation != state_->presentationRecordsGeneration) {
        hint.record = state_->presentationRecord(item);
        // Read after the lookup, so that a change the lookup itself makes to the generation is
        // already included.
        hint.generation = state_->presentationRecordsGeneration;
    }
    return state_->iconRevision(item, *hint.record);
}

// An empty result means that there is no folder provider to ask, which differs from false, the
// answer that the folder has no custom icon.
std::optional<bool> ItemIconCache::hasCustomFinderFolderIcon(const std::string& path) const {
    if (!state_->folderIconProvider) {
        return std::nullopt;
    }
    return state_->folderIconProvider->hasCustomFinderFolderIcon(Url::fileURL(path));
}

std::optional<SquircleJailbreakCandidate>
ItemIconCache::squircleJailbreakCandidate(const PalettePresentationItem& item) {
    return lookup_.squircleJailbreakCandidate(item);
}

std::optional<Image> ItemIconCache::customIconImage(const CustomIconAssetReference& reference, bool usesFastRendering,
                                                    double renderingSize) {
    return custom_.customIconImage(reference, usesFastRendering, renderingSize);
}

Image ItemIconCache::iconForPath(const std::string& path, bool usesFastRendering, double size) {
    return paths_.iconForPath(path, usesFastRendering, size);
}

bool ItemIconCache::prepareIcons(const Cells& cells, std::optional<double> ceiling,
                                 ItemCustomizationAppearance appearance, IconPreparationMode mode, double size,
                                 DrawingShare* drawing) {
    return lookup_.prepareIcons(cells, ceiling, appearance, mode, size, drawing);
}

bool ItemIconCache::prepareIconsForDisplay(const Cells& cells, std::optional<double> ceiling,
                                           ItemCustomizationAppearance appearance, IconPreparationMode mode,
                                           double size, DrawingShare* drawing) {
    return lookup_.prepareIconsForDisplay(cells, ceiling, appearance, mode, size, drawing);
}

bool ItemIconCache::transitionArtworkIsReady(const Cells& items, double renderingSize, double preparationSize,
                                             ItemCustomizationAppearance appearance) {
    return lookup_.transitionArtworkIsReady(items, renderingSize, preparationSize, appearance);
}

std::vector<std::string> ItemIconCache::pendingItemDescriptions(const Cells& cells) {
    return lookup_.pendingItemDescriptions(cells);
}

void ItemIconCache::allowFallbackIcons(const Cells& cells) {
    lookup_.allowFallbackIcons(cells);
}

void ItemIconCache::retainPresentedItems(const Cells& cells) {
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    zelmar::retainPresentedItems(*state_, cells);
}

void ItemIconCache::emptyCustomIconCaches() {
    // Decodes are cancelled before the caches are emptied, so that work already under way does not
    // refill them with old images.
    custom_.cancelDecodes();
    state_->customIconSourceCache().removeAllObjects();
    state_->customIconRenderedCache().removeAllObjects();
    state_->activeCustomIcons().removeAllObjects();
    // Remembered failures are dropped as well, since an asset that failed before may be readable
    // now. The write runs without observation tracking, so a caller being tracked does not come to
    // depend on it.
    withoutObservationTracking([this] { state_->failedCustomIconAssets.set({}); });
}

void ItemIconCache::bumpBothGenerations() {
    state_->bumpAppearanceGeneration();
    state_->bumpGeneration();
}

void ItemIconCache::invalidateCustomIcons() {
    emptyCustomIconCaches();
    bumpBothGenerations();
}

// Empties every layer from the providers down to the rendered images, then bumps both generations
// once at the end. Clearing only the upper layers would let them be refilled from old provider
// data. The completed presentation icons and the presentation records are not emptied here.
void ItemIconCache::invalidateAllIcons() {
    IconCacheState& state = *state_;
    state.applicationIconInspector->invalidateAll();
    if (state.applicationIconProvider) {
        state.applicationIconProvider->discardAllIcons();
    }
    if (state.folderIconProvider) {
        state.folderIconProvider->removeAllIcons();
    }
    state.nativeIconProvider->removeAll();
    state.applicationIcons.clear();
    state.preparedFolderPaths.clear();
    state.sourceCache().removeAllObjects();
    state.volumeSourceCache().removeAllObjects();
    state.completedApplicationIcons().removeAllObjects();
    state.renderedCache().removeAllObjects();
    state.pathRenderingTokens.clear();
    state.applicationRenderingTokens.clear();
    emptyCustomIconCaches();
    bumpBothGenerations();
}

// Handles changed files and folders. Affected application requests are collected first, because
// both the token pass and the removals need the list, and the revision waits until providers,
// inspector and folder entries have let go of the old artwork.
void ItemIconCache::itemIconSourcesChanged(const std::set<std::string>& changed) {
    if (changed.empty()) {
        return;
    }
    IconCacheState& state = *state_;
    std::set<std::string> paths;
    // Different spellings of one path collapse into a single entry here, so each location is
    // invalidated once.
    for (const std::string& path : changed) {
        paths.insert(standardizedPath(path));
    }
    std::vector<ApplicationIconRequest> found;
    for (const auto& [request, record] : state.applicationIcons) {
        if (namesPath(request.bundleURL, paths) || namesPath(request.executableURL, paths)) {
            found.push_back(request);
        }
    }
    // Must run before the requests are erased from the providers' and the cache's records, while
    // the list still describes what is being removed.
    std::erase_if(state.applicationRenderingTokens,
                  [&](const auto& entry) { return !keepsApplicationRenderingToken(entry.first, found, paths); });
    // Erasing happens in a second loop because removing entries while walking the map would
    // invalidate the iterator in use.
    for (const ApplicationIconRequest& request : found) {
        state.applicationIcons.erase(request);
        if (state.applicationIconProvider) {
            state.applicationIconProvider->discardIcon(request);
        }
    }
    state.applicationIconInspector->invalidate(paths);
    state.nativeIconProvider->invalidate(paths);
    for (const std::string& path : paths) {
        if (state.folderIconProvider) {
            state.folderIconProvider->invalidateFolder(path);
        }
        // Runs for every path, folder or not; for a path without folder entries the erasures find
        // nothing.
        forgetFolderIcons(path);
    }
    state.reviseIcons(paths);
}

void ItemIconCache::applicationIconSourcesChanged(const std::set<std::string>& bundleIdentifiers) {
    if (bundleIdentifiers.empty()) {
        return;
    }
    IconCacheState& state = *state_;
    std::set<std::string> identifiers;
    for (const std::string& identifier : bundleIdentifiers) {
        identifiers.insert(lowercased(identifier));
    }
    // The provider is told in every case. Its answer matters only when no application record is
    // affected, where it decides whether a revision is still needed.
    const bool nativeHeldAny = state.nativeIconProvider->applicationsDidChange(identifiers);
    std::vector<ApplicationIconRequest> found;
    for (const auto& [request, record] : state.applicationIcons) {
        // Only records that finished preparing without an icon are of interest: the changed
        // application may now supply one. A record with an icon keeps it, and an unprepared one
        // has no result to retry.
        if (!record.isPrepared || record.icon) {
            continue;
        }
        const bool names =
            std::any_of(record.sources.begin(), record.sources.end(), [&](const NativeIconRequest& source) {
                const NativeIconRequest::Application* application = source.asApplication();
                return application && application->bundleIdentifier &&
                       identifiers.contains(lowercased(*application->bundleIdentifier));
            });
        if (names) {
            found.push_back(request);
        }
    }
    if (!found.empty()) {
        for (const ApplicationIconRequest& request : found) {
            // The request came from this map, so the subscript finds the existing record and adds
            // none. Clearing the flag lets the icon be prepared again.
            state.applicationIcons[request].isPrepared = false;
            if (state.applicationIconProvider) {
                state.applicationIconProvider->discardIcon(request);
            }
        }
        state.reviseApplicationIcons(found, identifiers);
    } else if (nativeHeldAny) {
        // No application record needs another try, but the native provider held something for
        // these identifiers, so the revision goes by identifier alone.
        state.reviseApplicationIcons(std::vector<ApplicationIconRequest>{}, identifiers);
    }
}

// Stores the new state even when it does not show. With full Trash icons turned off, a change from
// empty to full displays as empty before and after, so nothing is revised, yet the stored state is
// right once the setting is turned back.
void ItemIconCache::trashStateDidChange(TrashState trash) {
    IconCacheState& state = *state_;
    if (trash == state.trashState.get()) {
        return;
    }
    const auto displayed = [&] {
        return withoutObservationTracking(
            [&] { return state.neverShowFullTrash.get() ? TrashState::empty : state.trashState.get(); });
    };
    const TrashState before = displayed();
    withoutObservationTracking([&] { state.trashState.set(trash); });
    if (displayed() != before) {
        state.reviseIcons(IconDependency::trash());
    }
}

double ItemIconCache::renderedSide(double renderingSize) {
    return iconSide(renderingSize);
}

// Frees rendered images that no completed icon uses and that no kept size can still use. The
// result is true when at least one image stayed only because of its size, not because it is shown.
bool ItemIconCache::releaseRenderingsNotShown(const std::vector<double>& keptRenderingSizes) {
    IconCacheState& state = *state_;
    // Images are compared by identity, not content, so a rendering counts as shown only when a
    // completed icon holds that very image.
    std::unordered_set<const void*> shown;
    for (const auto& [identity, record] : state.presentationRecords) {
        if (const std::shared_ptr<const CompletedPresentationIcon> icon =
                state.completedPresentationIcons().object(record->key)) {
            shown.insert(icon->image.identity());
        }
    }
    std::vector<double> keptSides;
    for (const double size : keptRenderingSizes) {
        // Sizes go through the same rounding rule as renderings, since widths are compared exactly
        // below: a requested 0 has to be looked for as 1.
        keptSides.push_back(renderedSide(size));
    }
    // Of the sizes kept, only what a lookup can still find: a rendering made before its source's
    // token was removed (a folder's placeholder, its artwork at a smaller size) waits for the count
    // limit otherwise, and nothing would ever draw it.
    bool keptForSize = false;
    const auto isShown = [&](const std::string& key, const std::optional<Image>& image) {
        if (!image) {
            return false;
        }
        // Tested before the size, so a shown image stays at any size and does not set keptForSize.
        // With 32 kept, an unshown but reachable 32-wide rendering stays and sets it; an unshown
        // 64-wide one goes.
        if (shown.contains(image->identity())) {
            return true;
        }
        const bool kept = std::find(keptSides.begin(), keptSides.end(), image->size().width) != keptSides.end() &&
                          isReachableRenderedKey(state, key);
        keptForSize = keptForSize || kept;
        return kept;
    };
    state.renderedCache().keepObjects(isShown);
    // The same predicate runs over both caches, so keptForSize gathers the outcome of the two
    // passes.
    state.completedApplicationIcons().keepObjects(isShown);
    return keptForSize;
}

void ItemIconCache::setChooseLargestAppIconImage(bool choose) {
    IconCacheState& state = *state_;
    // Setting the same value again must not empty the caches, so it ends here.
    if (withoutObservationTracking([&] { return state.chooseLargestAppIconImage.get(); }) == choose) {
        return;
    }
    withoutObservationTracking([&] { state.chooseLargestAppIconImage.set(choose); });
    state.sourceCache().removeAllObjects();
    state.renderedCache().removeAllObjects();
    bumpBothGenerations();
}

void ItemIconCache::setNeverShowFullFolder(bool never) {
    IconCacheState& state = *state_;
    // Where folder icon state is not supported the setting is stored as false, so turning it on
    // there changes nothing and keeps the caches.
    const bool stored = state.supportsFolderIconState && never;
    if (withoutObservationTracking([&] { return state.neverShowFullFolder.get(); }) == stored) {
        return;
    }
    withoutObservationTracking([&] { state.neverShowFullFolder.set(stored); });
    if (state.folderIconProvider) {
        state.folderIconProvider->removeAllIcons();
    }
    state.preparedFolderPaths.clear();
    state.sourceCache().removeAllObjects();
    state.renderedCache().removeAllObjects();
    const Uuid completed = state.completedPresentationIcons().identity();
    for (const auto& [identity, record] : state.presentationRecords) {
        // Fetched from the memory budget by cache identity and record key. The cast is unchecked:
        // it relies on values under this identity being completed presentation icons.
        const auto icon = std::static_pointer_cast<const CompletedPresentationIcon>(
            state.imageMemoryBudget->accessValue({completed, record->key}));
        if (!icon || !icon->signature) {
            continue;
        }
        const auto* file = std::get_if<FileArtworkIdentity>(&icon->signature->artwork.source);
        // Only plain folders can change their look with this setting. Volumes, other files and
        // icons without a signature keep their completed icon.
        if (file && file->isFolder && !file->isVolume) {
            state.completedPresentationIcons().removeObject(record->key);
        }
    }
    bumpBothGenerations();
}

// Revises only when the visible Trash changes: turning the setting on while the Trash is full goes
// from full to empty, while with an empty Trash both sides are empty and no icon is touched.
void ItemIconCache::setNeverShowFullTrash(bool never) {
    IconCacheState& state = *state_;
    const auto effective = [&] {
        return withoutObservationTracking(
            [&] { return state.neverShowFullTrash.get() ? TrashState::empty : state.trashState.get(); });
    };
    if (withoutObservationTracking([&] { return state.neverShowFullTrash.get(); }) == never) {
        return;
    }
    const TrashState before = effective();
    withoutObservationTracking([&] { state.neverShowFullTrash.set(never); });
    if (effective() != before) {
        state.reviseIcons(IconDependency::trash());
    }
}

void ItemIconCache::applyTrashAppearance(const IconComposerVariant& variant) {
    // Only dark or not dark matters to the Trash icon; a variant that differs in anything else
    // ends at the comparison below.
    const bool dark = variant.appearance == IconComposerAppearance::dark;
    if (withoutObservationTracking([&] { return state_->trashUsesDarkAppearance.get(); }) == dark) {
        return;
    }
    withoutObservationTracking([&] { state_->trashUsesDarkAppearance.set(dark); });
    state_->reviseIcons(IconDependency::trash());
}

// Held weakly, so the caller keeps ownership and the source may disappear before the cache does.
void ItemIconCache::setMinimizedWindowImageSource(std::weak_ptr<const MinimizedWindowImageSource> images) {
    state_->minimizedWindowImageSource = std::move(images);
}

// Removes all style and label variants, since any of them may have been made from the old artwork.
// Rendered images are left in place: without its token an old rendering is no longer found and
// waits for later release. Callers pass a standardized path or the generic folder's path.
void ItemIconCache::forgetFolderIcons(const std::string& path) {
    IconCacheState& state = *state_;
    for (const std::string& key : folderKeyVariants(path)) {
        state.preparedFolderPaths.erase(key);
        state.sourceCache().removeObject(key);
        state.pathRenderingTokens.erase(key);
    }
}

// Standardizes the path itself, so callers may pass any spelling.
void ItemIconCache::invalidateNativeIcons(const std::string& path) {
    state_->nativeIconProvider->invalidate({standardizedPath(path)});
}

void ItemIconCache::folderColorsDidChange() {
    IconCacheState& state = *state_;
    // Without a folder provider the set is empty, but the steps after the loop still run.
    const std::set<std::string> paths =
        state.folderIconProvider ? state.folderIconProvider->invalidateSystemColorFolders() : std::set<std::string>{};
    for (const std::string& path : paths) {
        invalidateNativeIcons(path);
        state.preparedFolderPaths.erase(path);
        state.sourceCache().removeObject(path);
    }
    state.sourceCache().removeObject(paths_.pathSourceKey(std::nullopt, std::nullopt, FolderIconStyle::automatic));
    state.renderedCache().removeAllObjects();
    bumpBothGenerations();
}

// No identity means that every application icon may have changed. Matching records stay in the map
// but lose their icon and prepared flag, so the next preparation fetches them anew.
void ItemIconCache::applicationIconsDidChange(const std::optional<ApplicationIconCacheIdentity>& identity) {
    IconCacheState& state = *state_;
    std::unordered_set<ApplicationIconRequest> affected;
    for (auto& [request, record] : state.applicationIcons) {
        if (!identity || identity->matches(request)) {
            affected.insert(request);
            record.isPrepared = false;
            record.icon.reset();
        }
    }
    // Tokens are dropped before the revision, so that new renderings do not reuse keys made for
    // the old icon.
    if (identity) {
        state.applicationRenderingTokens.erase(*identity);
    } else {
        state.applicationRenderingTokens.clear();
    }
    state.reviseApplicationIcons(affected);
}

} // namespace zelmar
