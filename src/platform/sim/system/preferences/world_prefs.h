#pragma once

// WorldPreferences: the simulated Mac's preference domains: one binary property-list file per
// domain in the preferences folder, shared by this program (`store()`, which the simulated
// Preferences facility serves) and the simulated processes (the Dock, the Finder, the user).
//
// - `setExternal` is a write by another process: it goes to the file, and this program's domains
//   hear of it at once, as its folder watch would tell it. Several keys set together reach the file
//   in one write, replaced whole but not flushed to disk.
// - `readExternal` is what another process reads now: the file's contents.
// - Faults: `failSynchronize`, `dropWrites` (writes that do not stick), `makeUnreadable` (the file
//   is damaged on disk) and `suiteUnavailable`.

#include "platform/linux/preferences/file_preferences.h"

#include "foundation/plist/plist_value.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {

class World;

class WorldPreferences {
public:
    // `writer`: where this program's files are written (file_preferences.h); none: at once.
    // `readers`: helpers that read this program's large files in parts.
    WorldPreferences(World& world, std::filesystem::path folder, Executor* writer = nullptr,
                     PlistReadHelpers readers = {});

    const std::filesystem::path& folder() const { return folder_; }
    linux_host::FilePreferences& store() { return *store_; }

    using ExternalValues = std::vector<std::pair<std::string, std::optional<PlistValue>>>;
    void setExternal(std::string_view domain, std::string_view key, std::optional<PlistValue> value);
    void setExternal(std::string_view domain, ExternalValues values);
    PlistDictionary readExternal(std::string_view domain);

    void failSynchronize(std::string_view domain, int times = 1);
    void dropWrites(std::string_view domain);
    void makeUnreadable(std::string_view domain);
    void suiteUnavailable(std::string name);
    bool isSuiteUnavailable(std::string_view name) const { return unavailableSuites_.contains(name); }

private:
    World& world_;
    std::filesystem::path folder_;
    std::unique_ptr<linux_host::FilePreferences> store_;
    // The other processes' view of the same files.
    std::unique_ptr<linux_host::FilePreferences> others_;
    std::set<std::string, std::less<>> unavailableSuites_;
};

} // namespace zelmar::platform::sim
