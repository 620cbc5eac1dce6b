// Resolution of one stored item, road by road: template-import fallbacks, volume items, the
// bookmark and stored-path roads, and the completion of a reached item (its inspection, a folder
// that is a volume root, alias targets, application identity); and the live resolver over the
// host's facilities.

#include "items/resolution/item_resolver.h"

#include "foundation/logging/loggers.h"
#include "items/file_operations/alias_file_resolver.h"
#include "items/resolution/application_identity_continuity.h"
#include "items/resolution/location_facts.h"
#include "platform/files/file_url_location.h"
#include "platform/host.h"

namespace zelmar {

namespace {

using Disposition = ItemResolutionDiagnostics::Disposition;
using Stage = ItemResolutionDiagnostics::Stage;
using Status = ResolvedItem::Status;

// Without a cache entry the override stays pending. With one, the status says what an unread entry
// means: a resolved app can still be read from now on, while an unmounted, missing or unauthorized
// one cannot be read at all.
ApplicationCustomizationOverride overrideFor(const std::shared_ptr<ItemResolver::Entry>& entry, Status status) {
    if (!entry) {
        return ApplicationCustomizationOverride::pending();
    }
    using UnreadEntry = ApplicationCustomAppIdentifierCache::Entry::UnreadEntry;
    return entry->customizationOverride(status == Status::resolved ? UnreadEntry::readStartsNow
                                                                   : UnreadEntry::noReadPossible);
}

// A status other than resolved outranks the road noted in the trace. For example, an item whose
// bookmark fails and whose path is gone still has bookmark in its trace, but is reported as
// missingOrUnavailable. Only a resolved item reports how it was reached.
Disposition reportedDisposition(Status status, Disposition traced) {
    switch (status) {
    case Status::unmounted:
        return Disposition::unmounted;
    case Status::authorizationRequired:
        return Disposition::authorizationRequired;
    case Status::missing:
        return Disposition::missingOrUnavailable;
    case Status::resolved:
        break;
    }
    return traced;
}

// A captured flag decides even when it is false, so a volume stored at "/" with isStartupDisk set
// to false is not the startup disk. The path is consulted only when no flag was captured.
bool isStartupDisk(const PaletteItem& item) {
    if (item.volume && item.volume->isStartupDisk) {
        return *item.volume->isStartupDisk;
    }
    return item.path == "/";
}

// Absent text and text that does not parse both give nullopt, so callers treat an unreadable
// address as if none had been stored.
std::optional<Url> parsedURL(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

// Starting point for volumes and for volume items that could not be reached. No inspection has run
// here, so icon and application fields keep their defaults. The pending override is replaced in
// resolve when the item is an app.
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
    // What the probe found wins; the stored mount bookmark and icon only fill gaps. This happens
    // before the capture so that the capture probe receives the merged reference.
    if (!found.mountBookmark && stored.volume) {
        found.mountBookmark = stored.volume->mountBookmark;
    }
    if (!found.iconData && stored.volume) {
        found.iconData = stored.volume->iconData;
    }
    // The capture runs with access to the volume held open. Without a capture probe the merged
    // reference is used as it stands.
    VolumeReference captured = resolver.volumeProbe.capture
                                   ? resolver.withAccess(url, [&] { return resolver.volumeProbe.capture(url, found); })
                                   : found;
    PaletteItem updated = stored;
    // The hook runs before the comparison with the stored item below, so a bookmark it replaces
    // counts as a change and reaches updatedItem.
    if (beforeUpdate) {
        beforeUpdate(updated);
    }
    updated.kind = PaletteItemKind(std::string(PaletteItemKind::volume));
    updated.path = url.path();
    updated.volume = captured;
    ItemResolution resolution{bareResolved(updated, url, ResolvedItem::Status::resolved, captured.name)};
    // updatedItem is set only on a real difference. A volume captured again with the same path,
    // bookmark and reference gives the caller nothing to store.
    if (!(updated == stored)) {
        resolution.updatedItem = std::move(updated);
    }
    return resolution;
}

// A stored volume can contradict the found one only if it carries a UUID or a remount address that
// parses. One that has neither, for instance only a name, never counts as another volume, and the
// bookmark's answer is accepted.
bool namesAnotherVolume(const VolumeReference& stored, const VolumeReference& found) {
    const bool identifiable = stored.uuid.has_value() || parsedURL(stored.remountURLString).has_value();
    return identifiable && !stored.identifiesSameVolume(found);
}

// The two fields are read together. A bookmark with a URL was resolved and matches the alias's
// target; a bookmark without a URL is merely kept for later; neither means the item should hold no
// alias target bookmark.
struct AliasTargetBookmarkResolution {
    std::optional<Bytes> bookmark;
    std::optional<Url> url;
};

// Keeps the remount address of an alias's target in step with what the inspection found.
bool applyAliasRemountStep(PaletteItem& item, const URLInspection& inspection, const Url& url) {
    const auto* reachable = std::get_if<URLInspection::AliasReachable>(&inspection.aliasTarget);
    if (reachable && reachable->remountURL) {
        const std::string text = reachable->remountURL->absoluteString();
        // Only a differing address is written and reported as a change, so inspecting an unchanged
        // alias again does not cause the item to be stored.
        if (item.aliasTargetRemountURLString != text) {
            item.aliasTargetRemountURLString = text;
            Loggers::items.log("Recorded alias target remount URL %{public}s for %{public}s", text, url.path());
            return true;
        }
        return false;
    }
    // The stored address is cleared only on a definite answer: the target was reached and has no
    // remount address, or the file is not an alias. In other states the inspection has learned
    // nothing about the target, and the address is kept.
    const bool notAlias = std::holds_alternative<URLInspection::NotAlias>(inspection.aliasTarget);
    if ((reachable || notAlias) && item.aliasTargetRemountURLString) {
        item.aliasTargetRemountURLString.reset();
        Loggers::items.log("Cleared obsolete alias target remount URL for %{public}s", url.path());
        return true;
    }
    return false;
}

// Decides what becomes of a stored alias target bookmark; it never makes one where none was
// stored. The bookmark is checked against the folder target that the inspection found, dropped
// when it is shown to be obsolete, and otherwise kept untouched.
AliasTargetBookmarkResolution resolveAliasTargetBookmark(const ItemResolver& resolver,
                                                         const std::optional<Bytes>& stored,
                                                         const URLInspection& inspection, const Url& url,
                                                         ItemResolver::ResolutionTrace& trace) {
    if (!stored) {
        return {};
    }
    // The folder target may hold something other than a URL. The pointer is then null, exactly as
    // when there is no folder target, and the checks after this block decide.
    const Url* target = inspection.folderAliasTarget ? std::get_if<Url>(&*inspection.folderAliasTarget) : nullptr;
    if (target) {
        auto resolved = resolver.bookmarks.resolve(*stored);
        if (!resolved) {
            // A bookmark that does not resolve is dropped although the target was found. A failed
            // refresh further down is milder: the old bookmark still resolves, so it stays.
            trace.fail(Stage::resolveAliasTargetBookmark, resolved.error());
            return {};
        }
        // Without an identity check, equal paths stand in for the same item. Two different paths
        // to one folder then count as a mismatch, and the bookmark is cleared.
        const bool same = resolver.fileURLsReferToSameItem ? resolver.fileURLsReferToSameItem(resolved->url, *target)
                                                           : resolved->url.path() == target->path();
        if (!same) {
            Loggers::items.log("Cleared alias target bookmark that no longer matches %{public}s", url.path());
            return {};
        }
        if (!resolved->isStale) {
            return {stored, resolved->url};
        }
        // A stale bookmark still led to the right folder, so its URL is returned whether or not
        // the replacement can be created. Access to that URL is held while the new bookmark is
        // made.
        auto fresh = resolver.withAccess(resolved->url, [&] { return resolver.bookmarks.create(resolved->url); });
        if (!fresh) {
            trace.fail(Stage::refreshAliasTargetBookmark, fresh.error());
            return {stored, resolved->url};
        }
        return {*std::move(fresh), resolved->url};
    }
    // There is no folder URL to compare with, yet the alias was reached or the file is no alias at
    // all, so the bookmark no longer serves this item.
    if (std::holds_alternative<URLInspection::AliasReachable>(inspection.aliasTarget) ||
        std::holds_alternative<URLInspection::NotAlias>(inspection.aliasTarget)) {
        Loggers::items.log("Cleared obsolete alias target bookmark for %{public}s", url.path());
        return {};
    }
    // The alias's target could not be settled this time. The bookmark is returned unchanged and
    // without a URL, so that a later resolution can use it.
    return {stored, std::nullopt};
}

} // namespace

// Wires the resolver to the host. The closures hold shared pointers to the single facilities
// rather than a reference to the host, so the resolver and its copies may outlive the host object
// passed in.
ItemResolver ItemResolver::live(const platform::Host& host, SecurityScopedResourceAccess access,
                                BookmarkServices bookmarks, ApplicationCustomizationIdentifierProbe probe,
                                std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers,
                                VolumeItemProbe volumeProbe) {
    ItemResolver resolver;
    resolver.access = std::move(access);
    resolver.bookmarks = std::move(bookmarks);
    // Set here whatever the given services say. It selects the roads that use a stored path
    // directly: the fallback after a failed bookmark, plain stored paths, and mounted volumes for
    // which no bookmark can be made.
    resolver.bookmarks.canAccessPathsWithoutBookmarks = true;
    const std::shared_ptr<platform::FileSystem> files = host.fileSystem;
    // Links are followed, so a symbolic link whose destination is gone counts as not existing. A
    // stat error of another kind also reads as absent.
    resolver.fileExistence.exists = [files](const Url& url) {
        return files->stat(url.path(), platform::StatLinks::follow).has_value();
    };
    const std::shared_ptr<platform::Volumes> volumes = host.volumes;
    // The address belongs to the volume, not to the file, so the mount point is looked up first
    // and then inspected. No mount point, a failed inspection and a volume without an address all
    // give nullopt.
    resolver.volumeRemount.remountURL = [volumes](const Url& url) -> std::optional<Url> {
        const std::optional<Url> root = volumes->mountPoint(url.standardized().path());
        if (!root) {
            return std::nullopt;
        }
        const Expected<platform::VolumeInfo, Error> info = volumes->inspect(*root);
        return info ? info->remountURL : std::nullopt;
    };
    resolver.applicationIdentifierProbe = std::move(probe);
    resolver.customAppIdentifiers = std::move(customAppIdentifiers);
    resolver.volumeProbe = std::move(volumeProbe);
    // If the home directory cannot be read, the field keeps its default and the resolver is still
    // built.
    if (const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory()) {
        resolver.homeDirectory = Url::fileURL(home->string(), DirectoryHint::isDirectory);
    }
    const std::shared_ptr<platform::FileMetadata> metadata = host.fileMetadata;
    // The file manager shows names in the user's language.
    resolver.displayNameForURL = [metadata](const Url& url) { return metadata->localizedName(url.path()); };
    resolver.diagnostics = ItemResolutionDiagnostics::live();

    const std::shared_ptr<platform::AliasFiles> aliases = host.aliasFiles;
    const std::shared_ptr<platform::Bookmarks> platformBookmarks = host.bookmarks;
    const std::shared_ptr<platform::Bundles> bundles = host.bundles;
    resolver.inspection.isAliasFile = [aliases](const Url& url) { return aliases->isAliasFile(url); };
    // These options keep the resolution of an alias quiet: it shows no dialog, mounts no volume
    // and does not start security-scoped access by itself.
    resolver.inspection.resolveAliasFile = [aliases](const Url& url) {
        return aliases->resolve(url, platform::kBookmarkResolutionWithoutUI |
                                         platform::kBookmarkResolutionWithoutMounting |
                                         kBookmarkResolutionWithoutImplicitStartAccessing);
    };
    resolver.inspection.aliasFileBookmarkData = [aliases](const Url& url) { return aliases->bookmarkData(url); };
    resolver.inspection.bookmarkRecordsDirectory = [platformBookmarks](std::span<const std::uint8_t> data) {
        return platformBookmarks->recordedIsDirectory(data);
    };
    // A failed metadata read is passed on as an error, whereas a successful read that lacks the
    // attribute counts as not a directory.
    resolver.inspection.isDirectory = [metadata](const Url& url) -> Expected<bool, Error> {
        auto values = metadata->resourceValues(url);
        if (!values) {
            return unexpected(values.error());
        }
        return values->isDirectory.value_or(false);
    };
    resolver.inspection.openBundle = [bundles](const Url& url) { return bundles->open(url); };
    // The namespace is spelled out because the plain name would find the resolver's own field,
    // which is the one being assigned here.
    resolver.fileURLsReferToSameItem = [files](const Url& a, const Url& b) {
        return zelmar::fileURLsReferToSameItem(*files, a, b);
    };
    return resolver;
}

// The entry point: it reports the start, runs the template-import road, which wraps all the
// others, then sets the app override and reports the end. The trace lives for one call and
// collects the road taken and the failures met on the way, including those that a later fallback
// made up for.
ItemResolution ItemResolver::resolve(const PaletteItem& item, const ItemResolutionDiagnostics::Context& context,
                                     std::shared_ptr<Entry> customAppIdentifierEntry,
                                     bool readsCustomAppIdentifier) const {
    // Clock and emitter are both optional. Without a clock the start and the elapsed time are
    // zero, and resolution goes on as usual.
    const double start = diagnostics.now ? diagnostics.now() : 0;
    if (diagnostics.emit) {
        diagnostics.emit({ItemResolutionDiagnostics::Started{context, item.id, item.path}});
    }
    std::shared_ptr<Entry> entry = std::move(customAppIdentifierEntry);
    // An entry handed in by the caller takes precedence. Otherwise only app items get one, keyed
    // by item id, so resolutions of the same item share it.
    if (!entry && item.kind == PaletteItemKind::app && customAppIdentifiers) {
        entry = customAppIdentifiers->findOrCreateEntry(ApplicationCustomAppIdentifierCache::ItemKey{item.id});
    }
    ResolutionTrace trace;
    trace.customAppIdentifierEntry = entry;
    trace.readsCustomAppIdentifier = readsCustomAppIdentifier;
    ItemResolution resolution = resolveWithTemplateImportFallbacks(item, trace);
    ResolvedItem& resolved = resolution.resolvedItem;
    // The kind is read from the resolved item, not from the one passed in, since completion can
    // turn an item into a volume. This must follow resolution because the roads below leave the
    // override pending.
    if (resolved.item->kind == PaletteItemKind::app) {
        resolved.applicationCustomizationOverride = overrideFor(entry, resolved.status);
    }
    if (diagnostics.emit) {
        const double elapsed = diagnostics.now ? diagnostics.now() - start : 0;
        // A clock that went back, or one that gives no number, reports no time at all.
        const double reported = elapsed > 0 ? elapsed : 0;
        diagnostics.emit({ItemResolutionDiagnostics::Completed{context, item.id, item.path, reported, resolved.status,
                                                               reportedDisposition(resolved.status, trace.disposition),
                                                               std::move(trace.failures)}});
    }
    return resolution;
}

// Works on a copy of the resolver in which both evidence probes are replaced by the initial one,
// leaving this resolver unchanged. Passing false keeps the cache entry away from the inspection,
// although resolve may still look one up for an app to work out its override.
ItemResolution ItemResolver::resolveWithInitialEvidence(const PaletteItem& item,
                                                        const ItemResolutionDiagnostics::Context& context) const {
    ItemResolver initial = *this;
    initial.applicationIdentifierProbe.evidence = applicationIdentifierProbe.initialEvidence;
    initial.applicationIdentifierProbe.signingEvidence = applicationIdentifierProbe.initialEvidence;
    return initial.resolve(item, context, nullptr, false);
}

// Picks the road for an item as it stands. Volumes go their own way; a bookmark is tried before
// the stored path; an item without a bookmark depends on whether paths may be used directly. It
// knows nothing of the import fallbacks, which call it and may call it again with a mapped item.
ItemResolution ItemResolver::resolveStoredItem(const PaletteItem& item, ResolutionTrace& trace) const {
    if (item.kind == PaletteItemKind::volume) {
        return resolveVolumeItem(item, trace);
    }
    trace.disposition = Disposition::bookmark;
    const Url url = Url::fileURL(item.path);
    // With no existence probe installed, a location counts as absent, so the plain path road ends
    // in missing.
    const auto exists = [&](const Url& location) { return fileExistence.exists && fileExistence.exists(location); };
    if (item.bookmark) {
        auto resolved = bookmarks.resolve(*item.bookmark);
        if (resolved) {
            return resolveBookmarkedURL(item, *item.bookmark, resolved->url, resolved->isStale, false, trace);
        }
        trace.fail(Stage::resolveBookmark, resolved.error());
        // The fallback returns a value only when it reached the item by its stored path. Otherwise
        // the failure is sorted below into lacking permission or missing.
        if (std::optional<ItemResolution> fallback =
                resolveStoredPathAfterBookmarkFailure(item, *item.bookmark, trace)) {
            return *std::move(fallback);
        }
        // The file is there but cannot be used without a bookmark, so the user's permission is
        // what is lacking. Reporting it as missing would point to the wrong remedy.
        if (!bookmarks.canAccessPathsWithoutBookmarks && exists(url)) {
            return unreachableResolution(item, url, Status::authorizationRequired);
        }
        // The failed bookmark may still record where its volume mounts from. That address goes
        // along with the missing item, and a folder then gets a generic folder icon.
        const std::optional<Url> remount =
            bookmarks.recordedVolumeInfo ? bookmarks.recordedVolumeInfo(*item.bookmark).remountURL : std::nullopt;
        ItemResolution missing = unreachableResolution(item, url, Status::missing);
        missing.resolvedItem.volumeRemountURL = remount;
        if (remount && item.kind == PaletteItemKind::folder) {
            missing.resolvedItem.iconSource = ResolvedItem::GenericFolderIcon{};
        }
        return missing;
    }
    trace.disposition = Disposition::storedPath;
    // Where paths need a bookmark, one is created and resolved at once, and the item continues on
    // the bookmark road. Failure at either step means authorizationRequired, not missing, because
    // existence was never tested.
    if (!bookmarks.canAccessPathsWithoutBookmarks) {
        auto created = bookmarks.create(url);
        if (!created) {
            trace.fail(Stage::createBookmark, created.error());
            return unreachableResolution(item, url, Status::authorizationRequired);
        }
        auto resolved = bookmarks.resolve(*created);
        if (!resolved) {
            trace.fail(Stage::resolveRestoredBookmark, resolved.error());
            return unreachableResolution(item, url, Status::authorizationRequired);
        }
        PaletteItem restored = item;
        restored.bookmark = *created;
        trace.disposition = Disposition::restoredBookmark;
        // itemChanged is true because the item has just gained a bookmark. Even if the path is the
        // same and the bookmark is fresh, the caller must be told to store it.
        return resolveBookmarkedURL(std::move(restored), *created, resolved->url, resolved->isStale, true, trace);
    }
    if (!exists(url)) {
        return unreachableResolution(item, url, Status::missing);
    }
    PaletteItem updated = item;
    // Only items that still allow import fallbacks get a bookmark on this road. A failure is
    // recorded but does not stop resolution, since the path itself is usable.
    if (item.allowsTemplateImportFallbacks) {
        auto created = bookmarks.create(url);
        if (created) {
            updated.bookmark = *std::move(created);
        } else {
            trace.fail(Stage::createBookmark, created.error());
        }
    }
    const bool changed = !(updated == item);
    return completeResolution(std::move(updated), url, changed, trace);
}

// Describes an item that was not reached, keeping the URL where it was expected. No updatedItem is
// set, so the stored item is not altered by a failed attempt. A captured volume name is preferred
// to asking for the display name of a place that may not be there.
ItemResolution ItemResolver::unreachableResolution(const PaletteItem& item, const Url& url, Status status) const {
    ResolvedItem resolved{item, url};
    resolved.status = status;
    resolved.displayName = item.volume ? item.volume->name : fileManagerDisplayName(url);
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    return ItemResolution{std::move(resolved)};
}

std::string ItemResolver::fileManagerDisplayName(const Url& url) const {
    return displayNameForURL ? displayNameForURL(url) : url.lastPathComponent();
}

// Runs the ordinary roads on the item after its home fallback has been applied, then tries a
// second mapping if that did not reach it. The flag allowing these fallbacks survives failure, so
// an imported item can be tried again at the next resolution.
ItemResolution ItemResolver::resolveWithTemplateImportFallbacks(const PaletteItem& stored,
                                                                ResolutionTrace& trace) const {
    const PaletteItem fallback = stored.applyingTemplateImportFallback(homeDirectory);
    ItemResolution result = resolveStoredItem(fallback, trace);
    // The road below compared against the rewritten item and may have seen no change, so the
    // difference from the stored item is reported here. Continuity is withdrawn because the item
    // was reached through a rewritten location.
    if (!(fallback == stored)) {
        trace.disposition = Disposition::importedHome;
        result.updatedItem = result.resolvedItem.item;
        result.applicationIdentityContinuityIsProven = false;
    }
    if (!fallback.allowsTemplateImportFallbacks) {
        return result;
    }
    const Status status = result.resolvedItem.status;
    // The first status decides which mapping fits: files are looked for under the home directory,
    // volumes among those now mounted. If a mapping finds nothing, the first result stands.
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
        // Still not reached. A mapping may nevertheless have altered the item, and that is passed
        // on, with the fallback flag left set.
        if (!(result.resolvedItem.item == stored)) {
            result.updatedItem = result.resolvedItem.item;
        }
        return result;
    }
    PaletteItem item = result.resolvedItem.item;
    // A file, folder or app that resolved but got no bookmark keeps the flag, so the next
    // resolution tries again to create one. With a bookmark, or as another kind such as a volume,
    // the import is finished and the flag is cleared.
    const bool keepsFlag = (item.kind == PaletteItemKind::file || item.kind == PaletteItemKind::folder ||
                            item.kind == PaletteItemKind::app) &&
                           !item.bookmark;
    item.allowsTemplateImportFallbacks = keepsFlag;
    // The resolved item and the update must carry the same flag, so both are taken from the edited
    // copy. The update is set without comparing, even if the item ends up equal to the stored one.
    result.resolvedItem = result.resolvedItem.withItem(item);
    result.updatedItem = std::move(item);
    return result;
}

