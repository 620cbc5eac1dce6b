#include "dock/mirror/availability/dock_bundle_watch_plans.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace zelmar {
namespace {

constexpr std::array<std::string_view, 6> kMetadataFiles = {"Contents/Info.plist",  "Contents/Info-macos.plist",
                                                            "Info.plist",           "Info-macos.plist",
                                                            "Resources/Info.plist", "Resources/Info-macos.plist"};
constexpr std::array<std::string_view, 3> kFixedBroadRoots = {"/", "/Volumes", "/Users"};

bool isRecorded(int error) {
    return error != ENOENT && error != ENOTDIR;
}

std::string joined(const std::string& folder, std::string_view component) {
    return folder == "/" ? "/" + std::string(component) : folder + "/" + std::string(component);
}

std::string lastComponent(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The errno of a failed read; a read that did not answer is ETIMEDOUT.
int errnoOf(const Error& error) {
    return error.domain == ErrorDomain::posix ? static_cast<int>(error.code) : EIO;
}

std::string standardized(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

DockBundlePathQueries DockBundlePathQueries::over(std::shared_ptr<const platform::FileSystem> files) {
    DockBundlePathQueries queries;
    queries.realPath = [files](const std::string& path) -> Expected<std::string, int> {
        // A path that does not lead to an item has no real path, as realpath(3) says.
        if (const Expected<platform::FileStatus, Error> status = files->stat(path, platform::StatLinks::follow);
            !status) {
            return unexpected(errnoOf(status.error()));
        }
        return files->resolvingSymlinks(path);
    };
    queries.fileMode = [files](const std::string& path, bool follow) -> Expected<std::uint16_t, int> {
        const Expected<platform::FileStatus, Error> status =
            files->stat(path, follow ? platform::StatLinks::follow : platform::StatLinks::noFollow);
        if (!status) {
            return unexpected(errnoOf(status.error()));
        }
        return static_cast<std::uint16_t>(status->mode);
    };
    queries.mountPoint = [files](const std::string& path) -> Expected<std::string, int> {
        const Expected<platform::FileStatus, Error> status = files->stat(path, platform::StatLinks::follow);
        if (!status) {
            return unexpected(errnoOf(status.error()));
        }
        std::string mount = path;
        while (mount != "/") {
            const std::size_t slash = mount.find_last_of('/');
            const std::string parent = slash == 0 ? "/" : mount.substr(0, slash);
            const Expected<platform::FileStatus, Error> above = files->stat(parent, platform::StatLinks::follow);
            if (!above || above->device != status->device) {
                break;
            }
            mount = parent;
        }
        return mount;
    };
    return queries;
}

bool isCoveredBy(const std::string& path, const std::string& root) {
    if (path == root) {
        return true;
    }
    if (root == "/") {
        return path.starts_with("/");
    }
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

std::set<std::string> minimalRoots(const std::set<std::string>& paths) {
    std::vector<std::string> ordered(paths.begin(), paths.end());
    std::ranges::stable_sort(ordered, {}, &std::string::size);
    std::vector<std::string> kept;
    for (const std::string& path : ordered) {
        if (std::ranges::none_of(kept, [&](const std::string& root) { return isCoveredBy(path, root); })) {
            kept.push_back(path);
        }
    }
    return {kept.begin(), kept.end()};
}

DockBundleInspectionContext::DockBundleInspectionContext(DockBundlePathQueries queries,
                                                         const std::vector<std::string>& broadPaths)
    : queries_(std::move(queries)) {
    std::vector<std::string> paths(kFixedBroadRoots.begin(), kFixedBroadRoots.end());
    paths.insert(paths.end(), broadPaths.begin(), broadPaths.end());
    for (const std::string& path : paths) {
        excludedPaths_.insert(standardized(path));
        excludedPaths_.insert(resolvedPath(standardized(path), errors_));
    }
}

std::string DockBundleInspectionContext::resolvedPath(const std::string& path, DockBundlePathErrors& errors) {
    if (const auto cached = resolvedPaths_.find(path); cached != resolvedPaths_.end()) {
        for (const auto& [examined, error] : cached->second.errors) {
            errors[examined] = error;
        }
        return cached->second.path;
    }
    Resolved resolved;
    if (Expected<std::string, int> real = queries_.realPath(path)) {
        resolved.path = std::move(*real);
    } else {
        if (isRecorded(real.error())) {
            resolved.errors[path] = real.error();
        }
        const std::optional<std::string> above = parent(path);
        resolved.path = above ? joined(resolvedPath(*above, resolved.errors), lastComponent(path)) : path;
    }
    for (const auto& [examined, error] : resolved.errors) {
        errors[examined] = error;
    }
    return resolvedPaths_.emplace(path, std::move(resolved)).first->second.path;
}

std::optional<std::string> DockBundleInspectionContext::parent(const std::string& path) const {
    if (path == "/" || path.empty()) {
        return std::nullopt;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::uint16_t> DockBundleInspectionContext::fileMode(const std::string& path, bool follow,
                                                                   DockBundlePathErrors& errors) {
    auto& cache = follow ? followedModes_ : entryModes_;
    auto found = cache.find(path);
    if (found == cache.end()) {
        found = cache.emplace(path, queries_.fileMode(path, follow)).first;
    }
    if (!found->second) {
        if (isRecorded(found->second.error())) {
            errors[path] = found->second.error();
        }
        return std::nullopt;
    }
    return *found->second;
}

bool DockBundleInspectionContext::isDirectory(const std::string& path, DockBundlePathErrors& errors) {
    const std::optional<std::uint16_t> mode = fileMode(path, true, errors);
    return mode && S_ISDIR(*mode);
}

std::optional<std::string> DockBundleInspectionContext::nearestExistingDirectory(const std::string& path,
                                                                                 DockBundlePathErrors& errors) {
    for (std::optional<std::string> candidate = path; candidate; candidate = parent(*candidate)) {
        if (isDirectory(*candidate, errors)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool DockBundleInspectionContext::isBroadRoot(const std::string& path, DockBundlePathErrors& errors) {
    const std::string resolved = resolvedPath(path, errors);
    if (const auto cached = broadRoots_.find(resolved); cached != broadRoots_.end()) {
        return cached->second;
    }
    if (std::ranges::find(kFixedBroadRoots, resolved) != kFixedBroadRoots.end() || excludedPaths_.contains(resolved)) {
        broadRoots_[resolved] = true;
        return true;
    }
    const Expected<std::string, int> mount = queries_.mountPoint(path);
    if (!mount) {
        errors[path] = mount.error();
        return true;
    }
    const bool broad = resolved == *mount || resolved == resolvedPath(*mount, errors);
    broadRoots_[resolved] = broad;
    return broad;
}

std::optional<std::string> DockBundleInspectionContext::watchRoot(const std::string& path,
                                                                  DockBundlePathErrors& errors) {
    const bool directory = isDirectory(path, errors);
    if (directory && isBroadRoot(path, errors)) {
        return std::nullopt;
    }
    if (const std::optional<std::string> above = parent(path)) {
        if (const std::optional<std::string> existing = nearestExistingDirectory(*above, errors);
            existing && !isBroadRoot(*existing, errors)) {
            return resolvedPath(*existing, errors);
        }
    }
    return directory ? std::optional(resolvedPath(path, errors)) : std::nullopt;
}

std::string DockBundleInspectionContext::entryPath(const std::string& path, DockBundlePathErrors& errors) {
    const std::optional<std::string> above = parent(path);
    return above ? joined(resolvedPath(*above, errors), lastComponent(path)) : path;
}

std::set<std::string> DockBundleInspectionContext::symbolicLinkPaths(const std::string& path,
                                                                     std::set<std::string>& visited,
                                                                     DockBundlePathErrors& errors) {
    std::set<std::string> links;
    for (std::optional<std::string> current = path; current && visited.insert(*current).second;
         current = parent(*current)) {
        if (const std::optional<std::uint16_t> mode = fileMode(*current, false, errors); mode && S_ISLNK(*mode)) {
            links.insert(entryPath(*current, errors));
        }
    }
    return links;
}

DockBundleApplicationPlan DockBundleInspectionContext::makePlan(const Url& application) {
    DockBundleApplicationPlan plan;
    if (!application.isFileURL()) {
        return plan;
    }
    const std::string bundle = standardized(application.path());
    std::vector<std::string> locations = {bundle, joined(bundle, "Contents"), joined(bundle, "Resources")};
    for (const std::string_view file : kMetadataFiles) {
        locations.push_back(joined(bundle, file));
    }
    std::set<std::string> visited;
    std::set<std::string> links;
    for (std::size_t index = 0; index < locations.size(); ++index) {
        const std::string& location = locations[index];
        const std::array<std::string, 3> forms = {location, entryPath(location, plan.errors),
                                                  resolvedPath(location, plan.errors)};
        links.merge(symbolicLinkPaths(location, visited, plan.errors));
        (index < 3 ? plan.directoryPaths : plan.metadataPaths).insert(forms.begin(), forms.end());
        for (const std::string& form : forms) {
            if (std::ranges::none_of(plan.roots, [&](const std::string& root) { return isCoveredBy(form, root); })) {
                if (const std::optional<std::string> root = watchRoot(form, plan.errors)) {
                    plan.roots.insert(*root);
                }
            }
        }
    }
    plan.directoryPaths.insert(links.begin(), links.end());
    for (const std::string& link : links) {
        if (std::ranges::any_of(plan.roots, [&](const std::string& root) { return isCoveredBy(link, root); })) {
            continue;
        }
        if (const std::optional<std::string> above = parent(link)) {
            if (const std::optional<std::string> existing = nearestExistingDirectory(*above, plan.errors);
                existing && !isBroadRoot(*existing, plan.errors)) {
                plan.roots.insert(resolvedPath(*existing, plan.errors));
            }
        }
    }
    plan.roots = minimalRoots(plan.roots);
    return plan;
}

} // namespace zelmar
