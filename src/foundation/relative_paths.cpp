/*
 * Judges relative paths by their text alone, without looking at the disk. areSafeRelativePaths
 * applies isSafeRelativePath to each path and compares their folded forms with one another.
 */
#include "foundation/relative_paths.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <set>

namespace zelmar {

std::string foldedRelativePath(std::string_view path) {
    return lowercased(precomposed(path));
}

bool isSafeRelativePath(std::string_view path) {
    // The length is given because the set begins with a zero character, at which a plain literal
    // would end.
    if (path.empty() || path.find_first_of(std::string_view("\0\\:", 3)) != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto component =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty component covers "/a", "a//b" and "a/" alike.
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

bool areSafeRelativePaths(std::span<const std::string> paths) {
    std::set<std::string, std::less<>> foldedPaths;
    for (const auto& path : paths) {
        foldedPaths.insert(foldedRelativePath(path));
    }
    // Paths with equal folded forms merge in the set: "A" and "a" leave one entry for two paths.
    if (foldedPaths.size() < paths.size()) {
        return false;
    }
    if (!std::all_of(paths.begin(), paths.end(), [](const auto& path) { return isSafeRelativePath(path); })) {
        return false;
    }
    // Refuses a list holding both "a" and "a/b", where "a" would have to be file and directory.
    return std::none_of(foldedPaths.begin(), foldedPaths.end(), [&](const auto& path) {
        return anyProperAncestor(path, [&](std::string_view ancestor) { return foldedPaths.contains(ancestor); });
    });
}

} // namespace zelmar
