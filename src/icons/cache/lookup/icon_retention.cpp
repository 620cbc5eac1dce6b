/*
 * Trims the icon caches to what the given cells still need. One walk over the cells gathers the
 * requests and keys to keep; only then are application records, provider icons, rendering tokens,
 * presentation icons and pending entries pruned against them. Presentation records go next and
 * source revisions last, because a revision is kept only while a remaining record depends on it.
 * The caller must pass all the presented cells together, as whatever belongs only to a cell left
 * out is dropped.
 */
#include "icons/cache/lookup/icon_retention.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/native/native_icon_lookups.h"
#include "icons/cache/records/pending_presentation_icon.h"
#include "icons/sources/standardized_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

// Filled for all cells before anything is pruned, since several cells can share a source. The
// provider requests stay empty when there is no application icon provider.
struct Retained {
    std::unordered_set<NativeIconRequest> nativeRequests;
    std::unordered_set<NativeIconRequest> providerRequests;
    std::unordered_set<std::string> pathKeys;
    std::unordered_set<std::string> preparedFolderKeys;
    std::unordered_set<FolderIconRequest> folderRequests;
};

// The resolutions a pass has visited, by the item each stands for. A palette's presented,
// displayed and configured cells mostly carry the same resolution with the same label, and
// visiting it again would only retain what it already retained.
class VisitedResolutions {
public:
    // The item's address narrows the search to a few entries before whole resolutions are
    // compared. The label is part of the match: one item shown with a label and without it counts
    // as two visits, as each needs its own folder request.
    bool isFirstVisit(const ResolvedItem& resolved, std::optional<FolderLabelColor> customLabel) {
        const auto [first, last] = visited_.equal_range(resolved.item.operator->());
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second.customLabel == customLabel && *entry->second.resolved == resolved) {
                return false;
            }
        }
        visited_.emplace(resolved.item.operator->(), Visit{&resolved, customLabel});
        return true;
    }

    void reserve(std::size_t count) { visited_.reserve(count); }

private:
    // The resolution is borrowed, not copied, so the cells must stay alive and in place for as
    // long as the visits are used.
    struct Visit {
        const ResolvedItem* resolved;
        std::optional<FolderLabelColor> customLabel;
    };
    std::unordered_multimap<const PaletteItem*, Visit> visited_;
};

void visitResolvedItem(IconCacheState& state, const Cell& cell, const ResolvedItem& resolved, Retained& retained) {
    const ItemCustomization* customization = customizationOf(cell);
    const std::optional<FolderLabelColor> customLabel = customization ? customization->customLabel : std::nullopt;
    const FolderIconStyle style = state.effectiveFolderIconStyle(resolved);
    const std::string* sourcePath = resolved.iconSource ? std::get_if<std::string>(&*resolved.iconSource) : nullptr;
    // An item drawn from a path, its own or a string source, is handled here and returns. Other
    // sources reach the end of the function, where only generic folder artwork can be retained.
    if (!resolved.iconSource || sourcePath) {
        const std::string path = sourcePath ? *sourcePath : resolved.url.path();
        const Url url = Url::fileURL(path);
        const FolderIconRequest base = FolderIconRequest::forFolder(path, std::nullopt, style);
        retained.pathKeys.insert(base.path);
        // The file's native icon is kept only for the automatic style, and not for volumes.
        if (resolved.item->kind != PaletteItemKind::volume && style == FolderIconStyle::automatic) {
            retained.nativeRequests.insert(
                NativeIconRequest::file(url, NativeIconLookups::resourceAccessURL(path, resolved)));
        }
        if (!resolved.isFolderLike()) {
            return;
        }
        // A chosen style also keeps the generic folder in that style, in addition to the requests
        // for this path.
        if (style != FolderIconStyle::automatic) {
            retained.folderRequests.insert(FolderIconRequest::generic(customLabel, style));
        }
        retained.folderRequests.insert(base);
        FolderIconRequest labelled = base;
        labelled.customLabel = customLabel;
        retained.folderRequests.insert(labelled);
        // Keys are kept for every listed label, though requests are kept only for no label and the
        // current one. A folder switched from one listed label to another in the same style thus
        // keeps the earlier label's token and prepared mark.
        for (const std::optional<FolderLabelColor>& label : kFolderLabelVariants) {
            FolderIconRequest variant = base;
            variant.customLabel = label;
            const std::string key = variant.cacheKey();
            retained.pathKeys.insert(key);
            // An item that is not resolved gives up its prepared mark, so its folder is asked for
            // again once it resolves.
            if (resolved.status == ResolvedState::Status::resolved) {
                retained.preparedFolderKeys.insert(key);
            }
        }
        return;
    }
    // With no path to key on, a folder or folder alias can only use generic artwork, and only when
    // full folders are turned off or the item has its own style.
    const bool isFolder = resolved.item->kind == PaletteItemKind::folder || resolved.folderAliasTarget.has_value();
    if (state.supportsFolderIconState && isFolder && resolved.item->kind != PaletteItemKind::volume &&
        (state.neverShowFullFolder.get() || resolved.item->folderIconStyle != FolderIconStyle::automatic)) {
        const FolderIconRequest generic = FolderIconRequest::generic(customLabel, style);
        retained.folderRequests.insert(generic);
        retained.pathKeys.insert(generic.cacheKey());
        retained.preparedFolderKeys.insert(generic.cacheKey());
    }
}

