/*
 * Answers volume queries from a map the test fills in, so the machine's real mounts play no part.
 * Lookups read the map when called, so an edit shows in the next answer; nothing here locks it.
 */
#pragma once

// Volumes as a table for tests: a mount point per volume, with its values; the longest mount
// point holding a path is its volume.

#include "platform/files/volumes.h"

#include <map>
#include <string>
#include <vector>

namespace zelmar::test_support {

class TableVolumes final : public platform::Volumes {
public:
    std::map<std::string, platform::VolumeInfo> table;

    std::vector<Url> mountedVolumeURLs() const override {
        std::vector<Url> urls;
        for (const auto& [path, info] : table) {
            urls.push_back(Url::fileURL(path, DirectoryHint::isDirectory));
        }
        return urls;
    }
    Expected<platform::VolumeInfo, Error> inspect(const Url& url) const override {
        // Matches the key exactly, unlike `mountPoint`: with only "/media/a" in the table,
        // "/media/a/b" gets a default `VolumeInfo`, not an error.
        auto found = table.find(url.path());
        return found == table.end() ? platform::VolumeInfo{} : found->second;
    }
    std::optional<Url> mountPoint(const std::string& path) const override {
        std::vector<std::string> points;
        for (const auto& [point, info] : table) {
            points.push_back(point);
        }
        // A path under none of the keys gives nullopt, which a table without "/" makes possible.
        auto found = platform::longestMountPoint(points, path);
        return found ? std::optional<Url>(Url::fileURL(*found, DirectoryHint::isDirectory)) : std::nullopt;
    }
    Expected<std::size_t, int> mountCount() const override { return table.size(); }
    Expected<std::vector<platform::MountTableEntry>, int> readMounts(std::size_t) const override { return {}; }
    // Editing `table` emits nothing; a test that needs a notice sends it through this reference.
    Signal<const platform::VolumeNotice&>& notices() override { return notices_; }

private:
    Signal<const platform::VolumeNotice&> notices_;
};

} // namespace zelmar::test_support
