#pragma once

// For targets whose input is several files: the input split into named parts, a read-only file
// tree in memory made of them, and stand-ins for the facilities the readers ask beside it.
//
// Parts: each begins with a line "=== <name>" and runs to the line feed before the next such
// line; bytes before the first one form a part named "". Seed files are then readable text.
//
// MemoryFiles holds regular files at absolute paths and the folders above them, with the limits
// of a real file system: a path that has an empty, "." or ".." component, a name longer than
// NAME_MAX or a length of PATH_MAX or more is not added, and asking for one longer fails with
// ENAMETOOLONG. It records every path it is asked about, so a target can check that a reader
// stays inside the folder it was pointed at; everything that would write fails with EROFS.

#include "fuzz_support.h"

#include "foundation/image/image.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"
#include "platform/system/image_codec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace zelmar::fuzz {

struct Part {
    std::string name;
    std::span<const std::uint8_t> bytes;
};

inline std::vector<Part> parts(std::span<const std::uint8_t> input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    constexpr std::string_view kMarker = "=== ";
    std::vector<Part> found;
    std::string name;
    std::size_t start = 0;
    std::size_t search = 0;
    while (true) {
        std::size_t marker = text.find(kMarker, search);
        while (marker != std::string_view::npos && marker != 0 && text[marker - 1] != '\n') {
            marker = text.find(kMarker, marker + 1);
        }
        const std::size_t end = marker == std::string_view::npos ? text.size() : (marker == 0 ? 0 : marker - 1);
        if (end > start || !name.empty()) {
            found.push_back({name, input.subspan(start, end - start)});
        }
        if (marker == std::string_view::npos) {
            return found;
        }
        const std::size_t nameStart = marker + kMarker.size();
        const std::size_t lineEnd = std::min(text.find('\n', nameStart), text.size());
        name = std::string(text.substr(nameStart, lineEnd - nameStart));
        start = std::min(lineEnd + 1, text.size());
        search = start;
    }
}

class MemoryFiles final : public platform::FileSystem {
public:
    // False, adding nothing, for a path no file system could hold.
    bool add(const std::string& path, std::span<const std::uint8_t> bytes) {
        if (!isPlainPath(path)) {
            return false;
        }
        files_[path] = Bytes(bytes.begin(), bytes.end());
        for (std::string child = path, folder = parentOf(path); !child.empty();
             child = folder, folder = parentOf(folder)) {
            children_[folder.empty() ? "/" : folder].insert(child.substr(child.rfind('/') + 1));
            if (!folder.empty()) {
                folders_.insert(folder);
            }
        }
        return true;
    }

    // Every path asked about so far, as asked.
    std::vector<std::string> askedPaths() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Whether every path asked about lies at or under `root` (a plain path) once "." and ".." are
    // resolved.
    bool onlyAskedWithin(const std::string& root) const {
        const auto within = [&root](std::string_view path) {
            if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/')) {
                return false;
            }
            if (path.find("..") == std::string_view::npos) {
                return true;
            }
            std::size_t depth = 0;
            for (std::size_t start = root.size() + 1; start <= path.size();) {
                const std::size_t end = std::min(path.find('/', start), path.size());
                const std::string_view name = path.substr(start, end - start);
                if (name == "..") {
                    if (depth == 0) {
                        return false;
                    }
                    --depth;
                } else if (!name.empty() && name != ".") {
                    ++depth;
                }
                start = end + 1;
            }
            return true;
        };
        const std::vector<std::string> asked = askedPaths();
        return std::all_of(asked.begin(), asked.end(), within);
    }

    Expected<platform::FileStatus, Error> stat(const std::string& path, platform::StatLinks) const override {
        note(path);
        if (path.size() >= PATH_MAX) {
            return unexpected(platform::posixError(ENAMETOOLONG));
        }
        platform::FileStatus status;
        status.device = 1;
        if (const auto file = files_.find(path); file != files_.end()) {
            status.mode = S_IFREG | 0644;
            status.size = static_cast<std::int64_t>(file->second.size());
            status.inode = inodeOf(path);
            return status;
        }
        if (folders_.contains(path) || path == "/") {
            status.mode = S_IFDIR | 0755;
            status.inode = inodeOf(path);
            return status;
        }
        return unexpected(platform::posixError(ENOENT));
    }
    Expected<std::string, Error> readLink(const std::string& path) const override {
        note(path);
        return unexpected(platform::posixError(EINVAL));
    }
    std::string resolvingSymlinks(const std::string& path) const override { return path; }
    platform::NameLimit nameMax(const std::string&) const override { return {255, 0}; }
    Expected<std::vector<std::string>, Error> listDirectory(const std::string& path) const override {
        note(path);
        if (!folders_.contains(path) && path != "/") {
            return unexpected(platform::posixError(files_.contains(path) ? ENOTDIR : ENOENT));
        }
        const auto names = children_.find(path);
        return names == children_.end() ? std::vector<std::string>()
                                        : std::vector<std::string>(names->second.begin(), names->second.end());
    }
    Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const override {
        note(path);
        if (const auto file = files_.find(path); file != files_.end()) {
            if (file->second.size() > maxSize) {
                return unexpected(platform::posixError(EFBIG));
            }
            return file->second;
        }
        return unexpected(platform::posixError(folders_.contains(path) ? EISDIR : ENOENT));
    }
    Expected<std::size_t, Error> getExtendedAttribute(const std::string& path, const std::string&,
                                                      std::span<std::uint8_t>) const override {
        note(path);
        return unexpected(platform::posixError(ENODATA));
    }

    Expected<void, Error> rename(const std::string&, const std::string&) override { return readOnly(); }
    Expected<void, Error> renameExclusive(const std::string&, const std::string&) override { return readOnly(); }
    Expected<void, Error> makeDirectory(const std::string&, mode_t) override { return readOnly(); }
    Expected<void, Error> makeDirectories(const std::string&) override { return readOnly(); }
    Expected<void, Error> removeDirectory(const std::string&) override { return readOnly(); }
    Expected<void, Error> unlink(const std::string&) override { return readOnly(); }
    Expected<void, Error> removeItem(const std::string&) override { return readOnly(); }
    Expected<void, Error> writeAtomically(const std::string&, const Bytes&) override { return readOnly(); }
    Expected<void, Error> copyItem(const std::string&, const std::string&) override { return readOnly(); }
    // Locking needs a file opened for writing, which these files never are.
    Expected<std::optional<platform::FileLock>, Error> lockFile(const std::string&) override {
        return unexpected(platform::posixError(EROFS));
    }

