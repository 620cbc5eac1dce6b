#pragma once

// Watch plans of the Dock's application bundles: for one application, the paths whose change
// matters (its six metadata file locations and its three key folders, each as it is, with its
// parent resolved and fully resolved, and every symbolic link on their way up) and the fewest
// folders a recursive file-event stream must watch to see those changes.
// - No broad root is ever watched: "/", "/Volumes", "/Users", the home folders, the configured broad
//   paths and any volume's mount point. Where the natural folder would be broad, the bundle folder
//   itself is watched; a missing bundle is watched through the nearest existing folder above it.
// - One DockBundleInspectionContext serves one rebuild pass: it caches every file-system fact it
//   asked for, so a path shared by many applications is examined once. Errors (errno by the path
//   being examined) are recorded for every plan that meets them, except ENOENT and ENOTDIR of
//   resolution and status queries. Nothing fails as a whole.
// Plain values, used on one queue at a time.

#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

using DockBundlePathErrors = std::map<std::string, int>;

// The file-system queries a plan makes; each failure answers its errno.
struct DockBundlePathQueries {
    std::function<Expected<std::string, int>(const std::string& path)> realPath;
    // The file mode (type bits included), following a final link or not.
    std::function<Expected<std::uint16_t, int>(const std::string& path, bool follow)> fileMode;
    // The mount point of the volume holding the path.
    std::function<Expected<std::string, int>(const std::string& path)> mountPoint;

    // The queries through `files`, each within its read deadline (ETIMEDOUT past it); a mount
    // point is the highest folder on the path's device.
    static DockBundlePathQueries over(std::shared_ptr<const platform::FileSystem> files);
};

struct DockBundleApplicationPlan {
    std::set<std::string> metadataPaths;
    std::set<std::string> directoryPaths;
    std::set<std::string> roots;
    DockBundlePathErrors errors;

    bool operator==(const DockBundleApplicationPlan&) const = default;
};

class DockBundleInspectionContext {
public:
    // `broadPaths`: the home folders and the configured broad roots.
    DockBundleInspectionContext(DockBundlePathQueries queries, const std::vector<std::string>& broadPaths);

    DockBundleApplicationPlan makePlan(const Url& application);
    const DockBundlePathErrors& errors() const { return errors_; }

    std::string resolvedPath(const std::string& path, DockBundlePathErrors& errors);
    std::optional<std::string> parent(const std::string& path) const;
    std::optional<std::uint16_t> fileMode(const std::string& path, bool follow, DockBundlePathErrors& errors);
    std::optional<std::string> nearestExistingDirectory(const std::string& path, DockBundlePathErrors& errors);
    bool isBroadRoot(const std::string& path, DockBundlePathErrors& errors);
    std::optional<std::string> watchRoot(const std::string& path, DockBundlePathErrors& errors);
    std::string entryPath(const std::string& path, DockBundlePathErrors& errors);
    std::set<std::string> symbolicLinkPaths(const std::string& path, std::set<std::string>& visited,
                                            DockBundlePathErrors& errors);

private:
    struct Resolved {
        std::string path;
        DockBundlePathErrors errors;
    };

    bool isDirectory(const std::string& path, DockBundlePathErrors& errors);

    DockBundlePathQueries queries_;
    std::set<std::string> excludedPaths_;
    std::map<std::string, bool> broadRoots_;
    DockBundlePathErrors errors_;
    std::map<std::string, Resolved> resolvedPaths_;
    std::map<std::string, Expected<std::uint16_t, int>> followedModes_;
    std::map<std::string, Expected<std::uint16_t, int>> entryModes_;
};

// Whether `path` is `root` or lies inside it.
bool isCoveredBy(const std::string& path, const std::string& root);
// The paths no shorter one covers.
std::set<std::string> minimalRoots(const std::set<std::string>& paths);

} // namespace zelmar
