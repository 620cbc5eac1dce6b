// Template-import fallbacks: items that came from another user's or machine's palette template
// are moved into this home folder before they resolve, and matched by path or volume name after a
// failed resolution, until they resolve with a bookmark.

#include "items/resolution/item_resolver.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Disposition = ItemResolutionDiagnostics::Disposition;
using Status = ResolvedItem::Status;

bool isStartupDisk(const PaletteItem& item) {
    // A recorded answer wins, even a false one: an item at "/" whose volume says it is not the
    // startup disk is not treated as one. The path decides only when nothing is recorded.
    if (item.volume && item.volume->isStartupDisk) {
        return *item.volume->isStartupDisk;
    }
    return item.path == "/";
}

} // namespace

// Resolves the item normally first and tries the import matches only for a failure they can mend.
// The result's `updatedItem` carries what must be saved, including the decision whether the item
// may use these fallbacks again.
ItemResolution ItemResolver::resolveWithTemplateImportFallbacks(const PaletteItem& stored,
                                                                ResolutionTrace& trace) const {
    const PaletteItem fallback = stored.applyingTemplateImportFallback(homeDirectory);
    ItemResolution result = resolveStoredItem(fallback, trace);
    // The fallback changed the item, so the changed form has to be saved even if the resolver
    // reported no update of its own. Continuity is withdrawn because the item no longer stands as
    // it was stored.
    if (!(fallback == stored)) {
        trace.disposition = Disposition::importedHome;
        result.updatedItem = result.resolvedItem.item;
        result.applicationIdentityContinuityIsProven = false;
    }
    if (!fallback.allowsTemplateImportFallbacks) {
        return result;
    }
    const Status status = result.resolvedItem.status;
    // Each failure has its own match: a missing or unauthorized item is sought in this home
    // folder, an unmounted one among the mounted volumes. A match replaces the whole result, even
    // when resolving it failed too.
    if (status == Status::authorizationRequired || status == Status::missing) {
        if (std::optional<ItemResolution> mapped = mapImportedItem(fallback, trace)) {
            result = *std::move(mapped);
        }
    } else if (status == Status::unmounted) {
        if (std::optional<ItemResolution> mapped = mapImportedVolume(fallback, trace)) {
            result = *std::move(mapped);
        }
    }
    if (result.resolvedItem.status != Status::resolved) {
        // Compared with `stored`, not `fallback`, so a change made by the fallback is still saved
        // although the item did not resolve.
        if (!(result.resolvedItem.item == stored)) {
            result.updatedItem = result.resolvedItem.item;
        }
        return result;
    }
    PaletteItem item = result.resolvedItem.item;
    // A file, folder or app that resolved without a bookmark still depends on its path, so it
    // keeps the fallbacks for next time. With a bookmark, or for another kind such as a volume,
    // the flag is cleared.
    const bool keepsFlag = (item.kind == PaletteItemKind::file || item.kind == PaletteItemKind::folder ||
                            item.kind == PaletteItemKind::app) &&
                           !item.bookmark;
    item.allowsTemplateImportFallbacks = keepsFlag;
    result.resolvedItem = result.resolvedItem.withItem(item);
    result.updatedItem = std::move(item);
    return result;
}

// Returns none when there is nothing to map, and the caller then keeps the failure it already had.
std::optional<ItemResolution> ItemResolver::mapImportedItem(const PaletteItem& item, ResolutionTrace& trace) const {
    if (item.kind != PaletteItemKind::file) {
        return std::nullopt;
    }
    const Url url = Url::fileURL(item.path);
    // Something exists at the stored path, so the failure is not a matter of location and moving
    // the item would point it elsewhere.
    if (fileExistence.exists && fileExistence.exists(url)) {
        return std::nullopt;
    }
    const std::optional<Url> target = item.homeRelocatedURL(homeDirectory);
    // The target must differ from the stored path and be known to exist. Without an existence
    // probe nothing is mapped.
    if (!target || target->path() == url.path() || !fileExistence.exists || !fileExistence.exists(*target)) {
        return std::nullopt;
    }
    PaletteItem mapped = item;
    mapped.path = target->path();
    // The bookmarks and the remount address belong to the old location, so they must not travel
    // with the new path.
    mapped.bookmark.reset();
    mapped.aliasTargetBookmark.reset();
    mapped.aliasTargetRemountURLString.reset();
    Loggers::items.log("Mapped imported item from %{public}s to %{public}s", item.path, target->path());
    ItemResolution result = resolveStoredItem(mapped, trace);
    // Set after resolving, so that it replaces any disposition recorded during that call. A
    // matching path alone does not prove that this is the same application, hence the continuity
    // below.
    trace.disposition = Disposition::importedHome;
    result.applicationIdentityContinuityIsProven = false;
    return result;
}

std::optional<ItemResolution> ItemResolver::mapImportedVolume(const PaletteItem& item, ResolutionTrace& trace) const {
    if (!volumeProbe.reference) {
        return std::nullopt;
    }
    // The startup disk is matched by role, so its name may differ between machines. If the root
    // gives no reference, the search by name below still gets its chance.
    if (isStartupDisk(item)) {
        const Url root = Url::fileURL("/", DirectoryHint::isDirectory);
        if (std::optional<VolumeReference> reference = volumeProbe.reference(root)) {
            return remapToMountedVolume(item, root, *reference, trace);
        }
    }
    if (!item.volume) {
        return std::nullopt;
    }
    const std::string& name = item.volume->name;
    std::vector<std::pair<Url, VolumeReference>> kept;
    for (const Url& mounted : volumeProbe.mountedURLs ? volumeProbe.mountedURLs() : std::vector<Url>{}) {
        std::optional<VolumeReference> reference = volumeProbe.reference(mounted);
        if (reference && reference->name == name) {
            kept.emplace_back(mounted, *std::move(reference));
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    // A name shared by two mounted volumes cannot tell which was meant, so neither is chosen and
    // the item stays unmounted.
    if (kept.size() > 1) {
        Loggers::items.error("Could not import volume %{public}s because %{public}ld mounted volumes have that name",
                             name, static_cast<long>(kept.size()));
        return std::nullopt;
    }
    return remapToMountedVolume(item, kept.front().first, kept.front().second, trace);
}

ItemResolution ItemResolver::remapToMountedVolume(const PaletteItem& item, const Url& volumeURL,
                                                  const VolumeReference& reference, ResolutionTrace& trace) const {
    PaletteItem mapped = item;
    mapped.path = volumeURL.path();
    // The old bookmark is dropped so that, if no new one can be made, the item does not keep one
    // for another volume beside this path.
    mapped.bookmark.reset();
    mapped.volume = reference;
    Loggers::items.log("Mapped imported volume from %{public}s to %{public}s", item.path, volumeURL.path());
    ItemResolution result = resolveMountedVolume(mapped, volumeURL, reference, trace);
    // Reads what `resolveMountedVolume` just recorded, so the order matters: access by plain path
    // becomes `importedVolumePath`, and any other outcome becomes `importedVolume`.
    trace.disposition = trace.disposition == Disposition::mountedVolumePath ? Disposition::importedVolumePath
                                                                            : Disposition::importedVolume;
    return result;
}

} // namespace zelmar
