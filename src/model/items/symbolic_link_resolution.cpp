#include "model/items/symbolic_link_resolution.h"

#include <string_view>

namespace zelmar {

namespace {

void dropTrailingSlashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
}

} // namespace

std::string SymbolicLinkResolution::resolveOnce(const std::string& path, const SymbolicLinkReads& reads) {
    return SymbolicLinkResolution(reads).resolve(path);
}

std::string SymbolicLinkResolution::resolve(const std::string& path) {
    // A resolution answers the same with and without trailing slashes once they are dropped from
    // its answer, so the path is looked up without them.
    std::string key = path;
    dropTrailingSlashes(key);
    return examined(key).resolved;
}

const SymbolicLinkResolution::Examined& SymbolicLinkResolution::examined(const std::string& path) {
    if (const auto found = examined_.find(path); found != examined_.end()) {
        return found->second;
    }
    Examined made = examine(path);
    return examined_.emplace(path, std::move(made)).first->second;
}

SymbolicLinkResolution::Examined SymbolicLinkResolution::examine(const std::string& path) {
    const auto directly = [this, &path] {
        std::string resolved = reads_.resolved(path);
        dropTrailingSlashes(resolved);
        // The resolved path has no links left, so what is there is what the path leads to.
        const SymbolicLinkReads::Entry entry = reads_.entry(resolved);
        const State state = entry == SymbolicLinkReads::Entry::missing   ? State::missing
                            : entry == SymbolicLinkReads::Entry::unknown ? State::unknown
                                                                         : State::existing;
        return Examined{std::move(resolved), state};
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
    std::string joined = parent.resolved == "/" ? std::string() : parent.resolved;
    joined.append("/").append(name);
    if (parent.state == State::missing) {
        return Examined{std::move(joined), State::missing};
    }
    switch (reads_.entry(path)) {
    case SymbolicLinkReads::Entry::other:
        return Examined{std::move(joined), State::existing};
    case SymbolicLinkReads::Entry::missing:
        return Examined{std::move(joined), State::missing};
    case SymbolicLinkReads::Entry::link:
    case SymbolicLinkReads::Entry::unknown:
        break;
    }
    return directly();
}

} // namespace zelmar
