/*
 * Holds the shared state of the icon cache: the image caches, the presentation records and the
 * revision counters that tell observers when an icon has changed. While a presentation is being
 * prepared, the sources it uses are recorded as dependencies, and a change to a source later bumps
 * the revisions of the presentations that named it. Those revisions feed the artwork identity and
 * the rendering signature, so a finished icon can be compared with what a cell needs now. The
 * caches are made on first use and share one memory budget.
 */
#include "icons/cache/state/icon_cache_state.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/records/pending_presentation_icon.h"
#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/observation/observation_tracking.h"

#include "foundation/text/text.h"
#include <cmath>

namespace zelmar {

namespace {

const Signposter kItemsSignposter(Loggers::items);

std::vector<Image> imageOf(const Image& image) {
    return {image};
}

template <class T> std::vector<Image> imageOfValue(const std::shared_ptr<const T>& value) {
    return {value->image};
}

// Builds a cache on the first call; later calls ignore the arguments and return the existing one,
// so its budget and image callback are fixed from then on.
template <class Cache, class... Arguments> Cache& ensure(std::unique_ptr<Cache>& cache, Arguments&&... arguments) {
    if (!cache) {
        cache = std::make_unique<Cache>(std::forward<Arguments>(arguments)...);
    }
    return *cache;
}

} // namespace

// Infinity and NaN count as no ceiling, which keeps them out of the pixel conversion in
// `preparationPixelDimension`; 128 comes back as 128.
std::optional<double> finiteCeiling(std::optional<double> ceiling) {
    return ceiling && std::isfinite(*ceiling) ? ceiling : std::nullopt;
}

// The executor and clock are dereferenced here, so the environment has to supply both. A missing
// application icon inspector is replaced by a default one, while the providers are stored as
// given. The sleep closure keeps its own copy of the clock pointer.
IconCacheState::IconCacheState(ItemIconCacheEnvironment environment)
    : mainExecutor(*environment.mainExecutor), clock(*environment.clock), system(std::move(environment.system)),
      customIconImages(std::move(environment.customIconImages)),
      applicationIconInspector(environment.applicationIconInspector ? std::move(environment.applicationIconInspector)
                                                                    : std::make_shared<ApplicationIconInspector>()),
      imageMemoryBudget(std::make_shared<IconMemoryBudget>(environment.byteBudget, true, environment.memoryPressure)),
      sleepForIconPreparation([clock = environment.clock](Duration duration) { return sleepFor(*clock, duration); }),
      customIconAssetState(std::move(environment.customIconAssetState)),
      applicationIconProvider(std::move(environment.applicationIconProvider)),
      folderIconProvider(std::move(environment.folderIconProvider)),
      nativeIconProvider(std::move(environment.nativeIconProvider)),
      resourceAccess(std::move(environment.resourceAccess)), trashIconAppearance(std::move(environment.iconAppearance)),
      supportsFolderIconState(environment.supportsFolderIconState) {}

IconCacheState::~IconCacheState() = default;

IconCacheState::ObjectCache<CachedSourceIcon>& IconCacheState::sourceCache() {
    return ensure(sourceCache_, imageMemoryBudget, false, [](const std::shared_ptr<const CachedSourceIcon>& source) {
        std::vector<Image> images{source->image};
        if (source->preparedLargestImage) {
            images.push_back(*source->preparedLargestImage);
        }
        return images;
    });
}

IconCacheState::ImageCache& IconCacheState::renderedCache() {
    return ensure(renderedCache_, imageMemoryBudget, false, imageOf);
}

IconCacheState::ObjectCache<CachedVolumeIcon>& IconCacheState::volumeSourceCache() {
    return ensure(volumeSourceCache_, imageMemoryBudget, false, imageOfValue<CachedVolumeIcon>);
}

IconCacheState::ObjectCache<PreparedCustomIcon>& IconCacheState::customIconSourceCache() {
    return ensure(customIconSourceCache_, imageMemoryBudget, false, imageOfValue<PreparedCustomIcon>);
}

IconCacheState::ImageCache& IconCacheState::customIconRenderedCache() {
    return ensure(customIconRenderedCache_, imageMemoryBudget, false, imageOf);
}

IconCacheState::ObjectCache<PreparedCustomIcon>& IconCacheState::activeCustomIcons() {
    return ensure(activeCustomIcons_, imageMemoryBudget, true, imageOfValue<PreparedCustomIcon>);
}

IconCacheState::ObjectCache<CompletedPresentationIcon>& IconCacheState::completedPresentationIcons() {
    return ensure(completedPresentationIcons_, imageMemoryBudget, true, imageOfValue<CompletedPresentationIcon>);
}

IconCacheState::ImageCache& IconCacheState::completedApplicationIcons() {
    return ensure(completedApplicationIcons_, imageMemoryBudget, false, imageOf);
}

void IconCacheState::setCountLimits() {
    sourceCache().countLimit = 256;
    volumeSourceCache().countLimit = 64;
    renderedCache().countLimit = 512;
    customIconSourceCache().countLimit = 64;
    customIconRenderedCache().countLimit = 128;
    completedPresentationIcons().countLimit = kCompletedPresentationIconLimit;
    completedApplicationIcons().countLimit = 256;
}

// The outer optional tells whether the bundle has been asked for, the inner one what came back. A
// missing bundle is remembered too, so the loader is not called again for it.
const std::optional<SystemArtworkBundle>& IconCacheState::systemArtworkBundle() {
    if (!systemArtworkBundle_) {
        systemArtworkBundle_.emplace(system.loadSystemArtworkBundle ? system.loadSystemArtworkBundle("CoreTypes.bundle")
                                                                    : std::nullopt);
    }
    return *systemArtworkBundle_;
}

const std::optional<SystemArtworkBundle>& IconCacheState::dockApplicationBundle() {
    if (!dockApplicationBundle_) {
        dockApplicationBundle_.emplace(system.loadSystemArtworkBundle ? system.loadSystemArtworkBundle("Dock.app")
                                                                      : std::nullopt);
    }
    return *dockApplicationBundle_;
}

// Twice the larger of the size and the ceiling, rounded up: sides of 32 and 48 points give 96
// pixels, and 32 without a ceiling gives 64. A ceiling below the size changes nothing.
std::int64_t IconCacheState::preparationPixelDimension() const {
    double points = iconSide(preparingIconSize);
    if (const std::optional<double> ceiling = finiteCeiling(preparingIconCeiling)) {
        points = std::max(points, iconSide(*ceiling));
    }
    return static_cast<std::int64_t>(std::ceil(points * 2));
}

// The increment reads the value it is about to change. Untracked, that read does not make a caller
// that is being observed depend on its own write.
void IconCacheState::bumpGeneration() {
    withoutObservationTracking([this] { generation.set(generation.get() + 1); });
}

// This counter is part of the icon revision of every cell but a minimized window, so one bump
// changes them all without visiting any record.
void IconCacheState::bumpAppearanceGeneration() {
    withoutObservationTracking([this] { appearanceGeneration.set(appearanceGeneration.get() + 1); });
}

const std::shared_ptr<PresentationRecord>& IconCacheState::presentationRecord(const PalettePresentationItem& cell) {
    PresentationIdentity identity = PresentationIdentity::of(cell);
    if (const auto found = presentationRecords.find(identity); found != presentationRecords.end()) {
        return found->second;
    }
    // The record goes into the table only after adoption, which walks that table for other cells'
    // records and so does not meet this one. Adoption stores under the key, so the key is set
    // first.
    auto record = std::make_shared<PresentationRecord>();
    record->key = presentationKey(cell);
    adoptCompletedIcon(cell, identity, record->key);
    return presentationRecords.emplace(std::move(identity), std::move(record)).first->second;
}

std::uint64_t IconCacheState::iconRevision(const PalettePresentationItem& cell) {
    // Checked before the record is looked up, so asking about a minimized window does not create
    // one.
    if (const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value())) {
        return window->descriptor.imageVersion;
    }
    return iconRevision(cell, *presentationRecord(cell));
}

