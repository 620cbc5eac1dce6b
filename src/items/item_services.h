#pragma once

// ItemServices: the item services the composition root builds from the platform, wired as the
// system runs them: the live Shortcut service with its run transport, the artwork cache (32
// answers, 2,097,152 bytes), security-scoped access, the bookmark services, the network share
// mounter, the volume probe, the volume access mounter and the standard file-operations record.
//
// The queues are borrowed and must outlive the services: the serial scripting queue
// ("co.orvento.Zelmar.shortcuts"), the run queue ("co.orvento.Zelmar.shortcuts.run") and a worker
// queue for blocking bookmark resolution. `ItemServiceQueues::make` creates the real ones; tests
// pass manual executors. The file-operations record takes its platform facilities from the host
// (workspace, running applications, Trash, pasteboard) and its volume mounting from these services;
// the process's shared file-move objects (recovery store, the Finder move request, the conflict
// presenter's operations) come from the caller.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "items/bookmarks/bookmark_services.h"
#include "items/file_operations/standard_file_operations.h"
#include "items/shortcuts/shortcut_artwork_cache.h"
#include "items/shortcuts/shortcut_scripting.h"
#include "items/volumes/network_volume_mounter.h"
#include "items/volumes/volume_access_mounter.h"
#include "items/volumes/volume_item_probe.h"
#include "platform/files/security_scoped_resource_access.h"
#include "platform/host.h"

#include <memory>
#include <optional>

namespace zelmar {

struct ItemServiceQueues {
    Executor* scripting = nullptr;
    Executor* runs = nullptr;
    Executor* worker = nullptr;
};

// The real queues, owned; `queues()` lends them.
class OwnedItemServiceQueues {
public:
    OwnedItemServiceQueues();
    ItemServiceQueues queues() { return {&scripting_, &runs_, &worker_}; }
    // Drops the queued jobs and waits for the running ones (PooledExecutor::stop).
    void stop();

private:
    SerialQueue scripting_;
    ConcurrentQueue runs_;
    ConcurrentQueue worker_;
};

struct ItemServices {
    ShortcutService shortcutService;
    std::shared_ptr<ShortcutRunTransport> shortcutRunTransport;
    std::unique_ptr<ShortcutArtworkCache> shortcutArtworkCache;
    SecurityScopedResourceAccess access;
    BookmarkServices bookmarks;
    NetworkVolumeMounter networkVolumeMounter;
    VolumeItemProbe volumeProbe;
    VolumeAccessMounter volumeAccessMounter;
    FileOperations fileOperations;

    // `host` must hold the facilities these services use; its executor and clock are borrowed.
    // Without a recovery store crash-safe replacements are refused.
    static ItemServices make(const platform::Host& host, ItemServiceQueues queues, FileOperationsSources fileMoves,
                             std::optional<FileMoveRecoveryStore> recoveryStore);
};

} // namespace zelmar