// Maps only items of kind file; folders and apps get nullopt. The stored path must be absent, and
// the relocated one must differ from it and exist, so a mapping never replaces a file that is
// still in place.
std::optional<ItemResolution> ItemResolver::mapImportedItem(const PaletteItem& item, ResolutionTrace& trace) const {
    if (item.kind != PaletteItemKind::file) {
        return std::nullopt;
    }
    const Url url = Url::fileURL(item.path);
    if (fileExistence.exists && fileExistence.exists(url)) {
        return std::nullopt;
    }
    const std::optional<Url> target = item.homeRelocatedURL(homeDirectory);
    if (!target || target->path() == url.path() || !fileExistence.exists || !fileExistence.exists(*target)) {
        return std::nullopt;
    }
    PaletteItem mapped = item;
    mapped.path = target->path();
    // The bookmarks and remount address belong to the old location. Had the bookmark stayed,
    // resolveStoredItem would try it before the mapped path.
    mapped.bookmark.reset();
    mapped.aliasTargetBookmark.reset();
    mapped.aliasTargetRemountURLString.reset();
    Loggers::items.log("Mapped imported item from %{public}s to %{public}s", item.path, target->path());
    ItemResolution result = resolveStoredItem(mapped, trace);
    // This comes after the call because resolveStoredItem writes its own disposition. Continuity
    // is likewise reset, since the bookmark road may have set it to true.
    trace.disposition = Disposition::importedHome;
    result.applicationIdentityContinuityIsProven = false;
    return result;
}