std::uint64_t IconCacheState::iconRevision(const PalettePresentationItem& cell, const PresentationRecord& record) {
    if (const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value())) {
        return window->descriptor.imageVersion;
    }
    // Two counters are added, so a bump of either gives a new number: appearance 3 and record 5
    // give 8. Both reads are tracked, which lets an observing caller hear of either change.
    const std::uint64_t base = appearanceGeneration.get();
    return base + record.revision->value();
}

// The appearance counter goes in once however many cells there are: 3 with records at 5 and 2
// gives 10, and an empty list gives 3. Cells without a record get one.
std::uint64_t IconCacheState::combinedIconRevision(const std::vector<PalettePresentationItem>& cells) {
    std::uint64_t combined = appearanceGeneration.get();
    for (const PalettePresentationItem& cell : cells) {
        combined += presentationRecord(cell)->revision->value();
    }
    return combined;
}

// Registers a source as used, whether or not a presentation is being prepared. If one is, the
// source is noted under the current appearance and in the reverse index that `reviseIcons`
// searches. The closing read of the revision discards its value but subscribes an observing caller
// to later changes of the source.
void IconCacheState::recordDependency(const IconDependency& dependency) {
    std::shared_ptr<IconRevision>& revision = sourceRevisions[dependency];
    if (!revision) {
        revision = std::make_shared<IconRevision>();
    }
    if (preparingPresentation) {
        preparingPresentation->dependenciesByAppearance[preparingAppearance].insert(dependency);
        // The index holds weak references keyed by address. A new record can land at the address
        // of a destroyed one, so the entry is overwritten rather than kept.
        recordsByDependency[dependency].insert_or_assign(preparingPresentation.get(), preparingPresentation);
    }
    (void)revision->value();
}

