#pragma once

// SimBookmarks: the Bookmarks facility of the simulated Mac: file bookmarks over the World's disk
// and volume table, mounting known volumes when a resolution may mount. Faults: "Bookmarks.create"
// and "Bookmarks.resolve" fail with the rule's error (argument: the path, or "*"); a rule on
// "Bookmarks.stale" makes the next matching resolution report stale data. Calls are logged.

#include "platform/files/bookmarks.h"
#include "platform/linux/file_bookmarks.h"
#include "platform/sim/files/sim_volumes.h"

namespace zelmar::platform::sim {

class World;

class SimBookmarks final : public Bookmarks {
public:
    explicit SimBookmarks(World& world);

    Expected<Bytes, Error> create(const Url& url, std::uint64_t options, bool includesRemountURL) override;
    Expected<BookmarkResolution, Error> resolve(std::span<const std::uint8_t> data, std::uint64_t options) override;
    RecordedVolumeInfo recordedVolumeInfo(std::span<const std::uint8_t> data) const override;
    std::optional<bool> recordedIsDirectory(std::span<const std::uint8_t> data) const override;

private:
    World& world_;
    SimVolumes volumes_;
    linux_host::FileBookmarks files_;
};

} // namespace zelmar::platform::sim
