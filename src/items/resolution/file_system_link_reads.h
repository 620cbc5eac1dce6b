#pragma once

// FileSystemLinkReads: the model's symbolic-link reads over the file system facility, whose reads
// of a file system that hangs end at its read deadline (a resolution then answers the path as
// given, an entry that did not answer is unknown). Safe from any thread.

#include "model/items/symbolic_link_reads.h"
#include "platform/files/file_system.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace zelmar {

class FileSystemLinkReads final : public SymbolicLinkReads {
public:
    explicit FileSystemLinkReads(std::shared_ptr<const platform::FileSystem> files) : files_(std::move(files)) {}

    std::string resolved(const std::string& path) const override { return files_->resolvingSymlinks(path); }

    Entry entry(const std::string& path) const override {
        const Expected<platform::FileStatus, Error> status = files_->stat(path, platform::StatLinks::noFollow);
        if (status) {
            return S_ISLNK(status->mode) ? Entry::link : Entry::other;
        }
        return status.error().is(ErrorDomain::posix, ENOENT) || status.error().is(ErrorDomain::posix, ENOTDIR)
                   ? Entry::missing
                   : Entry::unknown;
    }

private:
    std::shared_ptr<const platform::FileSystem> files_;
};

} // namespace zelmar