std::optional<std::string> standardized(const std::optional<Url>& url) {
    return url ? std::optional(standardizedPath(*url)) : std::nullopt;
}

} // namespace

void retainPresentedItems(IconCacheState& state, const std::vector<PalettePresentationItem>& cells) {
    Retained retained;
    VisitedResolutions visited;
    visited.reserve(cells.size());
    for (const Cell& cell : cells) {
        if (const auto* window = std::get_if<Cell::MinimizedWindow>(&cell.content.value())) {
            retained.nativeRequests.insert(
                NativeIconRequest::application(std::nullopt, minimizedWindowApplicationRequest(window->descriptor)));
        }
        if (std::optional<NativeIconRequest> standalone = standaloneApplicationRequest(cell)) {
            retained.nativeRequests.insert(std::move(*standalone));
        }
        // Without a provider no request is gathered, so the pass below empties the sources of each
        // application record and erases it.
        if (state.applicationIconProvider) {
            if (std::optional<NativeIconRequest> request = nativeApplicationRequest(cell)) {
                retained.providerRequests.insert(std::move(*request));
            }
        }
        if (const ResolvedItem* resolved = cell.resolvedItem()) {
            const ItemCustomization* customization = customizationOf(cell);
            if (visited.isFirstVisit(*resolved, customization ? customization->customLabel : std::nullopt)) {
                visitResolvedItem(state, cell, *resolved, retained);
            }
        }
    }

    // Starts from the current requests, including those that have no record yet, so that their
    // paths and processes also protect shared icons below.
    std::unordered_set<ApplicationIconRequest> keptRequests;
    for (const NativeIconRequest& request : retained.providerRequests) {
        keptRequests.insert(request.asApplication()->request);
    }
    std::vector<ApplicationIconRequest> removedRequests;
    for (auto record = state.applicationIcons.begin(); record != state.applicationIcons.end();) {
        // A record lives while one of its sources is presented: with sources A and B and only B
        // presented, it stays with B alone. Its key is copied before the erase, which destroys it.
        std::erase_if(record->second.sources,
                      [&](const NativeIconRequest& source) { return !retained.providerRequests.contains(source); });
        if (!record->second.sources.empty()) {
            keptRequests.insert(record->first);
            ++record;
        } else {
            removedRequests.push_back(record->first);
            record = state.applicationIcons.erase(record);
        }
    }
    // Paths are standardized on both sides of the later comparisons, so that two spellings of one
    // location match.
    std::set<std::string> keptBundlePaths;
    std::set<std::string> keptExecutablePaths;
    std::unordered_set<ApplicationIconCacheIdentity> keptProcesses;
    for (const ApplicationIconRequest& request : keptRequests) {
        if (const std::optional<std::string> path = standardized(request.bundleURL)) {
            keptBundlePaths.insert(*path);
        }
        if (const std::optional<std::string> path = standardized(request.executableURL)) {
            keptExecutablePaths.insert(*path);
        }
        // A process counts only with both its identifier and launch ordinal, because the system
        // can reuse a process identifier.
        if (request.processIdentifier && request.launchOrdinal) {
            keptProcesses.insert(
                ApplicationIconCacheIdentity::process(*request.processIdentifier, *request.launchOrdinal));
        }
    }
    if (state.applicationIconProvider) {
        for (const ApplicationIconRequest& request : removedRequests) {
            const std::optional<std::string> bundle = standardized(request.bundleURL);
            const std::optional<std::string> executable = standardized(request.executableURL);
            // Either path may match either set, so a removed request's executable is also
            // protected by a kept bundle at the same path.
            const auto kept = [&](const std::optional<std::string>& path) {
                return path && (keptBundlePaths.contains(*path) || keptExecutablePaths.contains(*path));
            };
            if (kept(bundle) || kept(executable)) {
                continue;
            }
            // Reached when no path is shared. The icon is then discarded unless the same process,
            // with the same launch ordinal, is still kept; a request lacking either number is
            // discarded.
            if (!request.processIdentifier || !request.launchOrdinal ||
                !keptProcesses.contains(
                    ApplicationIconCacheIdentity::process(*request.processIdentifier, *request.launchOrdinal))) {
                state.applicationIconProvider->discardIcon(request);
            }
        }
    }

    // The native provider is required here, while the folder provider may be absent.
    state.nativeIconProvider->retain(retained.nativeRequests);
    if (state.folderIconProvider) {
        state.folderIconProvider->retainIcons(retained.folderRequests);
    }

    // Follows the folder provider's own trimming: a folder no longer retained must lose its
    // prepared mark, or it would not be asked for again when presented later.
    std::erase_if(state.preparedFolderPaths,
                  [&](const std::string& key) { return !retained.preparedFolderKeys.contains(key); });
    std::erase_if(state.pathRenderingTokens,
                  [&](const auto& entry) { return !retained.pathKeys.contains(entry.first); });
    // Each kind of identity is checked against its own set: applications by bundle path,
    // executables by executable path and the rest by process.
    std::erase_if(state.applicationRenderingTokens, [&](const auto& entry) {
        const ApplicationIconCacheIdentity::Value& identity = entry.first.value();
        if (const auto* application = std::get_if<ApplicationIconCacheIdentity::Application>(&identity)) {
            return !keptBundlePaths.contains(standardizedPath(application->url));
        }
        if (const auto* executable = std::get_if<ApplicationIconCacheIdentity::Executable>(&identity)) {
            return !keptExecutablePaths.contains(standardizedPath(executable->url));
        }
        return !keptProcesses.contains(entry.first);
    });

    std::unordered_set<std::string> presentationKeys;
    for (const Cell& cell : cells) {
        presentationKeys.insert(state.presentationRecord(cell)->key);
    }
    // The keys passed are the ones to keep, here and for the active custom icons below.
    state.completedPresentationIcons().removeAllObjects(presentationKeys);
    // A completed icon lives while its cell is presented, and this pass removes the others: the
    // count limit must not push out the icons of presented cells, which a thousand palettes have
    // thousands of (each would be drawn again, and push out another, at every paint).
    state.completedPresentationIcons().countLimit =
        std::max(IconCacheState::kCompletedPresentationIconLimit, static_cast<std::int64_t>(presentationKeys.size()));

    std::unordered_set<std::string> activeKeys;
    for (const Cell& cell : cells) {
        if (!cell.customization) {
            continue;
        }
        // Active custom icons are keyed by appearance as well as cell, so a cell with candidates
        // for dark alone keeps just its dark entry.
        for (const ItemCustomizationAppearance appearance :
             {ItemCustomizationAppearance::all, ItemCustomizationAppearance::light,
              ItemCustomizationAppearance::dark}) {
            if (!customIconCandidates(customizationOf(cell), appearance).empty()) {
                activeKeys.insert(activeCustomIconKey(state.presentationRecord(cell)->key, appearance));
            }
        }
    }
    state.activeCustomIcons().removeAllObjects(activeKeys);

    std::erase_if(state.pendingPresentationIcons,
                  [&](const auto& entry) { return !presentationKeys.contains(entry.first); });

    std::unordered_set<PresentationIdentity> presented;
    for (const Cell& cell : cells) {
        presented.insert(PresentationIdentity::of(cell));
    }
    // The generation moves only if a record was really removed, so a pass that changes nothing
    // leaves it alone.
    if (std::erase_if(state.presentationRecords, [&](const auto& entry) { return !presented.contains(entry.first); }) >
        0) {
        ++state.presentationRecordsGeneration;
    }

    // Gathered after the records are pruned, across all their appearances. A source used by both a
    // removed and a remaining cell keeps its revision.
    std::unordered_set<IconDependency> referenced;
    for (const auto& [identity, record] : state.presentationRecords) {
        const std::unordered_set<IconDependency> dependencies = record->allDependencies();
        referenced.insert(dependencies.begin(), dependencies.end());
    }
    std::erase_if(state.sourceRevisions, [&](const auto& entry) { return !referenced.contains(entry.first); });
    // The index is rebuilt last, so that it reflects only the records that remain.
    state.indexRecordsByDependency();
}

} // namespace zelmar
