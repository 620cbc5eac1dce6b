/*
 * Turns raw mount-table text into the names, network test, remount URLs and mount-point matches
 * that volume facilities need. The functions keep no state, but their order matters: a host type
 * goes through `macFileSystemTypeName` first, because the network test and the remount URL compare
 * against the mapped names.
 */
#include "platform/files/volumes.h"

#include <array>

namespace zelmar::platform {

std::string_view volumeNoticeName(VolumeNoticeKind kind) {
    switch (kind) {
    case VolumeNoticeKind::didMount:
        return "NSWorkspaceDidMountNotification";
    case VolumeNoticeKind::didUnmount:
        return "NSWorkspaceDidUnmountNotification";
    case VolumeNoticeKind::didRenameVolume:
        return "NSWorkspaceDidRenameVolumeNotification";
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

std::string cutMountName(std::string_view name, std::size_t limit) {
    // Without a NUL, `find` answers npos, the largest size, so the limit or the length decides:
    // "abcdef" with limit 4 gives "abcd".
    return std::string(name.substr(0, std::min({name.find('\0'), limit, name.size()})));
}

std::string macFileSystemTypeName(std::string_view hostType) {
    if (hostType == "cifs" || hostType == "smb3" || hostType == "smbfs") {
        return "smbfs";
    }
    if (hostType == "nfs" || hostType == "nfs4") {
        return "nfs";
    }
    return std::string(hostType);
}

bool isNetworkFileSystem(std::string_view macTypeName) {
    static constexpr std::array kNetworkTypes = {"smbfs",      "nfs", "afpfs", "webdav",    "ftp",
                                                 "fuse.sshfs", "9p",  "ceph",  "glusterfs", "afs"};
    // Matches whole names exactly, so an unmapped "cifs" or "nfs4" answers false.
    for (std::string_view type : kNetworkTypes) {
        if (type == macTypeName) {
            return true;
        }
    }
    return false;
}

std::optional<Url> remountURLForMount(std::string_view macTypeName, std::string_view mountedFrom) {
    if (macTypeName == "smbfs" && mountedFrom.starts_with("//")) {
        auto url = Url::parse("smb:" + std::string(mountedFrom));
        return url ? std::optional<Url>(*url) : std::nullopt;
    }
    if (macTypeName == "nfs") {
        const std::size_t colon = mountedFrom.find(":/");
        // An entry without ":/" or with an empty host has no remount URL.
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        auto url = Url::parse("nfs://" + std::string(mountedFrom.substr(0, colon)) +
                              percentEncode(mountedFrom.substr(colon + 1), UrlCharacterSet::path));
        return url ? std::optional<Url>(*url) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> longestMountPoint(const std::vector<std::string>& mountPoints, const std::string& path) {
    std::optional<std::string> best;
    for (const std::string& mountPoint : mountPoints) {
        // The character after the prefix must be a slash, so "/mnt/a" holds "/mnt/a/x" but not
        // "/mnt/ab". "/" is tested apart, since in "/mnt" the character after it is "m".
        const bool holds =
            path == mountPoint || mountPoint == "/" ||
            (path.starts_with(mountPoint) && path.size() > mountPoint.size() && path[mountPoint.size()] == '/');
        if (holds && (!best || mountPoint.size() > best->size())) {
            best = mountPoint;
        }
    }
    return best;
}

} // namespace zelmar::platform
