/*
 * Tests whether an icon dependency was read from one of a set of changed paths, and hashes
 * dependencies for the unordered sets that the records keep. Both methods branch on the variant's
 * case, and a case without a branch matches no path and hashes by its index alone. URLs are
 * standardized here before the lookup, so the caller's set has to hold standardized paths.
 */
#include "icons/cache/records/icon_dependency.h"

#include "icons/sources/standardized_path.h"

namespace zelmar {

namespace {

bool inPaths(const std::optional<Url>& url, const std::set<std::string>& paths) {
    // A missing URL matches nothing, so a request with only one of its URLs is still tested by
    // that one.
    return url && paths.contains(standardizedPath(*url));
}

bool requestRefersTo(const ApplicationIconRequest& request, const std::set<std::string>& paths) {
    return inPaths(request.bundleURL, paths) || inPaths(request.executableURL, paths);
}

} // namespace

bool IconDependency::refersToPaths(const std::set<std::string>& paths) const {
    if (const auto* native = std::get_if<Native>(&value_)) {
        if (const NativeIconRequest::File* file = native->request.asFile()) {
            return paths.contains(standardizedPath(file->url)) || inPaths(file->resourceAccessURL, paths);
        }
        if (const NativeIconRequest::Application* application = native->request.asApplication()) {
            return requestRefersTo(application->request, paths);
        }
        return false;
    }
    if (const auto* application = std::get_if<Application>(&value_)) {
        return requestRefersTo(application->request, paths);
    }
    if (const auto* path = std::get_if<Path>(&value_)) {
        // Compared as stored, without standardizing, so the text must already have the form used
        // in `paths`.
        return paths.contains(path->path);
    }
    return false;
}

std::size_t IconDependency::hash() const {
    // Cases without a payload keep this seed as their whole hash: index 3 for the generic folder,
    // 4 for the Trash.
    std::size_t seed = value_.index() * 0x9e3779b97f4a7c15ULL;
    if (const auto* native = std::get_if<Native>(&value_)) {
        seed ^= native->request.hash();
    } else if (const auto* application = std::get_if<Application>(&value_)) {
        seed ^= application->request.hash();
    } else if (const auto* path = std::get_if<Path>(&value_)) {
        seed ^= std::hash<std::string>{}(path->path);
    } else if (const auto* custom = std::get_if<CustomIcon>(&value_)) {
        // The flag takes the lowest bit and the format the bits above: format 1 adds 3 with the
        // squircle scale, 2 without.
        seed ^= std::hash<Uuid>{}(custom->reference.id) + static_cast<std::size_t>(custom->reference.format) * 2 +
                (custom->reference.squircleScale ? 1 : 0);
    }
    return seed;
}

} // namespace zelmar
