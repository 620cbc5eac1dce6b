#pragma once

// SymbolicLinkResolution: resolves the symbolic links of paths as far as they exist on disk, and
// remembers what it found for every folder on the way, so that one pass over many items that share
// parent folders examines each folder once instead of every component of every path.
//
// Contracts:
// - `resolve` answers what the reads' `resolved` answers for the path; a component that is a link,
//   `.`, `..` or empty is resolved by `resolved` itself, every other one below a folder that is
//   there is examined once with `entry`.
// - It does not notice a link or folder that changes after it was examined: make one for a pass and
//   drop it after, so the next pass looks again.
// - One thread at a time.

#include "model/items/symbolic_link_reads.h"

#include <string>
#include <unordered_map>

namespace zelmar {

class SymbolicLinkResolution {
public:
    // The reads must outlive the resolution.
    explicit SymbolicLinkResolution(const SymbolicLinkReads& reads) : reads_(reads) {}

    std::string resolve(const std::string& path);
    // What `resolve` answers, without remembering anything: for a single path.
    static std::string resolveOnce(const std::string& path, const SymbolicLinkReads& reads);

private:
    // Whether an examined path is there; `unknown` when it could not be examined, and then the
    // paths below it are resolved one by one.
    enum class State { existing, missing, unknown };
    struct Examined {
        // What `resolve` answers for the path.
        std::string resolved;
        State state = State::unknown;
    };

    const Examined& examined(const std::string& path);
    Examined examine(const std::string& path);

    const SymbolicLinkReads& reads_;
    std::unordered_map<std::string, Examined> examined_;
};

} // namespace zelmar
