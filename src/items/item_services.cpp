/*
 * Wires the item services together from the host's facilities and the lent queues. The order
 * inside `make` matters: the run transport, access, bookmarks, network mounter and probe are built
 * first, then put into the volume access mounter, and the finished mounter is handed to the
 * file-move sources before the file operations are made from them. Callbacks capture copies, so
 * they hold no reference into the record being returned.
 */
#include "items/item_services.h"

namespace zelmar {

namespace {

// Bookmark resolution that may mount the volume and show system windows.
std::function<Expected<Url, Error>(std::span<const std::uint8_t>, bool)>
mountingResolution(std::shared_ptr<platform::Bookmarks> bookmarks) {
    // The capture shares ownership of the bookmarks facility, so the resolver stays usable after
    // `make` returns. Without security scope no option flags are passed.
    return [bookmarks](std::span<const std::uint8_t> data, bool securityScoped) -> Expected<Url, Error> {
        auto resolved = bookmarks->resolve(data, securityScoped ? platform::kBookmarkResolutionWithSecurityScope : 0);
        if (!resolved) {
            return unexpected(std::move(resolved).error());
        }
        return resolved->url;
    };
}

} // namespace

OwnedItemServiceQueues::OwnedItemServiceQueues()
    : scripting_(std::string(kShortcutScriptingQueueLabel), QualityOfService::userInitiated),
      runs_(std::string(kShortcutRunQueueLabel), kMaxConcurrentShortcutRuns, QualityOfService::userInitiated),
      worker_("co.orvento.Zelmar.volume-access", 4, QualityOfService::userInitiated) {}

// The queues stop one after another, so the call lasts until the running jobs of all three have
// ended.
void OwnedItemServiceQueues::stop() {
    scripting_.stop();
    runs_.stop();
    worker_.stop();
}

ItemServices ItemServices::make(const platform::Host& host, ItemServiceQueues queues, FileOperationsSources fileMoves,
                                std::optional<FileMoveRecoveryStore> recoveryStore) {
    ItemServices services;
    services.shortcutRunTransport = ShortcutRunTransport::make(*queues.runs);
    services.shortcutService =
        makeLiveShortcutService({host.shortcutsScripting, host.imageCodec, queues.scripting},
                                services.shortcutRunTransport, sendShortcutEvent(host.appleEvents));
    services.shortcutArtworkCache = std::make_unique<ShortcutArtworkCache>(*host.mainExecutor);
    services.access = SecurityScopedResourceAccess::system(host.securityScopedAccess);
    services.bookmarks = BookmarkServices::standard(host.bookmarks, true);
    services.networkVolumeMounter = NetworkVolumeMounter::live(
        NetworkVolumeMounter::Transport::netFS(host.networkMounts), *host.mainExecutor, *host.clock);
    services.volumeProbe =
        VolumeItemProbe::standard({host.volumes, host.bookmarks, host.workspace, host.imageCodec, host.fileSystem});

    // A reference, so the assignments below fill the mounter inside `services`.
    VolumeAccessMounter& mounter = services.volumeAccessMounter;
    mounter.bookmarks = services.bookmarks;
    mounter.access = services.access;
    mounter.volumeProbe = services.volumeProbe;
    mounter.mountNetworkVolume = [networkMounter = services.networkVolumeMounter](Url url) {
        return networkMounter.mount(std::move(url));
    };
    mounter.resolveMountBookmark = mountingResolution(host.bookmarks);
    mounter.worker = queues.worker;

    fileMoves.useHostFacilities(host);
    fileMoves.mountNetworkVolume = mounter.mountNetworkVolume;
    // Captures a copy of the mounter as it stands here: a field set after this line would not
    // reach file moves.
    fileMoves.mountVolumeItemForAccess = [mounter](PaletteItem item) { return mounter.mount(std::move(item)); };
    services.fileOperations = standardFileOperations(std::move(fileMoves), std::move(recoveryStore));
    return services;
}

} // namespace zelmar
