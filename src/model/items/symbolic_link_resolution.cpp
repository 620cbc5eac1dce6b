#include "model/items/symbolic_link_resolution.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace zelmar {

namespace {

void dropTrailingSlashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
}

// weakly_canonical's answer without trailing slashes; nothing when it fails.
std::optional<std::string> weaklyCanonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    std::string text = canonical.string();
    dropTrailingSlashes(text);
    return text;
}

} // namespace

std::string SymbolicLinkResolution::resolveOnce(const std::string& path) {
    return weaklyCanonical(path).value_or(path);
}

std::string SymbolicLinkResolution::resolve(const std::string& path) {
    // weakly_canonical answers the same with and without trailing slashes once they are dropped
    // from its answer, so the path is looked up without them.
    std::string key = path;
    dropTrailingSlashes(key);
    const std::optional<std::string>& resolved = examined(key).resolved;
    return resolved ? *resolved : path;
}

const SymbolicLinkResolution::Examined& SymbolicLinkResolution::examined(const std::string& path) {
    if (const auto found = examined_.find(path); found != examined_.end()) {
        return found->second;
    }
    Examined made = examine(path);
    return examined_.emplace(path, std::move(made)).first->second;
}

SymbolicLinkResolution::Examined SymbolicLinkResolution::examine(const std::string& path) {
    const auto directly = [&path] {
        std::optional<std::string> canonical = weaklyCanonical(path);
        if (!canonical) {
            return Examined{std::nullopt, State::unknown};
        }
        std::error_code error;
        const bool exists = std::filesystem::exists(path, error);
        return Examined{std::move(canonical), error ? State::unknown : exists ? State::existing : State::missing};
    };
    const std::size_t slash = path.rfind('/');
    if (path == "/" || slash == std::string::npos || path.front() != '/') {
        return directly();
    }
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return directly();
    }
    const Examined& parent = examined(slash == 0 ? std::string("/") : path.substr(0, slash));
    if (parent.state == State::unknown) {
        return directly();
    }
    // Below a folder that is there, a component that is no link resolves to the folder's resolution
    // and its name; below one that is not there, nothing is, and nothing more is resolved.
    std::string joined = *parent.resolved == "/" ? std::string() : *parent.resolved;
    joined.append("/").append(name);
    if (parent.state == State::missing) {
        return Examined{std::move(joined), State::missing};
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Examined{std::move(joined), State::missing} : directly();
    }
    return S_ISLNK(status.st_mode) ? directly() : Examined{std::move(joined), State::existing};
}

} // namespace zelmar
