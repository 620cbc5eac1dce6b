#pragma once

// ItemResolver: turns one stored palette item into its current state (an ItemResolution: the
// ResolvedItem and what to save back), from the file system as it is now. A value record of
// replaceable operations, every one callable from any thread, so that each file-system and
// system call can be stood in for; copies may run on several threads at once.
//
// - Resolution never fails to its caller: each bookmark or file-system problem is a failure in
//   the trace, the resolver goes on with its next road, and the item ends resolved, unmounted,
//   authorization required or missing.
// - `resolve` blocks (file system, bookmarks, and for application items the custom identifier
//   read, at most its time-out); run it off the main thread. It emits `started` and `completed`.
// - Security-scoped access is started around one operation and stopped in it, only after a start
//   that answered true.
// - The two locks it touches (the identifier cache's and an entry's) are never held together.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/bookmarks/bookmark_services.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "items/customization/identity/application_customization_identifier_probe.h"
#include "items/resolution/item_resolution_diagnostics.h"
#include "items/volumes/volume_item_probe.h"
#include "model/items/resolved_item.h"
#include "platform/files/bundles.h"
#include "platform/files/security_scoped_resource_access.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelmar {

namespace platform {
struct Host;
}

struct FileExistenceProbe {
    std::function<bool(const Url&)> exists;
};

struct VolumeRemountURLProbe {
    std::function<std::optional<Url>(const Url&)> remountURL;
};

// The reads of a reached location that the inspection makes beyond the resolver's own probes:
// alias files, the folder flag of a location and of bookmark data, and application bundles.
struct URLInspectionProbe {
    std::function<Expected<bool, Error>(const Url&)> isAliasFile;
    // Without UI, without mounting, without implicitly starting access.
    std::function<Expected<Url, Error>(const Url&)> resolveAliasFile;
    std::function<Expected<Bytes, Error>(const Url&)> aliasFileBookmarkData;
    std::function<std::optional<bool>(std::span<const std::uint8_t>)> bookmarkRecordsDirectory;
    std::function<Expected<bool, Error>(const Url&)> isDirectory;
    std::function<std::optional<platform::Bundle>(const Url&)> openBundle;
};

struct ItemResolution {
    ResolvedItem resolvedItem;
    // The stored item as it should now be saved; nothing to save when absent.
    std::optional<PaletteItem> updatedItem = std::nullopt;
    // Reached through the item's own bookmark.
    bool applicationIdentityContinuityIsProven = false;
    std::optional<ApplicationCustomizationIdentityEvidence> applicationCustomizationIdentityEvidence = std::nullopt;
};

struct ItemResolver {
    using Entry = ApplicationCustomAppIdentifierCache::Entry;

    // The running record of one resolution, handed by reference to every road of that call.
    struct ResolutionTrace {
        ItemResolutionDiagnostics::Disposition disposition = ItemResolutionDiagnostics::Disposition::bookmark;
        std::vector<ItemResolutionDiagnostics::Failure> failures;
        std::shared_ptr<Entry> customAppIdentifierEntry;
        bool readsCustomAppIdentifier = false;

        void fail(ItemResolutionDiagnostics::Stage stage, Error error) {
            failures.push_back({stage, std::move(error)});
        }
    };

    SecurityScopedResourceAccess access;
    BookmarkServices bookmarks;
    FileExistenceProbe fileExistence;
    VolumeRemountURLProbe volumeRemount;
    ApplicationCustomizationIdentifierProbe applicationIdentifierProbe;
    std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers;
    VolumeItemProbe volumeProbe;
    std::optional<Url> homeDirectory;
    std::function<std::string(const Url&)> displayNameForURL;
    ItemResolutionDiagnostics diagnostics;
    URLInspectionProbe inspection;
    std::function<bool(const Url&, const Url&)> fileURLsReferToSameItem;

    // The resolver the application runs with: the host's files, volumes, alias files and bundles,
    // and the given access, bookmarks, identity probe, identifier cache and volume probe.
    static ItemResolver live(const platform::Host& host, SecurityScopedResourceAccess access,
                             BookmarkServices bookmarks, ApplicationCustomizationIdentifierProbe probe,
                             std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers,
                             VolumeItemProbe volumeProbe);

    ItemResolution resolve(const PaletteItem& item, const ItemResolutionDiagnostics::Context& context,
                           std::shared_ptr<Entry> customAppIdentifierEntry, bool readsCustomAppIdentifier) const;
    // `resolve` without a cache entry and without reading the custom identifier, with the initial
    // evidence standing in for all three identity operations.
    ItemResolution resolveWithInitialEvidence(const PaletteItem& item,
                                              const ItemResolutionDiagnostics::Context& context) const;

    // The roads, called from `resolve` and from one another.
    ItemResolution resolveStoredItem(const PaletteItem& item, ResolutionTrace& trace) const;
    ItemResolution resolveWithTemplateImportFallbacks(const PaletteItem& stored, ResolutionTrace& trace) const;
    std::optional<ItemResolution> mapImportedItem(const PaletteItem& item, ResolutionTrace& trace) const;
    std::optional<ItemResolution> mapImportedVolume(const PaletteItem& item, ResolutionTrace& trace) const;
    ItemResolution remapToMountedVolume(const PaletteItem& item, const Url& volumeURL, const VolumeReference& reference,
                                        ResolutionTrace& trace) const;
    ItemResolution resolveVolumeItem(const PaletteItem& item, ResolutionTrace& trace) const;
    ItemResolution resolveMountedVolume(const PaletteItem& item, const Url& volumeURL, const VolumeReference& reference,
                                        ResolutionTrace& trace) const;
    ItemResolution resolveBookmarkedURL(PaletteItem item, std::span<const std::uint8_t> bookmark, const Url& url,
                                        bool isStale, bool itemChanged, ResolutionTrace& trace) const;
    std::optional<ItemResolution> resolveStoredPathAfterBookmarkFailure(const PaletteItem& item,
                                                                        std::span<const std::uint8_t> bookmark,
                                                                        ResolutionTrace& trace) const;
    ItemResolution completeResolution(PaletteItem item, const Url& url, bool itemChanged, ResolutionTrace& trace) const;

    // The item unchanged at `url` with `status`, named by its volume or the file manager.
    ItemResolution unreachableResolution(const PaletteItem& item, const Url& url, ResolvedItem::Status status) const;
    // Runs `body` while holding security-scoped access to `url` when it can be had.
    template <typename Body> auto withAccess(const Url& url, Body body) const {
        const bool started = access.start ? access.start(url) : false;
        struct Stop {
            const SecurityScopedResourceAccess& access;
            const Url& url;
            bool started;
            ~Stop() {
                if (started && access.stop) {
                    access.stop(url);
                }
            }
        } stop{access, url, started};
        return body();
    }

    // The display name the file manager shows for a location.
    std::string fileManagerDisplayName(const Url& url) const;
};

} // namespace zelmar
