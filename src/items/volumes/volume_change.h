#pragma once

// VolumeChange: one mount, unmount or rename as the system reported it, with what the mount table
// said about the volume at that moment. A plain value, made once per notice; equal changes collapse
// in a set, and batches of them carry no order.
//
// - `fromNotification` (main thread) builds it from a workspace notice: an unmount is complete at
//   once; for a mount or rename the mount table is read without waiting for slow file systems, and
//   the first entry mounted at the volume's path decides locality, browsability and the SMB source.
//   A volume the table does not list is not mounted after all, unless the table filled the whole
//   buffer. A notice without a location gives nothing.
// - `affectsPath`: the path is the volume's location, or inside it (before or after a rename).
// - `affectsItem`: whether a palette item may depend on the volume: by any of its paths, or, for a
//   mounted and browsable change, by its remount addresses (compared by SMB share name, hosts never
//   compared) or what its bookmarks recorded about their volumes. Pure; any thread.

#include "foundation/url.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "platform/files/bookmarks.h"
#include "platform/files/volumes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zelmar {

struct VolumeChange {
    using RecordedVolumeInfo = std::function<platform::RecordedVolumeInfo(std::span<const std::uint8_t>)>;

    Url url;
    std::optional<Url> oldURL;
    bool isMounted = true;
    std::optional<bool> isLocal;
    bool isBrowsable = true;
    std::optional<Url> smbSourceURL;

    static std::optional<VolumeChange> fromNotification(const platform::VolumeNotice& notice,
                                                        const platform::Volumes& volumes);

    bool affectsPath(std::string_view path) const;
    bool affectsItem(const PaletteItem& item, const std::optional<ResolvedItem>& resolution,
                     const RecordedVolumeInfo& recordedVolumeInfo) const;

    std::size_t hash() const;
    bool operator==(const VolumeChange&) const = default;

private:
    bool affectsThroughRemountAddresses(const std::vector<Url>& candidates) const;
};

// The mount table's slack: the read asks for this many entries more than were counted.
inline constexpr std::size_t kMountTableSpareEntries = 16;

} // namespace zelmar

template <> struct std::hash<zelmar::VolumeChange> {
    std::size_t operator()(const zelmar::VolumeChange& change) const noexcept { return change.hash(); }
};