// Starts from nothing, so dependencies that records no longer name and records that have gone drop
// out; `recordDependency` only adds to the index.
void IconCacheState::indexRecordsByDependency() {
    recordsByDependency.clear();
    for (const auto& [identity, record] : presentationRecords) {
        for (const auto& [appearance, dependencies] : record->dependenciesByAppearance) {
            for (const IconDependency& dependency : dependencies) {
                recordsByDependency[dependency].insert_or_assign(record.get(), record);
            }
        }
    }
}

// Bumps the matching sources, then each live record that still names one of them, then the general
// generation, which moves even when nothing matched. The predicate should only test: recording a
// dependency from it would change the table being walked.
void IconCacheState::reviseIcons(const std::function<bool(const IconDependency&)>& affects) {
    // Every dependency a record names is among the source revisions (a record's preparation adds
    // it, and retention keeps those still named), so the few affected ones are found there once;
    // then only the records that named one of them are asked whether they still do.
    std::vector<IconDependency> affected;
    for (const auto& [dependency, revision] : sourceRevisions) {
        if (affects(dependency)) {
            revision->bump();
            affected.push_back(dependency);
        }
    }
    const auto names = [](const PresentationRecord& record, const IconDependency& dependency) {
        return std::ranges::any_of(record.dependenciesByAppearance,
                                   [&dependency](const auto& entry) { return entry.second.contains(dependency); });
    };
    // A record naming two changed sources is bumped once. It is entered only after it passes the
    // check, so failing for one source does not hide it from the next.
    std::unordered_set<const PresentationRecord*> revised;
    recordsAskedByLastRevision = 0;
    for (const IconDependency& dependency : affected) {
        const auto found = recordsByDependency.find(dependency);
        if (found == recordsByDependency.end()) {
            continue;
        }
        for (const auto& [address, weak] : found->second) {
            const std::shared_ptr<PresentationRecord> record = weak.lock();
            if (!record || revised.contains(address)) {
                continue;
            }
            ++recordsAskedByLastRevision;
            if (!names(*record, dependency)) {
                continue;
            }
            revised.insert(address);
            record->revision->bump();
            if (kItemsSignposter.isEnabled()) {
                const std::uint64_t value = withoutObservationTracking([&] { return record->revision->value(); });
                kItemsSignposter.emitEvent("Icon readiness changed", "Presentation %{public}s, revision %{public}llu",
                                           record->key, value);
            }
        }
    }
    bumpGeneration();
}

void IconCacheState::reviseIcons(const IconDependency& dependency) {
    reviseIcons([&](const IconDependency& candidate) { return candidate == dependency; });
}

