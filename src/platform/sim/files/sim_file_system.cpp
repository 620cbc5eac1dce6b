/*
 * Stands in front of another file system and decides for each operation whether it reaches it. The
 * operations first pass through `enter`, which logs the call, picks a fault and runs the hook; a
 * nonzero errno is returned as the error and the real call is skipped. One mutex guards the
 * faults, log, hook and switches, and it is not held during the hook or the real operation, so
 * either may take long or come back here.
 */
#include "platform/sim/files/sim_file_system.h"

#include "platform/linux/linux_file_system.h"

#include <cerrno>
#include <sys/stat.h>

namespace zelmar::platform::sim {

// `enter` uses the first match in the order added, so an earlier fault on "/a" hides a later one
// on "/a/b" until it is used up.
void SimFileSystem::fail(std::string operation, std::string pathPrefix, int errnum, int times) {
    std::lock_guard lock(mutex_);
    faults_.push_back(Fault{std::move(operation), std::move(pathPrefix), errnum, times});
}

// The hook and the two unsupported switches keep their settings.
void SimFileSystem::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void SimFileSystem::setBeforeOperation(Hook hook) {
    std::lock_guard lock(mutex_);
    beforeOperation_ = std::move(hook);
}

void SimFileSystem::setExclusiveRenameUnsupported(bool unsupported) {
    std::lock_guard lock(mutex_);
    exclusiveRenameUnsupported_ = unsupported;
}

void SimFileSystem::setBirthTimeUnsupported(bool unsupported) {
    std::lock_guard lock(mutex_);
    birthTimeUnsupported_ = unsupported;
}

// Answers a copy in the order the calls entered, including those that a fault then stopped.
std::vector<std::string> SimFileSystem::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Const because the reading operations are; the log and the fault counts it changes are mutable
// for that reason.
int SimFileSystem::enter(const std::string& operation, const std::string& path) const {
    Hook hook;
    int errnum = 0;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(operation + " " + path);
        // Copied so that another thread can replace the hook while this call still runs the old
        // one.
        hook = beforeOperation_;
        for (auto fault = faults_.begin(); fault != faults_.end(); ++fault) {
            // The prefix is compared as plain text, not by path component: "/a/b" also matches
            // "/a/bc".
            if (fault->operation != operation || !path.starts_with(fault->pathPrefix)) {
                continue;
            }
            errnum = fault->errnum;
            // A count of 2 goes to 1 and then to 0, where the fault is erased; one that starts at
            // 0 fails the first test and stays for good. Erasing invalidates the iterator, hence
            // the errno is read before and the loop ends after.
            if (fault->remaining > 0 && --fault->remaining == 0) {
                faults_.erase(fault);
            }
            break;
        }
    }
    // The hook runs outside the lock: it may touch the disk through this facility.
    if (hook) {
        // Runs even when a fault was picked. The choice is already made, so a fault that the hook
        // adds first affects a later call.
        hook(operation, path);
    }
    return errnum;
}

