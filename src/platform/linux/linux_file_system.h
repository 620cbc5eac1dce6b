#pragma once

// LinuxFileSystem: FileSystem on the real Linux calls (statx, renameat2, pathconf, fsync, flock).
// Its reads (stat, readLink, resolvingSymlinks, nameMax, listDirectory, readFile,
// getExtendedAttribute) wait for the file system at most `readDeadline` each, and on the main thread
// less; see FileSystem. They are outside reads (platform/linux/outside_reads.h): a read given up
// is remembered until it returns, and a read at or below its path meanwhile fails at once. Its
// changes (renames, folders made and removed, removals, copies, atomic writes) are outside writes
// with the same deadline: one given up on fails with ETIMEDOUT, and an atomic write given up on
// leaves the file in place as it was.

#include "platform/files/file_system.h"

#include <chrono>

namespace zelmar::platform::linux_host {

class LinuxFileSystem : public FileSystem {
public:
    explicit LinuxFileSystem(std::chrono::milliseconds readDeadline = kOutsideReadDeadline);

    Expected<FileStatus, Error> stat(const std::string& path, StatLinks links) const override;
    Expected<std::string, Error> readLink(const std::string& path) const override;
    std::string resolvingSymlinks(const std::string& path) const override;
    NameLimit nameMax(const std::string& folder) const override;
    Expected<std::vector<std::string>, Error> listDirectory(const std::string& path) const override;
    Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const override;
    Expected<std::size_t, Error> getExtendedAttribute(const std::string& path, const std::string& name,
                                                      std::span<std::uint8_t> buffer) const override;
    std::chrono::milliseconds readDeadline() const override { return readDeadline_; }
    // The lstats in one read, handed off once.
    std::vector<std::string> pathsOnDisk(const std::string& root, const std::vector<std::string>& paths) const override;

    Expected<void, Error> rename(const std::string& from, const std::string& to) override;
    Expected<void, Error> renameExclusive(const std::string& from, const std::string& to) override;
    Expected<void, Error> makeDirectory(const std::string& path, mode_t mode) override;
    Expected<void, Error> makeDirectories(const std::string& path) override;
    // As `makeDirectories`, without waiting for the new folders to reach the disk: for folders that
    // mean nothing after a restart, such as a lock file's.
    Expected<void, Error> makeTransientDirectories(const std::string& path);
    Expected<void, Error> removeDirectory(const std::string& path) override;
    Expected<void, Error> unlink(const std::string& path) override;
    Expected<void, Error> removeItem(const std::string& path) override;
    Expected<void, Error> copyItem(const std::string& from, const std::string& to) override;
    Expected<void, Error> writeAtomically(const std::string& path, const Bytes& contents) override;
    Expected<std::optional<FileLock>, Error> lockFile(const std::string& path) override;

    // The fallbacks for file systems without an exclusive rename, public so tests reach them on
    // file systems that have one.
    static Expected<void, Error> renameByLinking(const std::string& from, const std::string& to);
    static Expected<void, Error> renameIntoPlaceholder(const std::string& from, const std::string& to);

private:
    // What `call`, a read of `path`, answers as an outside read within the read deadline, or
    // `unanswered`.
    template <class Call> auto answeredWithin(const std::string& path, Call call, decltype(call()) unanswered) const;
    Error unanswered() const;
    // What `call`, a change of `path`, answers as an outside write within the read deadline, or the
    // error that it did not answer.
    template <class Call> Expected<void, Error> changedWithin(const std::string& path, Call call);

    std::chrono::milliseconds readDeadline_;
};

} // namespace zelmar::platform::linux_host
