#pragma once

// WorkspaceIcons: the icons this system shows for paths and kinds of items, read as the system's
// workspace reads them. An application bundle shows its own icon file (named by its Info.plist's
// "CFBundleIconFile", a plain file name inside its resources), else the generic application
// artwork; a folder the folder artwork, any other file the document artwork; nothing exists at a
// path: no icon. Generic artwork is the program's bundled artwork ("folder.png", "file.png",
// "application.png", "volume.png").
//
// - Reading blocks on the disk and decoding, so file icons are read on the work queue, never on the
//   main thread. Every file from outside is read as an icon file (icon_files.h): regular files only,
//   judged before opening, bounded in size; the Info.plist too.
// - Icons are decoded for the pixel size asked for, through the codec's bounded icon decode (at
//   most kMaxIconSourcePixels a side; ICNS members chosen from their headers).
// - An icon file whose decode failed is remembered with its identity (device, inode, size,
//   modification and change times) and not decoded again while that identity stays; a changed file
//   is read again.
// - Bundled artwork is decoded once per pixel size and shared by every path that shows it, with one
//   rendering key per artwork and size.
// - An application's icon file, once decoded, is kept at the pixel size it was last read at, with
//   its identity and a rendering key of its own, and given again, key and all, while the file keeps
//   that identity and is asked for at that size: an icon read again because its item was resolved
//   anew is not decoded, nor drawn at its sizes, once more. A changed file is decoded again under a
//   new key. The most recently read stay, up to a byte budget.
// Safe from any thread.

#include "foundation/bytes.h"
#include "foundation/image/image.h"
#include "platform/files/bundles.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zelmar {

// The generic artwork of a kind of item; a volume shows the generic hard disk.
enum class WorkspaceArtwork { folder, document, application, volume };

struct WorkspaceIcon {
    Image image;
    // Set for shared artwork: the rendering key all its users share.
    std::optional<std::string> renderingKey;
};

struct IconFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    platform::FileTime modification;
    platform::FileTime change;

    static IconFileIdentity of(const platform::FileStatus& status);
    bool operator==(const IconFileIdentity&) const = default;
};

class WorkspaceIcons {
public:
    // The bytes of one bundled artwork file; nothing when it cannot be read. Safe from any thread.
    using ArtworkReader = std::function<std::optional<Bytes>(const std::string& fileName)>;

    WorkspaceIcons(std::shared_ptr<const platform::FileSystem> files, std::shared_ptr<const platform::Bundles> bundles,
                   std::shared_ptr<const platform::ImageCodec> codec, ArtworkReader readArtwork);

    // Nothing when nothing is at `path`.
    std::optional<WorkspaceIcon> fileIcon(const std::string& path, int pixelDimension);
    // Nothing when the artwork cannot be read.
    std::optional<WorkspaceIcon> artwork(WorkspaceArtwork kind, int pixelDimension);
    const std::shared_ptr<const platform::FileSystem>& fileSystem() const { return files_; }
    // How many icon files could not be decoded.
    std::size_t failedFileCount() const;

private:
    struct DecodedIcon {
        IconFileIdentity identity;
        int pixelDimension = 0;
        WorkspaceIcon icon;
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };

    std::optional<WorkspaceIcon> applicationIcon(const Url& bundleURL, int pixelDimension);
    // The decoded icon kept for the file at that size while the file's identity holds. Under the lock.
    std::optional<WorkspaceIcon> keptIcon(const std::string& path, int pixelDimension,
                                          const IconFileIdentity& identity);
    // Keeps a decoded icon in place of the file's earlier one, letting the least recently used go
    // beyond the budget. Under the lock.
    void keep(const std::string& path, int pixelDimension, const IconFileIdentity& identity, const WorkspaceIcon& icon);

    std::shared_ptr<const platform::FileSystem> files_;
    std::shared_ptr<const platform::Bundles> bundles_;
    std::shared_ptr<const platform::ImageCodec> codec_;
    ArtworkReader readArtwork_;
    mutable std::mutex mutex_;
    std::map<std::pair<WorkspaceArtwork, int>, std::optional<WorkspaceIcon>> artwork_;
    std::map<std::string, IconFileIdentity> failedFiles_;
    std::map<std::string, DecodedIcon> decoded_;
    std::size_t decodedBytes_ = 0;
    std::uint64_t uses_ = 0;
};

} // namespace zelmar