private:
    static bool isPlainPath(const std::string& path) {
        if (path.size() >= PATH_MAX || !path.starts_with('/')) {
            return false;
        }
        for (std::size_t start = 1; start <= path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view name = std::string_view(path).substr(start, end - start);
            if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX) {
                return false;
            }
            start = end + 1;
        }
        return true;
    }
    static std::string parentOf(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
    }
    static Expected<void, Error> readOnly() { return unexpected(platform::posixError(EROFS)); }
    std::uint64_t inodeOf(const std::string& path) const { return std::hash<std::string>{}(path) | 1; }
    void note(const std::string& path) const {
        std::lock_guard lock(mutex_);
        asked_.push_back(path);
    }

    std::map<std::string, Bytes> files_;
    std::set<std::string> folders_;
    std::map<std::string, std::set<std::string>> children_;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> asked_;
};

// A fixed table: the root, one volume, so that volume lookups have something to find.
class RootVolume final : public platform::Volumes {
public:
    std::vector<Url> mountedVolumeURLs() const override { return {Url::fileURL("/", DirectoryHint::isDirectory)}; }
    Expected<platform::VolumeInfo, Error> inspect(const Url& url) const override {
        platform::VolumeInfo info;
        info.isVolume = url.path() == "/";
        info.uuid = "ROOT";
        info.localizedName = "Macintosh HD";
        return info;
    }
    std::optional<Url> mountPoint(const std::string&) const override {
        return Url::fileURL("/", DirectoryHint::isDirectory);
    }
    Expected<std::size_t, int> mountCount() const override { return 1; }
    Expected<std::vector<platform::MountTableEntry>, int> readMounts(std::size_t) const override { return {}; }
    Signal<const platform::VolumeNotice&>& notices() override { return notices_; }

private:
    Signal<const platform::VolumeNotice&> notices_;
};

// Decodes nothing but judges by the first bytes, as the real codec's dispatch does: data that
// starts like a PNG, ICNS or TIFF file is a one-pixel image, or the one 1024-pixel image when its
// PNG header declares that size (as renderings do). Image decoding has its own target.
class SignatureImageCodec final : public platform::ImageCodec {
public:
    Expected<Image, Error> decode(std::span<const std::uint8_t> data) const override {
        switch (platform::imageTypeOf(data)) {
        case platform::ImageType::png:
            if (declaresSize(data, 1024)) {
                static const Image rendering(Size{1024, 1024},
                                             {*ImageRepresentation::filled(1024, 1024, {0, 0, 0, 255})});
                return rendering;
            }
            [[fallthrough]];
        case platform::ImageType::icns:
        case platform::ImageType::tiff:
            return Image(Size{1, 1}, {*ImageRepresentation::filled(1, 1, {0, 0, 0, 255})});
        default:
            return unexpected(Error::cocoa(CocoaError::fileReadCorruptFile, "not an image"));
        }
    }
    Expected<Image, Error> decodeIcon(std::span<const std::uint8_t> data, int) const override { return decode(data); }
    Expected<Bytes, Error> encodePNG(const ImageRepresentation&) const override {
        static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        return Bytes(std::begin(kSignature), std::end(kSignature));
    }
    Expected<Bytes, Error> encodeTIFF(const ImageRepresentation&) const override { return Bytes{'I', 'I', 42, 0}; }

private:
    // Whether the PNG header's width and height are both `pixels`.
    static bool declaresSize(std::span<const std::uint8_t> data, std::uint32_t pixels) {
        const auto at = [&data](std::size_t offset) {
            return static_cast<std::uint32_t>(data[offset]) << 24 | static_cast<std::uint32_t>(data[offset + 1]) << 16 |
                   static_cast<std::uint32_t>(data[offset + 2]) << 8 | static_cast<std::uint32_t>(data[offset + 3]);
        };
        return data.size() >= 24 && at(16) == pixels && at(20) == pixels;
    }
};

} // namespace zelmar::fuzz
