#pragma once

// SimFileSystem: a FileSystem that passes every call to another one (normally the real Linux
// facility over a test folder) and lets tests inject what real disks do rarely: a failing call
// for one path (a read-only folder, a cross-device rename, an I/O error), a file system without
// an exclusive rename or without birth times, and a hook that runs before a call, so a file can
// vanish or a process can stop at an exact step. Every call is logged as "op path".
//
// Faults are matched by operation name ("stat", "renameExclusive", "makeDirectory", …) and by a
// path prefix; each fault fires `times` times (0 means always). Safe from any thread.

#include "platform/files/file_system.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class SimFileSystem final : public FileSystem {
public:
    using Hook = std::function<void(const std::string& operation, const std::string& path)>;

    explicit SimFileSystem(FileSystem& real) : real_(real) {}

    void fail(std::string operation, std::string pathPrefix, int errnum, int times = 0);
    void clearFaults();
    void setBeforeOperation(Hook hook);
    // Makes renameExclusive use the fallbacks of file systems without an exclusive rename.
    void setExclusiveRenameUnsupported(bool unsupported);
    void setBirthTimeUnsupported(bool unsupported);
    std::vector<std::string> calls() const;

    Expected<FileStatus, Error> stat(const std::string& path, StatLinks links) const override;
    Expected<std::string, Error> readLink(const std::string& path) const override;
    std::string resolvingSymlinks(const std::string& path) const override;
    NameLimit nameMax(const std::string& folder) const override;
    Expected<std::vector<std::string>, Error> listDirectory(const std::string& path) const override;
    Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const override;
    Expected<std::size_t, Error> getExtendedAttribute(const std::string& path, const std::string& name,
                                                      std::span<std::uint8_t> buffer) const override;
    std::chrono::milliseconds readDeadline() const override { return real_.readDeadline(); }

    Expected<void, Error> rename(const std::string& from, const std::string& to) override;
    Expected<void, Error> renameExclusive(const std::string& from, const std::string& to) override;
    Expected<void, Error> makeDirectory(const std::string& path, mode_t mode) override;
    Expected<void, Error> makeDirectories(const std::string& path) override;
    Expected<void, Error> removeDirectory(const std::string& path) override;
    Expected<void, Error> unlink(const std::string& path) override;
    Expected<void, Error> removeItem(const std::string& path) override;
    Expected<void, Error> copyItem(const std::string& from, const std::string& to) override;
    Expected<void, Error> writeAtomically(const std::string& path, const Bytes& contents) override;
    Expected<std::optional<FileLock>, Error> lockFile(const std::string& path) override;

private:
    struct Fault {
        std::string operation;
        std::string pathPrefix;
        int errnum = 0;
        int remaining = 0;
    };

    // Logs the call, runs the hook and answers the errno of a matching fault, or 0.
    int enter(const std::string& operation, const std::string& path) const;

    FileSystem& real_;
    mutable std::mutex mutex_;
    mutable std::vector<Fault> faults_;
    mutable std::vector<std::string> calls_;
    Hook beforeOperation_;
    bool exclusiveRenameUnsupported_ = false;
    bool birthTimeUnsupported_ = false;
};

} // namespace zelmar::platform::sim
