// The completion of a reached item (its inspection, a folder that is a volume root, alias
// targets, application identity) and the two bookmark roads built on it.

#include "items/resolution/application_identity_continuity.h"
#include "items/resolution/item_resolver.h"
#include "items/resolution/url_inspection.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Stage = ItemResolutionDiagnostics::Stage;
using Disposition = ItemResolutionDiagnostics::Disposition;

struct AliasTargetBookmarkResolution {
    std::optional<Bytes> bookmark;
    std::optional<Url> url;
};

// Keeps the remount address of an alias's target in step with what the inspection found.
bool applyAliasRemountStep(PaletteItem& item, const URLInspection& inspection, const Url& url) {
    const auto* reachable = std::get_if<URLInspection::AliasReachable>(&inspection.aliasTarget);
    if (reachable && reachable->remountURL) {
        const std::string text = reachable->remountURL->absoluteString();
        if (item.aliasTargetRemountURLString != text) {
            item.aliasTargetRemountURLString = text;
            Loggers::items.log("Recorded alias target remount URL %{public}s for %{public}s", text, url.path());
            return true;
        }
        return false;
    }
    const bool notAlias = std::holds_alternative<URLInspection::NotAlias>(inspection.aliasTarget);
    if ((reachable || notAlias) && item.aliasTargetRemountURLString) {
        item.aliasTargetRemountURLString.reset();
        Loggers::items.log("Cleared obsolete alias target remount URL for %{public}s", url.path());
        return true;
    }
    return false;
}

AliasTargetBookmarkResolution resolveAliasTargetBookmark(const ItemResolver& resolver,
                                                         const std::optional<Bytes>& stored,
                                                         const URLInspection& inspection, const Url& url,
                                                         ItemResolver::ResolutionTrace& trace) {
    if (!stored) {
        return {};
    }
    const Url* target = inspection.folderAliasTarget ? std::get_if<Url>(&*inspection.folderAliasTarget) : nullptr;
    if (target) {
        auto resolved = resolver.bookmarks.resolve(*stored);
        if (!resolved) {
            trace.fail(Stage::resolveAliasTargetBookmark, resolved.error());
            return {};
        }
        const bool same = resolver.fileURLsReferToSameItem ? resolver.fileURLsReferToSameItem(resolved->url, *target)
                                                           : resolved->url.path() == target->path();
        if (!same) {
            Loggers::items.log("Cleared alias target bookmark that no longer matches %{public}s", url.path());
            return {};
        }
        if (!resolved->isStale) {
            return {stored, resolved->url};
        }
        auto fresh = resolver.withAccess(resolved->url, [&] { return resolver.bookmarks.create(resolved->url); });
        if (!fresh) {
            trace.fail(Stage::refreshAliasTargetBookmark, fresh.error());
            return {stored, resolved->url};
        }
        return {*std::move(fresh), resolved->url};
    }
    if (std::holds_alternative<URLInspection::AliasReachable>(inspection.aliasTarget) ||
        std::holds_alternative<URLInspection::NotAlias>(inspection.aliasTarget)) {
        Loggers::items.log("Cleared obsolete alias target bookmark for %{public}s", url.path());
        return {};
    }
    return {stored, std::nullopt};
}

} // namespace

ItemResolution ItemResolver::completeResolution(PaletteItem item, const Url& url, bool itemChanged,
                                                ResolutionTrace& trace) const {
    const std::shared_ptr<Entry> entry = trace.readsCustomAppIdentifier ? trace.customAppIdentifierEntry : nullptr;
    const URLInspection inspection = withAccess(url, [&] { return inspectURL(*this, url, item, entry); });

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
        if (!(updated == item)) {
            resolution.updatedItem = std::move(updated);
        }
        return resolution;
    }

    const PaletteItem handed = item;
    bool changed = itemChanged;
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
    if (!refresh && bookmarks.recordedVolumeInfo) {
        const platform::RecordedVolumeInfo recorded = bookmarks.recordedVolumeInfo(bookmark);
        // A network volume that only now reports where it mounts from gets a bookmark recording it.
        if (recorded.isLocal == false && !recorded.remountURL && volumeRemount.remountURL) {
            refresh = withAccess(url, [&] { return volumeRemount.remountURL(url); }).has_value();
        }
    }
    if (refresh) {
        auto fresh = withAccess(url, [&] { return bookmarks.create(url); });
        if (fresh) {
            item.bookmark = *std::move(fresh);
            changed = true;
        } else {
            trace.fail(Stage::refreshBookmark, fresh.error());
        }
    }
    ItemResolution resolution = completeResolution(std::move(item), url, changed, trace);
    resolution.applicationIdentityContinuityIsProven = true;
    return resolution;
}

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
        updated.bookmark.reset();
    }
    const bool changed = !(updated == item);
    return completeResolution(std::move(updated), url, changed, trace);
}

} // namespace zelmar
