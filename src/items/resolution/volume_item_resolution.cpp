// Volume items: found by their bookmark, their stored path or a search of the mounted volumes,
// else reported unmounted with the address they mount from again.

#include "items/resolution/item_resolver.h"

namespace zelmar {

namespace {

using Stage = ItemResolutionDiagnostics::Stage;
using Disposition = ItemResolutionDiagnostics::Disposition;

// Absent text and text that does not parse both give none, so callers treat a malformed address as
// no address.
std::optional<Url> parsedURL(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

ResolvedItem bareResolved(const PaletteItem& item, const Url& url, ResolvedItem::Status status, std::string name) {
    ResolvedItem resolved{item, url};
    resolved.status = status;
    resolved.displayName = std::move(name);
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    return resolved;
}

// The captured volume item for a volume mounted at `url`, built the same way on every road.
ItemResolution capturedVolume(const ItemResolver& resolver, const PaletteItem& stored, const Url& url,
                              VolumeReference found, const std::function<void(PaletteItem&)>& beforeUpdate = {}) {
    // A fresh reference may lack the mount bookmark or icon. The stored ones are carried over
    // before the capture, so that it receives them and an update does not lose them.
    if (!found.mountBookmark && stored.volume) {
        found.mountBookmark = stored.volume->mountBookmark;
    }
    if (!found.iconData && stored.volume) {
        found.iconData = stored.volume->iconData;
    }
    VolumeReference captured = resolver.volumeProbe.capture
                                   ? resolver.withAccess(url, [&] { return resolver.volumeProbe.capture(url, found); })
                                   : found;
    PaletteItem updated = stored;
    // Runs before the kind, path and volume are set, so these three always describe the volume
    // found, whatever the callback changed.
    if (beforeUpdate) {
        beforeUpdate(updated);
    }
    updated.kind = PaletteItemKind(std::string(PaletteItemKind::volume));
    updated.path = url.path();
    updated.volume = captured;
    ItemResolution resolution{bareResolved(updated, url, ResolvedItem::Status::resolved, captured.name)};
    // An update is reported only for a real difference, so resolving an unchanged volume asks for
    // no save.
    if (!(updated == stored)) {
        resolution.updatedItem = std::move(updated);
    }
    return resolution;
}

// A stored reference with neither a UUID nor a usable remount address has nothing to contradict
// the found volume, so the answer is false and the bookmark's volume is accepted.
bool namesAnotherVolume(const VolumeReference& stored, const VolumeReference& found) {
    const bool identifiable = stored.uuid.has_value() || parsedURL(stored.remountURLString).has_value();
    return identifiable && !stored.identifiesSameVolume(found);
}

} // namespace

// Tries the roads in order and returns at the first that finds the volume. A failed bookmark is
// noted in the trace and the search goes on.
ItemResolution ItemResolver::resolveVolumeItem(const PaletteItem& item, ResolutionTrace& trace) const {
    trace.disposition = Disposition::volumeBookmark;
    // Applies only to an item that has nothing but a path, where paths may be read without
    // bookmarks. With a bookmark or a recorded volume, the path alone could lead to a different
    // volume mounted there.
    if (!item.bookmark && !item.volume && bookmarks.canAccessPathsWithoutBookmarks && volumeProbe.reference) {
        const Url url = Url::fileURL(item.path, DirectoryHint::isDirectory);
        if (std::optional<VolumeReference> reference = volumeProbe.reference(url)) {
            trace.disposition = Disposition::storedPath;
            return capturedVolume(*this, item, url, *std::move(reference));
        }
    }
    if (item.bookmark) {
        auto resolved = bookmarks.resolve(*item.bookmark);
        if (!resolved) {
            trace.fail(Stage::resolveVolumeBookmark, resolved.error());
        } else {
            const Url url = resolved->url;
            std::optional<VolumeReference> found =
                volumeProbe.reference ? withAccess(url, [&] { return volumeProbe.reference(url); }) : std::nullopt;
            // A bookmark can resolve to a volume other than the recorded one. It is then passed
            // over, and the mounted volumes are searched for the right one.
            if (found && !(item.volume && namesAnotherVolume(*item.volume, *found))) {
                const bool stale = resolved->isStale;
                return capturedVolume(*this, item, url, *std::move(found), [&](PaletteItem& updated) {
                    if (!stale) {
                        return;
                    }
                    // A stale bookmark still led here, so it is renewed while the volume is
                    // reachable. If that fails, the old one stays and the item still counts as
                    // resolved.
                    auto fresh = withAccess(url, [&] { return bookmarks.create(url); });
                    if (fresh) {
                        updated.bookmark = *std::move(fresh);
                    } else {
                        trace.fail(Stage::refreshVolumeBookmark, fresh.error());
                    }
                });
            }
        }
    }
    // Finds a volume mounted at another path, since the comparison is by identity. An item with no
    // recorded volume has nothing to compare and goes on as unmounted.
    if (item.volume && volumeProbe.mountedURLs && volumeProbe.reference) {
        for (const Url& mounted : volumeProbe.mountedURLs()) {
            const std::optional<VolumeReference> reference = volumeProbe.reference(mounted);
            if (reference && item.volume->identifiesSameVolume(*reference)) {
                return resolveMountedVolume(item, mounted, *reference, trace);
            }
        }
    }
    const Url url = Url::fileURL(item.path, DirectoryHint::isDirectory);
    ResolvedItem resolved = bareResolved(item, url, ResolvedItem::Status::unmounted,
                                         item.volume ? item.volume->name : fileManagerDisplayName(url));
    // Without a usable address this stays empty, and the item is reported unmounted all the same.
    resolved.volumeRemountURL = item.volume ? parsedURL(item.volume->remountURLString) : std::nullopt;
    return ItemResolution{std::move(resolved)};
}

// Makes a new bookmark for the mounted volume and resolves it at once, so a bookmark that cannot
// be resolved is never stored. The item takes its location from the resolved bookmark rather than
// from `volumeURL`.
ItemResolution ItemResolver::resolveMountedVolume(const PaletteItem& item, const Url& volumeURL,
                                                  const VolumeReference& reference, ResolutionTrace& trace) const {
    trace.disposition = Disposition::mountedVolume;
    auto created = bookmarks.create(volumeURL);
    if (created) {
        auto resolved = bookmarks.resolve(*created);
        if (resolved) {
            Bytes fresh = *std::move(created);
            // The callback moves `fresh` out, which works because `capturedVolume` calls it at
            // most once and before returning.
            return capturedVolume(*this, item, resolved->url, reference,
                                  [&](PaletteItem& updated) { updated.bookmark = std::move(fresh); });
        }
        trace.fail(Stage::restoreVolumeAccess, resolved.error());
    } else {
        trace.fail(Stage::restoreVolumeAccess, created.error());
    }
    // Access by plain path is the second choice. The item keeps whatever bookmark it had, and the
    // changed disposition lets `remapToMountedVolume` tell the two cases apart.
    if (bookmarks.canAccessPathsWithoutBookmarks) {
        trace.disposition = Disposition::mountedVolumePath;
        return capturedVolume(*this, item, volumeURL, reference);
    }
    // The volume is mounted but cannot be opened. No updated item is set, so the stored path and
    // bookmark are not replaced.
    return ItemResolution{bareResolved(item, volumeURL, ResolvedItem::Status::authorizationRequired,
                                       item.volume ? item.volume->name : fileManagerDisplayName(volumeURL))};
}

} // namespace zelmar
