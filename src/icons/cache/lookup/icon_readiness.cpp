/*
 * Answers readiness by trying a cell's sources in order of preference: custom icon candidates, the
 * special application icon, the resolved item's folder and path artwork, then a standalone
 * application's native icon. The first source able to decide ends the check, so later ones are
 * neither started nor recorded. The shared state is first pointed at the cell's record and
 * appearance, because dependencies are recorded through it while the check runs. Folder
 * preparation is also open to outside callers and keeps its results in the shared set of prepared
 * keys.
 */
#include "icons/cache/lookup/icon_readiness.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/cache/keys/icon_cache_keys.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

// Without an icon source the item's own URL gives the path. A source that is not a string has no
// path, so folder preparation skips the item.
std::optional<std::string> iconPath(const ResolvedItem& resolved) {
    if (!resolved.iconSource) {
        return resolved.url.path();
    }
    const std::string* path = std::get_if<std::string>(&*resolved.iconSource);
    return path ? std::optional(*path) : std::nullopt;
}

} // namespace

bool IconReadiness::isIconReady(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance) {
    const PreparationScope scope(state_);
    const std::shared_ptr<PresentationRecord> record = state_.presentationRecord(cell);
    state_.preparingPresentation = record;
    state_.preparingAppearance = appearance;
    // Clearing must come before the check: a source consulted last time but not this time would
    // otherwise stay a dependency of the cell.
    record->dependenciesByAppearance[appearance].clear();
    return checkReadiness(cell, appearance);
}

bool IconReadiness::checkReadiness(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance) {
    (void)state_.iconRevision(cell);
    const Cell::Content& content = cell.content.value();
    // A trash cell goes on to the custom candidates below, whereas a minimized window is ready at
    // once, with both icons it may show recorded as dependencies.
    if (std::holds_alternative<Cell::Trash>(content)) {
        state_.recordDependency(IconDependency::trash());
    } else if (const auto* window = std::get_if<Cell::MinimizedWindow>(&content)) {
        state_.recordDependency(IconDependency::native(
            NativeIconRequest::application(std::nullopt, minimizedWindowApplicationRequest(window->descriptor))));
        state_.recordDependency(IconDependency::native(NativeIconRequest::generic(NativeGenericIconKind::application)));
        return true;
    }
    for (const CustomIconAssetReference& candidate : customIconCandidates(customizationOf(cell), appearance)) {
        const CustomIconAssetState asset =
            state_.customIconAssetState ? state_.customIconAssetState(candidate) : CustomIconAssetState::unavailable();
        // Order of preference holds even while loading: with a first candidate loading and a
        // second one available, the cell still waits for the first.
        if (asset.kind == CustomIconAssetState::Kind::loading) {
            return false;
        }
        if (asset.kind == CustomIconAssetState::Kind::unavailable) {
            continue;
        }
        // A completed icon with the current artwork identity proves that the artwork could be
        // drawn, so no image has to be produced again. One without a signature proves nothing.
        if (const std::shared_ptr<const CompletedPresentationIcon> completed = state_.completedIcon(cell);
            completed && completed->signature &&
            completed->signature->artwork == state_.artworkIdentity(cell, appearance)) {
            return true;
        }
        // Only the existence of the image matters here. With no image and no decoding under way,
        // the loop moves on to the next candidate.
        if (custom_.customIconImage(candidate, false, state_.preparingIconSize)) {
            return true;
        }
        // Its image is being decoded: the cell waits for it, as for an icon document rendering.
        if (custom_.isDecoding(candidate)) {
            return false;
        }
    }
    if (state_.applicationIconProvider) {
        if (const std::optional<ApplicationIconRequest> request = production_.applicationIconRequest(cell)) {
            auto record = state_.applicationIcons.find(*request);
            if (record == state_.applicationIcons.end() || !record->second.isPrepared) {
                if (!state_.applicationIconProvider->isIconSettled(*request)) {
                    return false;
                }
                // The search is repeated after the provider call instead of reusing the earlier
                // iterator, and may still find no record, in which case the regular icon decides.
                record = state_.applicationIcons.find(*request);
                if (record != state_.applicationIcons.end()) {
                    // Marked prepared even if the provider returns no icon, so later checks do not
                    // ask it again.
                    record->second.isPrepared = true;
                    record->second.icon = state_.applicationIconProvider->icon(*request);
                }
            }
            if (record != state_.applicationIcons.end() && record->second.icon) {
                return true;
            }
        }
    }
    if (const ResolvedItem* resolved = cell.resolvedItem()) {
        const ItemCustomization* customization = customizationOf(cell);
        const std::optional<FolderLabelColor> customLabel = customization ? customization->customLabel : std::nullopt;
        if (!prepareFolderIcons({resolved}, customLabel)) {
            return false;
        }
        // Tested after the folder preparation, so that a volume's folder is already being observed
        // when the cell is called ready.
        if (resolved->item->kind == PaletteItemKind::volume) {
            return true;
        }
        const std::optional<std::string> path = iconPath(*resolved);
        // The label counts for folder-like items only. The key must be built from the same path,
        // label and style that are passed with it below.
        const std::optional<FolderLabelColor> label = resolved->isFolderLike() ? customLabel : std::nullopt;
        const FolderIconStyle style = state_.effectiveFolderIconStyle(*resolved);
        const std::string key = paths_.pathSourceKey(path, label, style);
        const std::optional<Url> accessURL =
            path ? NativeIconLookups::resourceAccessURL(*path, *resolved) : std::nullopt;
        return paths_
            .pathSourceIcon(path, key, accessURL, label, style, resolved->isFolderLike(),
                            resolved->item->kind == PaletteItemKind::app)
            .isFinal;
    }
    const std::optional<NativeIconRequest> request = standaloneApplicationRequest(cell);
    if (!request) {
        return true;
    }
    const NativeIconState state = native_.nativeIconState(*request, false);
    if (state.isReady()) {
        return true;
    }
    // Asked for before the loading test, so that the generic icon is under way in case the
    // application's own turns out unavailable.
    const NativeIconLookups::GenericIcon generic = native_.genericNativeIcon(NativeGenericIconKind::application);
    if (state.kind() == NativeIconState::Kind::loading) {
        return false;
    }
    return generic.isSettled;
}