Expected<FileStatus, Error> SimFileSystem::stat(const std::string& path, StatLinks links) const {
    if (const int injected = enter("stat", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    auto status = real_.stat(path, links);
    std::lock_guard lock(mutex_);
    // Only a successful status has a birth time to blank; the lock is taken after the real call,
    // just to read the switch.
    if (status && birthTimeUnsupported_) {
        status->birth = FileTime{};
    }
    return status;
}

Expected<std::string, Error> SimFileSystem::readLink(const std::string& path) const {
    if (const int injected = enter("readLink", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.readLink(path);
}

std::string SimFileSystem::resolvingSymlinks(const std::string& path) const {
    // The return type has no room for an error, so the errno is dropped and the real answer given,
    // though a matching fault is still counted down.
    enter("resolvingSymlinks", path);
    return real_.resolvingSymlinks(path);
}

NameLimit SimFileSystem::nameMax(const std::string& folder) const {
    if (const int injected = enter("nameMax", folder); injected != 0) {
        // The errno travels inside the result, beside a limit of -1.
        return NameLimit{-1, injected};
    }
    return real_.nameMax(folder);
}

Expected<std::vector<std::string>, Error> SimFileSystem::listDirectory(const std::string& path) const {
    if (const int injected = enter("listDirectory", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.listDirectory(path);
}

Expected<Bytes, Error> SimFileSystem::readFile(const std::string& path, std::size_t maxSize) const {
    if (const int injected = enter("readFile", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.readFile(path, maxSize);
}

Expected<std::size_t, Error> SimFileSystem::getExtendedAttribute(const std::string& path, const std::string& name,
                                                                 std::span<std::uint8_t> buffer) const {
    // Faults match the file's path; the attribute name plays no part and is not logged.
    if (const int injected = enter("getExtendedAttribute", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.getExtendedAttribute(path, name, buffer);
}

Expected<void, Error> SimFileSystem::rename(const std::string& from, const std::string& to) {
    if (const int injected = enter("rename", from); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.rename(from, to);
}

Expected<void, Error> SimFileSystem::renameExclusive(const std::string& from, const std::string& to) {
    // Enters twice, so a fault can target either end: the source as "renameExclusive", the
    // destination as "renameExclusiveTo". Both are logged and the hook runs for both, unless a
    // fault on the source returns first.
    for (const auto& [operation, path] : {std::pair{"renameExclusive", from}, std::pair{"renameExclusiveTo", to}}) {
        if (const int injected = enter(operation, path); injected != 0) {
            return unexpected(posixError(injected));
        }
    }
    bool unsupported = false;
    {
        std::lock_guard lock(mutex_);
        unsupported = exclusiveRenameUnsupported_;
    }
    if (!unsupported) {
        return real_.renameExclusive(from, to);
    }
    // The word `struct` is needed, since the member function `stat` hides the type's name here.
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder is renamed as a link and not as
    // a folder.
    if (::lstat(from.c_str(), &info) != 0) {
        return unexpected(posixError(errno));
    }
    // Linux does not allow hard links to directories, so folders need a way other than linking.
    return S_ISDIR(info.st_mode) ? linux_host::LinuxFileSystem::renameIntoPlaceholder(from, to)
                                 : linux_host::LinuxFileSystem::renameByLinking(from, to);
}

Expected<void, Error> SimFileSystem::makeDirectory(const std::string& path, mode_t mode) {
    if (const int injected = enter("makeDirectory", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.makeDirectory(path, mode);
}

Expected<void, Error> SimFileSystem::makeDirectories(const std::string& path) {
    // The parents are made inside the real call and get no entries of their own; a fault on
    // "makeDirectory" does not apply here.
    if (const int injected = enter("makeDirectories", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.makeDirectories(path);
}

Expected<void, Error> SimFileSystem::removeDirectory(const std::string& path) {
    if (const int injected = enter("removeDirectory", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.removeDirectory(path);
}

Expected<void, Error> SimFileSystem::unlink(const std::string& path) {
    if (const int injected = enter("unlink", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.unlink(path);
}

Expected<void, Error> SimFileSystem::removeItem(const std::string& path) {
    if (const int injected = enter("removeItem", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.removeItem(path);
}

Expected<void, Error> SimFileSystem::copyItem(const std::string& from, const std::string& to) {
    // Matched and logged by the destination, unlike `rename`, which goes by the source: copying
    // "/a" to "/b" is stopped by a fault on "/b" only.
    if (const int injected = enter("copyItem", to); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.copyItem(from, to);
}

Expected<void, Error> SimFileSystem::writeAtomically(const std::string& path, const Bytes& contents) {
    if (const int injected = enter("writeAtomically", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.writeAtomically(path, contents);
}

Expected<std::optional<FileLock>, Error> SimFileSystem::lockFile(const std::string& path) {
    if (const int injected = enter("lockFile", path); injected != 0) {
        return unexpected(posixError(injected));
    }
    return real_.lockFile(path);
}

} // namespace zelmar::platform::sim
