#pragma once

// Relative paths that name something inside one folder, as archives and stored records carry them.
//
// - `isSafeRelativePath` refuses the empty path, NUL, "\\" and ":", empty components (a leading or
//   trailing "/", "//") and the components "." and "..", so no path can reach outside the folder it
//   is later placed in.
// - `areSafeRelativePaths` also refuses two paths whose folded forms (NFC, lower-cased) are equal
//   and a path that is a proper ancestor of another, as a case-insensitive file system would see
//   them.

#include <span>
#include <string>
#include <string_view>

namespace zelmar {

bool isSafeRelativePath(std::string_view path);
bool areSafeRelativePaths(std::span<const std::string> paths);

// The form under which a case-insensitive file system compares two paths: NFC, lower-cased.
std::string foldedRelativePath(std::string_view path);

// Calls `visit` with each proper ancestor of a path whose components are all non-empty: its
// components without the last, then without the last two, and so on; true as soon as `visit` is.
template <typename Visit> bool anyProperAncestor(std::string_view path, Visit visit) {
    for (auto slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        if (visit(path.substr(0, slash))) {
            return true;
        }
    }
    return false;
}

} // namespace zelmar
