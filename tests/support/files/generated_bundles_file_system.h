/*
 * Answers for the generated bundles purely from the text of the path, so nothing about them is
 * stored except the counters. Reads sort a path with `kind`, which also does the counting, and
 * then either make up an answer or hand the call to the real file system. Writes ask `writable`
 * instead, which refuses a path inside a generated bundle and counts nothing. `stat`,
 * `listDirectory` and `readFile` have to agree on the same small tree, bundle, Contents and
 * Info.plist, or a walk would meet entries it cannot open.
 */
#pragma once

// A file system with a folder of many application bundles that take no disk: every call passes to
// another file system, except that one folder also lists `count` generated bundles
// ("App 0.app" …), each with a Contents folder and an information file naming it. Calls that
// touch a generated bundle are counted, with how many of them ran on a given executor, so tests
// can bound the work a walk does and say where it ran. Writes into the generated bundles fail.

#include "platform/files/file_system.h"

#include "foundation/async/executors/executor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zelmar::test_support {

class GeneratedBundlesFileSystem final : public platform::FileSystem {
public:
    // `folder` is compared as text, so it is given without a trailing slash and spelled as callers
    // will spell it. The executor is kept by reference and has to outlive this object.
    GeneratedBundlesFileSystem(std::shared_ptr<platform::FileSystem> real, std::string folder, std::size_t count,
                               const Executor& expectedExecutor)
        : real_(std::move(real)), folder_(std::move(folder)), count_(count), expected_(expectedExecutor) {}

    // How many calls touched a generated bundle, and how many of them ran off the expected executor.
    std::size_t generatedCalls() const { return calls_; }
    std::size_t generatedCallsElsewhere() const { return elsewhere_; }
    // How many generated bundles were looked at.
    std::size_t bundlesTouched() const {
        // The set may be growing on another thread while the test reads it; the two plain counts
        // are atomic and need no lock.
        const std::lock_guard lock(mutex_);
        return touched_.size();
    }

    Expected<platform::FileStatus, Error> stat(const std::string& path, platform::StatLinks links) const override {
        const Kind found = kind(path);
        if (found == Kind::missing) {
            return unexpected(platform::posixError(ENOENT));
        }
        if (found == Kind::real) {
            return real_->stat(path, links);
        }
        platform::FileStatus status;
        // Hashing the path gives the same inode at every call for the same spelling, without
        // keeping a table.
        status.inode = std::hash<std::string>{}(path);
        status.mode = found == Kind::folder ? S_IFDIR | 0755 : S_IFREG | 0644;
        // The size comes from the very text `readFile` returns, so a reader that sizes its buffer
        // from `stat` gets the whole file.
        status.size = found == Kind::folder ? 0 : static_cast<std::int64_t>(info(path).size());
        return status;
    }
    Expected<std::string, Error> readLink(const std::string& path) const override {
        // EINVAL is what readlink reports for something that is not a symbolic link, and no
        // generated entry is one.
        return kind(path) == Kind::real ? real_->readLink(path) : unexpected(platform::posixError(EINVAL));
    }
    std::string resolvingSymlinks(const std::string& path) const override {
        return kind(path) == Kind::real ? real_->resolvingSymlinks(path) : path;
    }
    platform::NameLimit nameMax(const std::string& folder) const override { return real_->nameMax(folder); }
    Expected<std::vector<std::string>, Error> listDirectory(const std::string& path) const override {
        // The folder itself is not part of a bundle, so listing it adds nothing to the counts. It
        // must exist on disk: when the real listing fails, that error is returned and no generated
        // names are added.
        if (path == folder_) {
            auto names = real_->listDirectory(path);
            if (names) {
                for (std::size_t index = 0; index < count_; ++index) {
                    names->push_back("App " + std::to_string(index) + ".app");
                }
            }
            return names;
        }
        // `kind` counts at each call, so it is asked once here and the result is switched on.
        switch (kind(path)) {
        case Kind::folder:
            return std::vector<std::string>{path.ends_with("/Contents") ? "Info.plist" : "Contents"};
        case Kind::infoFile:
            return unexpected(platform::posixError(ENOTDIR));
        case Kind::missing:
            return unexpected(platform::posixError(ENOENT));
        case Kind::real:
            break;
        }
        return real_->listDirectory(path);
    }
    Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const override {
        switch (kind(path)) {
        case Kind::infoFile: {
            const std::string text = info(path);
            // A smaller `maxSize` cuts the text short rather than failing.
            return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), maxSize)));
        }
        case Kind::folder:
            return unexpected(platform::posixError(EISDIR));
        case Kind::missing:
            return unexpected(platform::posixError(ENOENT));
        case Kind::real:
            break;
        }
        return real_->readFile(path, maxSize);
    }
    Expected<std::size_t, Error> getExtendedAttribute(const std::string& path, const std::string& name,
                                                      std::span<std::uint8_t> buffer) const override {
        // ENODATA is the Linux answer for an attribute that is not set, so generated entries
        // appear to carry none.
        return kind(path) == Kind::real ? real_->getExtendedAttribute(path, name, buffer)
                                        : unexpected(platform::posixError(ENODATA));
    }

    Expected<void, Error> rename(const std::string& from, const std::string& to) override {
        return writable(from, to) ? real_->rename(from, to) : readOnly();
    }
    Expected<void, Error> renameExclusive(const std::string& from, const std::string& to) override {
        return writable(from, to) ? real_->renameExclusive(from, to) : readOnly();
    }
    Expected<void, Error> makeDirectory(const std::string& path, mode_t mode) override {
        return writable(path) ? real_->makeDirectory(path, mode) : readOnly();
    }
    Expected<void, Error> makeDirectories(const std::string& path) override {
        return writable(path) ? real_->makeDirectories(path) : readOnly();
    }
    Expected<void, Error> removeDirectory(const std::string& path) override {
        return writable(path) ? real_->removeDirectory(path) : readOnly();
    }
    Expected<void, Error> unlink(const std::string& path) override {
        return writable(path) ? real_->unlink(path) : readOnly();
    }
    Expected<void, Error> removeItem(const std::string& path) override {
        return writable(path) ? real_->removeItem(path) : readOnly();
    }
    Expected<void, Error> writeAtomically(const std::string& path, const Bytes& contents) override {
        return writable(path) ? real_->writeAtomically(path, contents) : readOnly();
    }
    Expected<void, Error> copyItem(const std::string& from, const std::string& to) override {
        return writable(from, to) ? real_->copyItem(from, to) : readOnly();
    }
    Expected<std::optional<platform::FileLock>, Error> lockFile(const std::string& path) override {
        if (!writable(path)) {
            // The same refusal as `readOnly`, written out because this result type holds a lock
            // instead of void.
            return unexpected(platform::posixError(EROFS));
        }
        return real_->lockFile(path);
    }

