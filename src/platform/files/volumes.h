#pragma once

// Volumes: the mounted volumes, the values of one volume, the mount table and the mount, unmount
// and rename notices. Every query is safe from any thread; the notices are emitted on the main
// thread, after the change can be seen in the queries.
//
// - `inspect` answers the values of the location in one request: whether it is the root of a
//   volume and, when it is, the volume's UUID, name, remount URL, locality, whether it holds the
//   root file system and whether users are meant to browse it. A location that does not exist or
//   cannot be read fails (POSIX errno); a location inside a volume is answered with `isVolume`
//   false and nothing else.
// - `mountPoint` answers the root of the volume that holds a path (the longest mount point that
//   is a prefix of the standardized path).
// - The mount table is read like getfsstat in its no-wait mode: `mountCount` first, then
//   `readMounts(capacity)`, which answers at most `capacity` entries. Both fail with an errno.
//   Names are cut as the system cuts them: mount-on and mounted-from at 1,024 bytes, type names at
//   16. Network file systems carry their Mac type names ("smbfs", "nfs").
// - A notice names the volume's location; a mount or unmount notice may instead carry only the
//   device path, or nothing at all.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/url.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

struct VolumeInfo {
    bool isVolume = false;
    std::optional<std::string> uuid;
    std::optional<std::string> localizedName;
    std::optional<Url> remountURL;
    std::optional<bool> isLocal;
    std::optional<bool> isRootFileSystem;
    std::optional<bool> isBrowsable;
    std::string fsTypeName;

    bool operator==(const VolumeInfo&) const = default;
};

inline constexpr std::uint32_t kMountFlagLocal = 0x1000;
inline constexpr std::uint32_t kMountFlagDontBrowse = 0x100000;
inline constexpr std::size_t kMountPathLimit = 1024;
inline constexpr std::size_t kMountTypeNameLimit = 16;

struct MountTableEntry {
    std::string mountOn;
    std::string mountedFrom;
    std::string fsTypeName;
    std::uint32_t flags = 0;

    bool operator==(const MountTableEntry&) const = default;
};

enum class VolumeNoticeKind { didMount, didUnmount, didRenameVolume };

// "NSWorkspaceDidMountNotification", "NSWorkspaceDidUnmountNotification",
// "NSWorkspaceDidRenameVolumeNotification".
std::string_view volumeNoticeName(VolumeNoticeKind kind);

struct VolumeNotice {
    VolumeNoticeKind kind = VolumeNoticeKind::didMount;
    std::optional<Url> volumeURL;
    std::optional<std::string> devicePath;
    std::optional<Url> oldVolumeURL;

    bool operator==(const VolumeNotice&) const = default;
};

class Volumes {
public:
    virtual ~Volumes() = default;

    // Every mounted volume's root, hidden ones included.
    virtual std::vector<Url> mountedVolumeURLs() const = 0;
    virtual Expected<VolumeInfo, Error> inspect(const Url& url) const = 0;
    virtual std::optional<Url> mountPoint(const std::string& path) const = 0;

    virtual Expected<std::size_t, int> mountCount() const = 0;
    virtual Expected<std::vector<MountTableEntry>, int> readMounts(std::size_t capacity) const = 0;

    virtual Signal<const VolumeNotice&>& notices() = 0;
};

// Helpers for implementations: the system's cuts of mount-table names, the Mac type name of a
// host file-system type (cifs and smb3 → "smbfs", nfs and nfs4 → "nfs"), whether a type is a
// network file system, and the remount URL of a network mount ("//server/share" → smb://…,
// "host:/path" → nfs://…).
std::string cutMountName(std::string_view name, std::size_t limit);
std::string macFileSystemTypeName(std::string_view hostType);
bool isNetworkFileSystem(std::string_view macTypeName);
std::optional<Url> remountURLForMount(std::string_view macTypeName, std::string_view mountedFrom);
// The longest of `mountPoints` that holds `path` (both standardized, compared by whole components).
std::optional<std::string> longestMountPoint(const std::vector<std::string>& mountPoints, const std::string& path);

} // namespace zelmar::platform
