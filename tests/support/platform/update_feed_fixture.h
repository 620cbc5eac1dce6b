#pragma once

// Update feeds for the tests of the feed's reading: signed archives of bundles and the feed items
// that list them. The archives are property lists of entry name → bytes, read by
// PlistArchiveEntries in place of the program's ZIP reading, which lies above the platform layer.

#include "platform/linux/system/update_feed.h"

#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "support/platform/ed25519_signing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace zelmar::test_support {

inline constexpr const char* kBundleInfoEntry = "ZelmarVek.app/Contents/Info.plist";

// Reads the archives of these tests and counts the reads, from any thread.
class PlistArchiveEntries final : public platform::linux_host::ArchiveEntryReader {
public:
    Expected<std::map<std::string, Bytes>, Error> entries(std::span<const std::uint8_t> archive,
                                                          const Wanted& wanted) const override {
        ++reads;
        const Expected<PlistValue, Error> value = readPlist(archive);
        const PlistDictionary* dictionary = value ? value->asDictionary() : nullptr;
        if (!dictionary) {
            return unexpected(Error::posix(EINVAL, "not an archive"));
        }
        std::map<std::string, Bytes> found;
        for (const auto& [name, bytes] : *dictionary) {
            if (wanted(name.str()) && bytes.asData()) {
                found.emplace(name.str(), *bytes.asData());
            }
        }
        return found;
    }
    mutable std::atomic<int> reads = 0;
};

inline Bytes infoPlist(const std::optional<std::string>& version, const std::optional<std::string>& shortVersion) {
    PlistDictionary info;
    info.set("CFBundleIdentifier", PlistValue("co.orvento.ZelmarVek"));
    if (version) {
        info.set("CFBundleVersion", PlistValue(*version));
    }
    if (shortVersion) {
        info.set("CFBundleShortVersionString", PlistValue(*shortVersion));
    }
    // Binary: XML cannot carry every control character a hostile version holds.
    return *writePlist(PlistValue(std::move(info)), PlistFormat::binary);
}

inline Bytes archiveOf(const std::map<std::string, Bytes>& entries) {
    PlistDictionary archive;
    for (const auto& [name, bytes] : entries) {
        archive.set(name, PlistValue(bytes));
    }
    return *writePlist(PlistValue(std::move(archive)), PlistFormat::binary);
}

// An archive of one bundle at its top, of these versions.
inline Bytes bundleArchive(const std::string& version, const std::optional<std::string>& shortVersion) {
    return archiveOf({{kBundleInfoEntry, infoPlist(version, shortVersion)}});
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A feed item as the feed's writer makes it: `archive`'s length and signature from `bytes`.
inline PlistValue feedItem(const std::string& version, const std::optional<std::string>& shortVersion,
                           const std::string& archive, const Bytes& bytes) {
    PlistDictionary item;
    item.set("version", PlistValue(version));
    if (shortVersion) {
        item.set("shortVersion", PlistValue(*shortVersion));
    }
    item.set("archive", PlistValue(archive));
    item.set("length", PlistValue(static_cast<std::int64_t>(bytes.size())));
    item.set("signature", PlistValue(base64Encode(signedByTestKey(bytes))));
    return PlistValue(std::move(item));
}

// An archive reading that does not answer until released, as a read of a file system that hangs:
// what the program cannot cancel, only stop waiting for. Release it before the test ends. The reads
// held until then answer an error ("released", a late answer no newer check may take for its own);
// reads begun after it answer the archive as PlistArchiveEntries does. It gives up by itself after
// `hangsFor`, far past what a test that stops waiting for it waits, so that a program that waits for
// it fails its test instead of hanging it.
class HangingArchiveEntries final : public platform::linux_host::ArchiveEntryReader {
public:
    explicit HangingArchiveEntries(std::chrono::milliseconds hangsFor = std::chrono::minutes(5))
        : hangsFor_(hangsFor) {}

    Expected<std::map<std::string, Bytes>, Error> entries(std::span<const std::uint8_t> archive,
                                                          const Wanted& wanted) const override {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        if (released_) {
            lock.unlock();
            return answering_.entries(archive, wanted);
        }
        if (!changed_.wait_for(lock, hangsFor_, [this] { return released_; })) {
            return unexpected(Error::posix(ETIMEDOUT, "never released"));
        }
        return unexpected(Error::posix(EIO, "released"));
    }
    // Whether a read has begun, waited for up to a minute.
    bool entered() const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return entered_ > 0; });
    }
    // The reads begun so far.
    int reads() const {
        const std::lock_guard lock(mutex_);
        return entered_;
    }
    void release() const {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::chrono::milliseconds hangsFor_;
    PlistArchiveEntries answering_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int entered_ = 0;
    mutable bool released_ = false;
};

// Writes the feed in `folder` and answers its address.
inline std::string writeFeed(const std::filesystem::path& folder, PlistArray items) {
    EXPECT_TRUE(writePlistFile(folder / "feed.plist", PlistValue(std::move(items)), PlistFormat::binary).has_value());
    return "file://" + (folder / "feed.plist").string();
}

} // namespace zelmar::test_support
