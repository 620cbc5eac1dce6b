// The platform decoders of outside bytes: bookmark data, colour archives, image files, mount
// tables and alias files. Besides "never crash", it checks that:
// - bookmark data either resolves or fails with a Cocoa error, and what its volume recorded is read
//   the same way whether it resolves or not;
// - a colour that unarchives archives again to data that unarchives to the same colour;
// - a decoded image holds only representations within the size bound, with consistent pixels;
// - a file is an alias file exactly when it starts with the alias marker, its bookmark is the rest,
//   and resolving it either succeeds or fails with a Cocoa error.
//
// The first byte picks the decoder; the rest is its input. Paths in bookmarks are only looked up,
// never written; the alias file is written to a private temporary folder.

#include "fuzz_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/linux/file_bookmarks.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_volumes.h"
#include "platform/system/system_appearance.h"

namespace {

using namespace zelmar;
using fuzz::require;

void fuzzBookmark(std::span<const std::uint8_t> data) {
    const fuzz::RootVolume volumes;
    platform::linux_host::FileBookmarks bookmarks(volumes);
    auto resolved = bookmarks.resolve(data, platform::kBookmarkResolutionWithoutMounting);
    require(resolved || resolved.error().domain == ErrorDomain::cocoa);
    require(bookmarks.recordedVolumeInfo(data) == bookmarks.recordedVolumeInfo(data));
}

void fuzzColor(std::span<const std::uint8_t> data) {
    auto color = platform::unarchiveColor(data);
    if (!color) {
        return;
    }
    auto archive = platform::archiveColor(*color);
    require(archive.has_value());
    require(platform::unarchiveColor(*archive) == *color);
}

void fuzzImage(std::span<const std::uint8_t> data) {
    const platform::linux_host::LinuxImageCodec codec;
    auto image = codec.decode(data);
    if (!image) {
        return;
    }
    require(!image->representations().empty());
    for (const ImageRepresentation& representation : image->representations()) {
        require(representation.pixelsWide() <= kMaxImagePixels && representation.pixelsHigh() <= kMaxImagePixels);
        require(representation.byteCount() ==
                static_cast<std::size_t>(representation.pixelsWide()) * representation.pixelsHigh() * 4);
    }
}

void fuzzMountInfo(std::span<const std::uint8_t> data) {
    for (const auto& entry : platform::linux_host::parseMountInfo(fuzz::text(data))) {
        require(!entry.fsType.empty());
        platform::remountURLForMount(platform::macFileSystemTypeName(entry.fsType), entry.source);
    }
}

// Where alias files are written: a folder made once per process and removed when it exits.
class AliasFolder {
public:
    AliasFolder() {
        char folder[] = "/tmp/zelmarvek-alias-fuzz.XXXXXX";
        require(::mkdtemp(folder) != nullptr);
        folder_ = folder;
    }
    ~AliasFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path() const { return folder_ + "/Alias"; }

private:
    std::string folder_;
};

std::string aliasPath() {
    static const AliasFolder folder;
    return folder.path();
}

void fuzzAliasFile(std::span<const std::uint8_t> data) {
    const std::string path = aliasPath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        require(file.good());
    }
    static const fuzz::RootVolume volumes;
    const platform::linux_host::LinuxAliasFiles aliases(std::make_shared<platform::linux_host::LinuxFileSystem>(),
                                                        std::make_shared<platform::linux_host::FileBookmarks>(volumes));
    const Url url = Url::fileURL(path, DirectoryHint::notDirectory);
    constexpr std::string_view kMarker = "ZVAL";
    const bool framed = data.size() >= kMarker.size() && std::equal(kMarker.begin(), kMarker.end(), data.begin());
    const auto isAlias = aliases.isAliasFile(url);
    require(isAlias.has_value() && *isAlias == framed);
    const auto bookmark = aliases.bookmarkData(url);
    require(bookmark.has_value() == framed);
    if (framed) {
        require(std::equal(bookmark->begin(), bookmark->end(), data.begin() + kMarker.size(), data.end()));
    }
    const auto resolved = aliases.resolve(url, platform::kBookmarkResolutionWithoutMounting);
    require(resolved || resolved.error().domain == ErrorDomain::cocoa);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size, {fuzzBookmark, fuzzColor, fuzzImage, fuzzMountInfo, fuzzAliasFile});
}