void IconCacheState::reviseIcons(const std::string& path) {
    reviseIcons(IconDependency::path(path));
}

// One pass takes the whole set, so a presentation using several of these paths is revised once,
// and the generation moves once.
void IconCacheState::reviseIcons(const std::set<std::string>& paths) {
    reviseIcons([&](const IconDependency& dependency) { return dependency.refersToPaths(paths); });
}

// Matches two kinds of dependency: provided icons by their request, native ones by bundle
// identifier. The identifier is lowercased before the lookup, so the set has to hold lowercase
// entries; a native request without an identifier never matches.
void IconCacheState::reviseApplicationIcons(const std::vector<ApplicationIconRequest>& requests,
                                            const std::set<std::string>& lowercasedBundleIdentifiers) {
    reviseIcons([&](const IconDependency& dependency) {
        if (const auto* application = std::get_if<IconDependency::Application>(&dependency.value())) {
            return std::find(requests.begin(), requests.end(), application->request) != requests.end();
        }
        if (const auto* native = std::get_if<IconDependency::Native>(&dependency.value())) {
            const NativeIconRequest::Application* request = native->request.asApplication();
            return request && request->bundleIdentifier &&
                   lowercasedBundleIdentifiers.contains(lowercased(*request->bundleIdentifier));
        }
        return false;
    });
}

void IconCacheState::reviseApplicationIcons(const std::unordered_set<ApplicationIconRequest>& requests) {
    reviseIcons([&](const IconDependency& dependency) {
        const auto* application = std::get_if<IconDependency::Application>(&dependency.value());
        return application && requests.contains(application->request);
    });
}

// Volumes and items that are not folder-like stay automatic whatever is set. For the rest, the
// `neverShowFullFolder` setting overrides the item's own style.
FolderIconStyle IconCacheState::effectiveFolderIconStyle(const ResolvedItem& resolved) {
    if (!supportsFolderIconState || !resolved.isFolderLike() || resolved.item->kind == PaletteItemKind::volume) {
        return FolderIconStyle::automatic;
    }
    return neverShowFullFolder.get() ? FolderIconStyle::empty : resolved.item->folderIconStyle;
}

PresentationArtworkIdentity IconCacheState::artworkIdentity(const PalettePresentationItem& cell,
                                                            ItemCustomizationAppearance appearance) {
    return artworkIdentity(cell, *presentationRecord(cell), appearance);
}

PresentationArtworkIdentity IconCacheState::artworkIdentity(const PalettePresentationItem& cell,
                                                            const PresentationRecord& record,
                                                            ItemCustomizationAppearance appearance) {
    using Cell = PalettePresentationItem;
    PresentationArtworkIdentity identity;
    identity.source = ApplicationArtwork{};
    const Cell::Content& content = cell.content.value();
    const ResolvedItem* resolved = cell.resolvedItem();
    if (resolved) {
        FileArtworkIdentity file{resolved->iconSource ? *resolved->iconSource
                                                      : ResolvedState::IconSource(resolved->url.path()),
                                 resolved->item->kind == PaletteItemKind::app, resolved->isFolderLike(),
                                 resolved->item->kind == PaletteItemKind::volume, resolved->item->volume};
        identity.source = std::move(file);
        identity.folderIconStyle = effectiveFolderIconStyle(*resolved);
    } else if (std::holds_alternative<Cell::Divider>(content) || std::holds_alternative<Cell::Spacer>(content)) {
        identity.source = DividerArtwork{};
    } else if (std::holds_alternative<Cell::Trash>(content)) {
        identity.source = TrashArtwork{};
    } else if (const auto* shortcut = std::get_if<Cell::Shortcut>(&content)) {
        identity.source = ShortcutArtworkIdentity{shortcut->item->shortcut};
    }
    identity.applicationSource = nativeApplicationRequest(cell);
    if (const ItemCustomization* customization = customizationOf(cell)) {
        identity.primaryCustomIcon = customization->iconReference(appearance);
        if (appearance != ItemCustomizationAppearance::all) {
            identity.fallbackCustomIcon = customization->allIcon;
        }
        identity.customLabel = customization->customLabel;
        identity.usesSquircleScale = customization->existingIconSquircleScale(appearance);
    }
    identity.appearance = appearance;
    // Carrying the revision makes the identity differ after a bump, even when every other field is
    // the same.
    identity.generation = iconRevision(cell, record);
    identity.choosesLargestRepresentation = chooseLargestAppIconImage.get();
    return identity;
}