private:
    // `missing` is a path inside a generated bundle that the bundle does not have. A path outside
    // them is `real` even when nothing is there, and the real file system then reports that.
    enum class Kind { real, folder, infoFile, missing };

    // The number of the generated bundle holding `path` and the rest of the path after it.
    std::optional<std::pair<std::string, std::string>> generated(const std::string& path) const {
        if (!path.starts_with(folder_ + "/App ")) {
            return std::nullopt;
        }
        // For "App 12.app/Contents/Info.plist", ".app" is found at 6, the number is the two
        // characters from 4, "12", and the rest from 10 is "/Contents/Info.plist".
        const std::string inside = path.substr(folder_.size() + 1);
        const std::size_t end = inside.find(".app");
        const std::string number = inside.substr(4, end == std::string::npos ? 0 : end - 4);
        // Names that merely resemble a generated one belong to the real file system: "App .app"
        // has no number, "App x.app" no digits, and with a count of 5 "App 5.app" is one past the
        // last.
        if (end == std::string::npos || number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
            std::stoull(number) >= count_) {
            return std::nullopt;
        }
        return std::pair(number, inside.substr(end + 4));
    }
    // What `path` is, counting the call when it lies in a generated bundle.
    Kind kind(const std::string& path) const {
        const auto found = generated(path);
        if (!found) {
            return Kind::real;
        }
        // Counted before the rest of the path is examined, so a probe for a file the bundle lacks
        // counts as well.
        ++calls_;
        if (!expected_.isCurrent()) {
            ++elsewhere_;
        }
        {
            const std::lock_guard lock(mutex_);
            // Keyed by bundle number: a `stat` of "App 3.app" and a read of its Info.plist make
            // two calls but one bundle touched.
            touched_.insert(found->first);
        }
        const std::string& rest = found->second;
        if (rest.empty() || rest == "/" || rest == "/Contents" || rest == "/Contents/") {
            return Kind::folder;
        }
        return rest == "/Contents/Info.plist" ? Kind::infoFile : Kind::missing;
    }
    // Expects a path already found to be an information file, since it relies on ".app/" being
    // present.
    static std::string info(const std::string& path) {
        const std::string bundle = path.substr(0, path.find(".app/") + 4);
        // The 5 taken off covers the slash and ".app": "/f/App 3.app" gives "App 3", and the
        // identifier becomes "com.example.App-3".
        const std::string name = bundle.substr(bundle.rfind('/') + 1, bundle.size() - bundle.rfind('/') - 5);
        std::string identifier = name;
        std::replace(identifier.begin(), identifier.end(), ' ', '-');
        return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
               "<key>CFBundleIdentifier</key><string>com.example." +
               identifier + "</string><key>CFBundleName</key><string>" + name + "</string></dict></plist>";
    }
    // Uses `generated` rather than `kind` so that a refused write leaves the counts of the walk
    // alone.
    bool writable(const std::string& path) const { return !generated(path); }
    // Both ends must lie outside the generated bundles, so copying out of one is refused too.
    bool writable(const std::string& from, const std::string& to) const { return writable(from) && writable(to); }
    static Expected<void, Error> readOnly() { return unexpected(platform::posixError(EROFS)); }

    std::shared_ptr<platform::FileSystem> real_;
    std::string folder_;
    std::size_t count_;
    const Executor& expected_;
    // Mutable because the counting happens inside const reads, and atomic because those may run on
    // several threads.
    mutable std::atomic<std::size_t> calls_ = 0;
    mutable std::atomic<std::size_t> elsewhere_ = 0;
    mutable std::mutex mutex_;
    mutable std::set<std::string> touched_;
};

} // namespace zelmar::test_support
