// The platform decoders of outside bytes: bookmark data, colour archives, image files and mount
// tables. Besides "never crash", it checks that:
// - bookmark data either resolves or fails with a Cocoa error, and what its volume recorded is read
//   the same way whether it resolves or not;
// - a colour that unarchives archives again to data that unarchives to the same colour;
// - a decoded image holds only representations within the size bound, with consistent pixels.
//
// The first byte picks the decoder; the rest is its input. Paths in bookmarks are only looked up,
// never written.

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/linux/file_bookmarks.h"
#include "platform/linux/linux_image_codec.h"
#include "platform/linux/linux_volumes.h"
#include "platform/system/system_appearance.h"

namespace {

using namespace zelmar;
using fuzz::require;

// A fixed table: the root and one volume, so that volume lookups have something to find.
class FixedVolumes final : public platform::Volumes {
public:
    std::vector<Url> mountedVolumeURLs() const override { return {Url::fileURL("/", DirectoryHint::isDirectory)}; }
    Expected<platform::VolumeInfo, Error> inspect(const Url& url) const override {
        platform::VolumeInfo info;
        info.isVolume = url.path() == "/";
        info.uuid = "ROOT";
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

void fuzzBookmark(std::span<const std::uint8_t> data) {
    const FixedVolumes volumes;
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
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    for (const auto& entry : platform::linux_host::parseMountInfo(text)) {
        require(!entry.fsType.empty());
        platform::remountURLForMount(platform::macFileSystemTypeName(entry.fsType), entry.source);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(bytes + 1, size - 1);
    switch (bytes[0] % 4) {
    case 0:
        fuzzBookmark(input);
        break;
    case 1:
        fuzzColor(input);
        break;
    case 2:
        fuzzImage(input);
        break;
    default:
        fuzzMountInfo(input);
        break;
    }
    return 0;
}
