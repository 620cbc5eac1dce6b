#pragma once

// SymbolicLinkReads: the reads of the disk that resolving the symbolic links of a path takes. The
// model makes none itself: the composition root gives the file system facility's, which give up a
// file system that hangs (a network or FUSE folder) at their read deadline, so that a pass of the
// model on the main thread ends however the disk answers. Safe from any thread.

#include <memory>
#include <string>

namespace zelmar {

class SymbolicLinkReads {
public:
    // What is at a path, a final link not followed; `unknown` when that could not be read.
    enum class Entry { link, other, missing, unknown };

    virtual ~SymbolicLinkReads() = default;

    // The path with every link resolved as far as it exists, trailing slashes dropped; the path as
    // given when it cannot be resolved (or did not answer in time).
    virtual std::string resolved(const std::string& path) const = 0;
    virtual Entry entry(const std::string& path) const = 0;
};

// Reads that resolve no link: every path is answered as given. For models made without a disk.
class UnresolvedLinkReads final : public SymbolicLinkReads {
public:
    std::string resolved(const std::string& path) const override { return path; }
    Entry entry(const std::string&) const override { return Entry::unknown; }
};

// `reads`, or reads that resolve no link when there are none.
inline std::shared_ptr<const SymbolicLinkReads> linkReadsOrUnresolved(std::shared_ptr<const SymbolicLinkReads> reads) {
    return reads ? std::move(reads) : std::make_shared<const UnresolvedLinkReads>();
}

} // namespace zelmar