// Finds a mounted volume to take the place of an imported one. The startup disk maps to the root
// whatever its name is; another volume is matched by name, and only if the match is unique.
std::optional<ItemResolution> ItemResolver::mapImportedVolume(const PaletteItem& item, ResolutionTrace& trace) const {
    if (!volumeProbe.reference) {
        return std::nullopt;
    }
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
    // The search does not stop at the first match, because the count matters. With one mounted
    // volume of that name it is taken; with two, neither is, as nothing here tells which was
    // meant.
    for (const Url& mounted : volumeProbe.mountedURLs ? volumeProbe.mountedURLs() : std::vector<Url>{}) {
        std::optional<VolumeReference> reference = volumeProbe.reference(mounted);
        if (reference && reference->name == name) {
            kept.emplace_back(mounted, *std::move(reference));
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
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
    // The old bookmark is cleared before resolving. If no new one can be created, the path road
    // then gives an item without a bookmark instead of one carrying the old volume's.
    mapped.bookmark.reset();
    mapped.volume = reference;
    Loggers::items.log("Mapped imported volume from %{public}s to %{public}s", item.path, volumeURL.path());
    ItemResolution result = resolveMountedVolume(mapped, volumeURL, reference, trace);
    // Translates the road noted by resolveMountedVolume into its import counterpart:
    // mountedVolumePath becomes importedVolumePath, anything else importedVolume. It therefore has
    // to run after that call.
    trace.disposition = trace.disposition == Disposition::mountedVolumePath ? Disposition::importedVolumePath
                                                                            : Disposition::importedVolume;
    return result;
}

// Tries three roads in order: the path of an item that has neither bookmark nor captured volume,
// then the bookmark, then a search of the mounted volumes by identity. If all fail, the item is
// unmounted, with its remount address when one was stored.
ItemResolution ItemResolver::resolveVolumeItem(const PaletteItem& item, ResolutionTrace& trace) const {
    trace.disposition = Disposition::volumeBookmark;
    // With no bookmark to resolve and no identity to compare, the path is the only lead. The
    // capture then fills in the identity, so once that update is stored, later resolutions have
    // one to search by.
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
            // A bookmark can lead to a volume other than the one captured. When the stored
            // identity contradicts what was found, the answer is ignored and the search below
            // looks for the right volume.
            if (found && !(item.volume && namesAnotherVolume(*item.volume, *found))) {
                const bool stale = resolved->isStale;
                return capturedVolume(*this, item, url, *std::move(found), [&](PaletteItem& updated) {
                    // A bookmark that is not stale stays as it is. A stale one is replaced if
                    // possible; if that fails, the old one is kept, the failure is recorded and
                    // the volume still counts as resolved.
                    if (!stale) {
                        return;
                    }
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
    // Reached when there is no bookmark, it failed, or it led to another volume. The first mounted
    // volume with the stored identity is taken, so a volume mounted at a new path is still found.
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
    resolved.volumeRemountURL = item.volume ? parsedURL(item.volume->remountURLString) : std::nullopt;
    return ItemResolution{std::move(resolved)};
}

// Gains access to a volume known to be mounted. A new bookmark is used only once it also resolves;
// failing that, the plain path serves where allowed, and otherwise the item needs authorization.
ItemResolution ItemResolver::resolveMountedVolume(const PaletteItem& item, const Url& volumeURL,
                                                  const VolumeReference& reference, ResolutionTrace& trace) const {
    trace.disposition = Disposition::mountedVolume;
    auto created = bookmarks.create(volumeURL);
    if (created) {
        auto resolved = bookmarks.resolve(*created);
        if (resolved) {
            Bytes fresh = *std::move(created);
            return capturedVolume(*this, item, resolved->url, reference,
                                  [&](PaletteItem& updated) { updated.bookmark = std::move(fresh); });
        }
        trace.fail(Stage::restoreVolumeAccess, resolved.error());
    } else {
        trace.fail(Stage::restoreVolumeAccess, created.error());
    }
    if (bookmarks.canAccessPathsWithoutBookmarks) {
        trace.disposition = Disposition::mountedVolumePath;
        // No hook is passed here, so the item keeps whatever bookmark it came with; only kind,
        // path and captured reference are updated.
        return capturedVolume(*this, item, volumeURL, reference);
    }
    return ItemResolution{bareResolved(item, volumeURL, ResolvedItem::Status::authorizationRequired,
                                       item.volume ? item.volume->name : fileManagerDisplayName(volumeURL))};
}

// The common end of the file, folder and app roads. It inspects the reached location once, then
// either turns the item into a volume or brings its alias and application data up to date.
// itemChanged carries changes made earlier on the road, so they are reported even if nothing
// changes here.
ItemResolution ItemResolver::completeResolution(PaletteItem item, const Url& url, bool itemChanged,
                                                ResolutionTrace& trace) const {
    // The entry goes to the inspection only when this resolution may read the custom identifier;
    // otherwise the inspection gets null.
    const std::shared_ptr<Entry> entry = trace.readsCustomAppIdentifier ? trace.customAppIdentifierEntry : nullptr;
    const URLInspection inspection = withAccess(url, [&] { return inspectURL(*this, url, item, entry); });

    // A folder that proves to be a volume root becomes a volume item, and the alias and identity
    // steps are skipped. As in capturedVolume, stored mount bookmark and icon fill gaps before the
    // capture.
    if (inspection.volume) {
        VolumeReference reference = *inspection.volume;
        if (!reference.mountBookmark && item.volume) {
            reference.mountBookmark = item.volume->mountBookmark;
        }
        if (!reference.iconData && item.volume) {
            reference.iconData = item.volume->iconData;
        }
        if (volumeProbe.capture) {
            reference = withAccess(url, [&] { return volumeProbe.capture(url, reference); });
        }
        PaletteItem updated = item;
        updated.kind = PaletteItemKind(std::string(PaletteItemKind::volume));
        updated.path = url.path();
        updated.volume = reference;
        ResolvedItem resolved{updated, url};
        resolved.displayName = reference.name;
        resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
        ItemResolution resolution{std::move(resolved)};
        // resolveStoredItem sends volume items elsewhere, so the kind set above differs from the
        // one received. The update is therefore reported, and it includes earlier changes without
        // consulting itemChanged.
        if (!(updated == item)) {
            resolution.updatedItem = std::move(updated);
        }
        return resolution;
    }

    // A snapshot taken before the alias steps edit the item, so that the identity step gets both
    // the item as handed in and the edited one.
    const PaletteItem handed = item;
    bool changed = itemChanged;
    // The step stands to the left of the or on purpose. Written as changed || step, it would be
    // skipped whenever changed was already true, and the remount address would not be updated.
    changed = applyAliasRemountStep(item, inspection, url) || changed;
    const AliasTargetBookmarkResolution alias =
        resolveAliasTargetBookmark(*this, item.aliasTargetBookmark, inspection, url, trace);
    if (alias.bookmark != item.aliasTargetBookmark) {
        item.aliasTargetBookmark = alias.bookmark;
        changed = true;
    }
    changed = applyApplicationIdentityStep(item, handed, inspection, url) || changed;

    ResolvedItem resolved{item, url};
    resolved.displayName = inspection.displayName.value_or(std::string());
    resolved.iconSource = inspection.iconSource;
    resolved.applicationBundleIdentifier = inspection.applicationBundleIdentifier;
    resolved.applicationLaunchesInBackground = inspection.applicationLaunchesInBackground;
    // Read from the item, not from the inspection, and after the identity step, so it is the
    // identifier that will be stored.
    resolved.applicationCustomizationIdentifier = item.applicationCustomizationIdentifier;
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    resolved.folderAliasTarget = inspection.folderAliasTarget;
    resolved.folderAliasTargetBookmarkURL = alias.url;
    ItemResolution resolution{std::move(resolved)};
    if (changed) {
        resolution.updatedItem = std::move(item);
    }
    resolution.applicationCustomizationIdentityEvidence = inspection.applicationCustomizationIdentityEvidence;
    return resolution;
}

// The bookmark decides where the item is, and the stored path follows it. The bookmark bytes are a
// view into the caller's data, which must stay alive during the call; they are not a view of the
// item received here, whose own bookmark may be replaced below.
ItemResolution ItemResolver::resolveBookmarkedURL(PaletteItem item, std::span<const std::uint8_t> bookmark,
                                                  const Url& url, bool isStale, bool itemChanged,
                                                  ResolutionTrace& trace) const {
    bool changed = itemChanged;
    if (url.path() != item.path) {
        Loggers::items.log("Item moved from %{public}s to %{public}s", item.path, url.path());
        item.path = url.path();
        changed = true;
    }
    bool refresh = isStale;
    // The volume is checked only when the bookmark is not stale, since a stale one is renewed
    // anyway.
    if (!refresh && bookmarks.recordedVolumeInfo) {
        const platform::RecordedVolumeInfo recorded = bookmarks.recordedVolumeInfo(bookmark);
        // A network volume that only now reports where it mounts from gets a bookmark recording it.
        if (recorded.isLocal == false && !recorded.remountURL && volumeRemount.remountURL) {
            // Only the presence of an address matters; the address itself is discarded. If the
            // volume still reports none, the old bookmark is kept.
            refresh = withAccess(url, [&] { return volumeRemount.remountURL(url); }).has_value();
        }
    }
    if (refresh) {
        // Failing to renew is not failing to resolve: the old bookmark did lead here, so it stays
        // in the item and the failure is only traced.
        auto fresh = withAccess(url, [&] { return bookmarks.create(url); });
        if (fresh) {
            item.bookmark = *std::move(fresh);
            changed = true;
        } else {
            trace.fail(Stage::refreshBookmark, fresh.error());
        }
    }
    ItemResolution resolution = completeResolution(std::move(item), url, changed, trace);
    // Being reached through its bookmark is what proves this is still the same item, even after a
    // move. The plain path roads do not set this, and the import roads take it back.
    resolution.applicationIdentityContinuityIsProven = true;
    return resolution;
}

// A last attempt by path after a bookmark has failed. It requires direct path access, a bookmark
// that records a local volume without a remount address, and an item at the path. An unknown
// isLocal is not enough. Otherwise nullopt leaves the caller to report the failure.
std::optional<ItemResolution>
ItemResolver::resolveStoredPathAfterBookmarkFailure(const PaletteItem& item, std::span<const std::uint8_t> bookmark,
                                                    ResolutionTrace& trace) const {
    if (!bookmarks.canAccessPathsWithoutBookmarks || !bookmarks.recordedVolumeInfo) {
        return std::nullopt;
    }
    const platform::RecordedVolumeInfo recorded = bookmarks.recordedVolumeInfo(bookmark);
    if (recorded.isLocal != true || recorded.remountURL) {
        return std::nullopt;
    }
    const Url url = Url::fileURL(item.path);
    if (!fileExistence.exists || !fileExistence.exists(url)) {
        return std::nullopt;
    }
    trace.disposition = Disposition::storedPath;
    PaletteItem updated = item;
    auto fresh = bookmarks.create(url);
    if (fresh) {
        updated.bookmark = *std::move(fresh);
    } else {
        trace.fail(Stage::replaceUnusableBookmark, fresh.error());
        // When no replacement can be made, the unusable bookmark is removed, not kept. Once that
        // is stored, the next resolution goes straight to the stored-path road instead of failing
        // on the bookmark again.
        updated.bookmark.reset();
    }
    const bool changed = !(updated == item);
    return completeResolution(std::move(updated), url, changed, trace);
}

} // namespace zelmar
