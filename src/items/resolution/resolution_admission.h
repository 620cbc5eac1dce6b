#pragma once

// ResolutionAdmission: the class a resolution operation runs in. An empty set of network groups
// is the local class; otherwise each group is one network server (by lower-cased host without
// trailing dots) or `unknown` (a network location whose server cannot be named, or a location
// whose locality cannot be told). At most two operations of each class run at once, and never two
// whose groups meet. Derived from what the item's bookmarks recorded and its remount addresses,
// without resolving anything.

#include "foundation/url.h"
#include "model/items/palette_item.h"
#include "platform/files/bookmarks.h"

#include <compare>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zelmar {

struct ResolutionNetworkGroup {
    // An empty server is the `unknown` group.
    std::string server;

    static ResolutionNetworkGroup unknown() { return {}; }
    static ResolutionNetworkGroup named(std::string host) { return {std::move(host)}; }
    bool isUnknown() const { return server.empty(); }

    static std::set<ResolutionNetworkGroup> groups(const std::vector<platform::RecordedVolumeInfo>& infos,
                                                   const std::optional<Url>& remountURL, bool assumesLocal);

    auto operator<=>(const ResolutionNetworkGroup&) const = default;
};

struct ResolutionAdmission {
    std::set<ResolutionNetworkGroup> networkGroups;

    bool isLocal() const { return networkGroups.empty(); }

    using RecordedVolumeInfo = std::function<platform::RecordedVolumeInfo(std::span<const std::uint8_t>)>;
    static ResolutionAdmission of(const PaletteItem& item, const RecordedVolumeInfo& recordedVolumeInfo);

    bool operator==(const ResolutionAdmission&) const = default;
};

} // namespace zelmar
