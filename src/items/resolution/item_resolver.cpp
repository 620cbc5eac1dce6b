#include "items/resolution/item_resolver.h"

#include "platform/files/file_url_location.h"
#include "platform/host.h"

namespace zelmar {

namespace {

using Disposition = ItemResolutionDiagnostics::Disposition;
using Stage = ItemResolutionDiagnostics::Stage;
using Status = ResolvedItem::Status;
using State = ApplicationCustomAppIdentifierCache::Entry::State;

ApplicationCustomizationOverride overrideFor(const std::shared_ptr<ItemResolver::Entry>& entry, Status status) {
    if (!entry) {
        return ApplicationCustomizationOverride::pending();
    }
    const ApplicationCustomAppIdentifierCache::Entry::Snapshot snapshot = entry->snapshot();
    switch (snapshot.state) {
    case State::completed:
        return ApplicationCustomizationOverride::resolved(snapshot.result ? snapshot.result->identifier : std::nullopt);
    case State::reading:
        return ApplicationCustomizationOverride::pending();
    case State::timedOut:
        return ApplicationCustomizationOverride::fallback();
    case State::unread:
        break;
    }
    return status == Status::resolved ? ApplicationCustomizationOverride::pending()
                                      : ApplicationCustomizationOverride::fallback();
}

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

} // namespace

ItemResolution ItemResolver::resolve(const PaletteItem& item, const ItemResolutionDiagnostics::Context& context,
                                     std::shared_ptr<Entry> customAppIdentifierEntry,
                                     bool readsCustomAppIdentifier) const {
    const double start = diagnostics.now ? diagnostics.now() : 0;
    if (diagnostics.emit) {
        diagnostics.emit({ItemResolutionDiagnostics::Started{context, item.id, item.path}});
    }
    std::shared_ptr<Entry> entry = std::move(customAppIdentifierEntry);
    if (!entry && item.kind == PaletteItemKind::app && customAppIdentifiers) {
        entry = customAppIdentifiers->findOrCreateEntry(ApplicationCustomAppIdentifierCache::ItemKey{item.id});
    }
    ResolutionTrace trace;
    trace.customAppIdentifierEntry = entry;
    trace.readsCustomAppIdentifier = readsCustomAppIdentifier;
    ItemResolution resolution = resolveWithTemplateImportFallbacks(item, trace);
    ResolvedItem& resolved = resolution.resolvedItem;
    if (resolved.item.kind == PaletteItemKind::app) {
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

ItemResolution ItemResolver::resolveWithInitialEvidence(const PaletteItem& item,
                                                        const ItemResolutionDiagnostics::Context& context) const {
    ItemResolver initial = *this;
    initial.applicationIdentifierProbe.evidence = applicationIdentifierProbe.initialEvidence;
    initial.applicationIdentifierProbe.signingEvidence = applicationIdentifierProbe.initialEvidence;
    return initial.resolve(item, context, nullptr, false);
}

ItemResolution ItemResolver::resolveStoredItem(const PaletteItem& item, ResolutionTrace& trace) const {
    if (item.kind == PaletteItemKind::volume) {
        return resolveVolumeItem(item, trace);
    }
    trace.disposition = Disposition::bookmark;
    const Url url = Url::fileURL(item.path);
    const auto exists = [&](const Url& location) { return fileExistence.exists && fileExistence.exists(location); };
    if (item.bookmark) {
        auto resolved = bookmarks.resolve(*item.bookmark);
        if (resolved) {
            return resolveBookmarkedURL(item, *item.bookmark, resolved->url, resolved->isStale, false, trace);
        }
        trace.fail(Stage::resolveBookmark, resolved.error());
        if (std::optional<ItemResolution> fallback =
                resolveStoredPathAfterBookmarkFailure(item, *item.bookmark, trace)) {
            return *std::move(fallback);
        }
        if (!bookmarks.canAccessPathsWithoutBookmarks && exists(url)) {
            return unreachableResolution(item, url, Status::authorizationRequired);
        }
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
        return resolveBookmarkedURL(std::move(restored), *created, resolved->url, resolved->isStale, true, trace);
    }
    if (!exists(url)) {
        return unreachableResolution(item, url, Status::missing);
    }
    PaletteItem updated = item;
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

} // namespace zelmar
