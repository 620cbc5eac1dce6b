#pragma once

// VolumeAccessMounter: finding a "volume" item's volume again, or mounting it, and answering a URL
// of its root through which it can be used. The returned URL carries no open security-scoped
// access; the mounter claims access only briefly, to inspect a candidate.
//
// `mount` (main thread) refuses items without a way to reach their volume, mounts the saved
// network share first when the item has a remount address, then resolves the item's bookmarks on
// the worker queue (`mountThroughBookmarks` → `resolveAccessURL`), where resolution may mount the
// volume and may block. A candidate is accepted only when it is the root of the saved volume
// (`identifiesSameVolume`, the saved volume deciding); failing that, the mounted volumes are
// searched, and re-authorized through a fresh bookmark when paths need bookmarks. Every failure
// after the source check is logged (a cancellation at info level) and passed on.
//
// Cancellation is cooperative: the task's cancellation sets a MountCancellationFlag that the
// worker looks at before and after each step; a resolution under way is not interrupted.
// Every field is replaceable; the operations reach the file system only through them.

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "items/bookmarks/bookmark_services.h"
#include "items/volumes/volume_item_probe.h"
#include "model/items/palette_item.h"
#include "platform/files/security_scoped_resource_access.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace zelmar {

using MountCancellationFlag = CancellationFlag;

// Whether a "volume" item has a way to its volume: a bookmark, a saved remount address that
// parses, or (when `admitsMountBookmark`) the saved mount bookmark. False for other kinds.
bool hasVolumeMountSource(const PaletteItem& item, bool admitsMountBookmark);
// The saved volume when it can be recognised again (a UUID, or a remount address that parses).
std::optional<VolumeReference> matchableSavedVolume(const std::optional<VolumeReference>& volume);

struct VolumeAccessMounter {
    BookmarkServices bookmarks;
    SecurityScopedResourceAccess access;
    VolumeItemProbe volumeProbe;
    std::function<Task<Expected<void, Error>>(Url)> mountNetworkVolume;
    // Resolves bookmark data in a way that may mount its volume and show system windows.
    std::function<Expected<Url, Error>(std::span<const std::uint8_t>, bool securityScoped)> resolveMountBookmark;
    // Where the resolution runs: a background queue that outlives every call.
    Executor* worker = nullptr;

    Task<Expected<Url, Error>> mount(PaletteItem item) const;
    Task<Expected<Url, Error>> mountThroughBookmarks(PaletteItem item, std::optional<Url> remountURL,
                                                     std::shared_ptr<MountCancellationFlag> flag) const;
    Expected<Url, Error> resolveAccessURL(const PaletteItem& item, bool usesMountingResolution,
                                          const MountCancellationFlag& flag) const;
};

} // namespace zelmar