PresentationRenderingSignature IconCacheState::signature(const PalettePresentationItem& cell, double size,
                                                         std::optional<double> ceiling,
                                                         ItemCustomizationAppearance appearance,
                                                         bool usesFastRendering) {
    return signature(cell, *presentationRecord(cell), size, ceiling, appearance, usesFastRendering);
}

// Joins the cell's identity, its artwork and the drawing and preparation sizes, with the fast flag
// kept apart so that quick and full renderings do not pass for each other.
PresentationRenderingSignature IconCacheState::signature(const PalettePresentationItem& cell,
                                                         const PresentationRecord& record, double size,
                                                         std::optional<double> ceiling,
                                                         ItemCustomizationAppearance appearance,
                                                         bool usesFastRendering) {
    return PresentationRenderingSignature{PresentationIdentity::of(cell), artworkIdentity(cell, record, appearance),
                                          signatureDimension(size), signaturePreparationSize(size, ceiling),
                                          usesFastRendering};
}

// The record has to be fetched before the cache is searched: making a new one may adopt an icon
// from another cell, and this lookup then finds it.
std::shared_ptr<const CompletedPresentationIcon> IconCacheState::completedIcon(const PalettePresentationItem& cell) {
    return completedPresentationIcons().object(presentationRecord(cell)->key);
}

void IconCacheState::storeCompletedIcon(const std::string& key, std::shared_ptr<const CompletedPresentationIcon> icon) {
    completedPresentationIcons().setObject(icon, key);
}

// Lets a new cell for a running application start with the icon another cell already finished for
// the same launch. An icon already stored under the key is left alone, and a cell without a
// running application has nothing to adopt.
void IconCacheState::adoptCompletedIcon(const PalettePresentationItem& cell, const PresentationIdentity& identity,
                                        const std::string& key) {
    if (!identity.runningApplicationID || completedPresentationIcons().object(key)) {
        return;
    }
    const std::optional<NativeIconRequest> applicationSource = nativeApplicationRequest(cell);
    const ItemCustomization* customization = customizationOf(cell);
    const Uuid cache = completedPresentationIcons().identity();
    for (const auto& [otherIdentity, record] : presentationRecords) {
        if (otherIdentity.itemID == identity.itemID ||
            otherIdentity.runningApplicationID != identity.runningApplicationID ||
            otherIdentity.launchOrdinal != identity.launchOrdinal) {
            continue;
        }
        // The budget is asked directly with this cache's identity and the other record's key. That
        // identity is what makes the cast valid, as this cache holds no other type.
        const auto completed = std::static_pointer_cast<const CompletedPresentationIcon>(
            imageMemoryBudget->accessValue({cache, record->key}));
        if (!completed || !completed->signature) {
            continue;
        }
        const PresentationArtworkIdentity& artwork = completed->signature->artwork;
        // The new cell is judged under the appearance the finished icon was made for, not the one
        // being prepared now.
        const ItemCustomizationAppearance appearance = artwork.appearance;
        const std::optional<CustomIconAssetReference> primary =
            customization ? customization->iconReference(appearance) : std::nullopt;
        const std::optional<CustomIconAssetReference> fallback =
            customization && appearance != ItemCustomizationAppearance::all ? customization->allIcon : std::nullopt;
        const bool squircle = customization && customization->existingIconSquircleScale(appearance);
        // The application source, both custom icons and the squircle scale must agree. Size, label
        // and revision are not compared, so the adopted icon may have been drawn for another size.
        if (artwork.applicationSource != applicationSource || artwork.primaryCustomIcon != primary ||
            artwork.fallbackCustomIcon != fallback || artwork.usesSquircleScale != squircle) {
            continue;
        }
        storeCompletedIcon(key, completed);
        return;
    }
}

} // namespace zelmar