bool IconReadiness::prepareFolderIcons(const std::vector<const ResolvedItem*>& items,
                                       std::optional<FolderLabelColor> label) {
    // One unsettled folder makes the answer no, but the loop goes on so that the others are
    // started in the same call.
    bool prepared = true;
    (void)state_.appearanceGeneration.get();
    std::set<std::string> handled;
    for (const ResolvedItem* resolved : items) {
        if (resolved->status != ResolvedState::Status::resolved || !resolved->isFolderLike()) {
            continue;
        }
        const std::optional<std::string> path = iconPath(*resolved);
        if (!path) {
            continue;
        }
        const FolderIconRequest request =
            FolderIconRequest::forFolder(*path, label, state_.effectiveFolderIconStyle(*resolved));
        const std::string key = request.cacheKey();
        // Recorded without label or style, and before the skip below: an already prepared folder
        // must still enter the dependencies that the check has just cleared.
        state_.recordDependency(
            IconDependency::path(paths_.pathSourceKey(path, std::nullopt, FolderIconStyle::automatic)));
        if (state_.folderIconProvider) {
            state_.folderIconProvider->preparePixelDimension(state_.preparationPixelDimension(), request);
        }
        // A repeated key adds nothing, since its first occurrence has already counted towards the
        // answer.
        if (!handled.insert(key).second || state_.preparedFolderPaths.contains(key)) {
            continue;
        }
        const std::optional<Url> accessURL = NativeIconLookups::resourceAccessURL(*path, *resolved);
        const FolderIconLease lease =
            accessURL ? SecurityScopedResourceAccessLease::make(state_.resourceAccess, *accessURL) : nullptr;
        if (resolved->item->kind == PaletteItemKind::volume) {
            if (state_.folderIconProvider) {
                state_.folderIconProvider->observeFolder(Url::fileURL(*path), lease);
            }
            state_.preparedFolderPaths.insert(key);
        } else if (!state_.folderIconProvider || state_.folderIconProvider->isIconSettledForRequest(request, lease)) {
            // Without a provider there is nothing to wait for. An unsettled key stays out of the
            // set, so the next call asks again.
            state_.preparedFolderPaths.insert(key);
        } else {
            prepared = false;
        }
    }
    return prepared;
}

} // namespace zelmar
