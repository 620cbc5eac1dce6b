#pragma once

// The update feed of a release build, read from a local folder: no network is ever used.
//
// - The feed's address must be a `file:` URL; any other scheme is refused without being fetched.
// - The feed is a property list: an array of dictionaries with "version" (the machine version),
//   optional "shortVersion", optional "channel", "archive" (a path relative to the feed's folder),
//   "length" (the archive's size in bytes) and "signature" (Base64 of the Ed25519 signature of the
//   archive's bytes). A feed of more than `kMaximumFeedItems` items is refused whole.
// - Reading the feed (`readUpdateFeed`) opens no archive. It lists the items whose version holds a
//   digit, whose archive is named by a relative path that stays inside the feed's folder, whose
//   length is at most `kMaximumArchiveBytes` and whose signature is 64 bytes of Base64.
// - An item is offered only once its archive is verified (`readSignedArchive`, then
//   `matchesListedVersions`): opened below the feed's folder with no link among the components of
//   its path, a regular file of exactly its length, signed by the build's public key (32 raw bytes), holding one
//   application bundle whose Info.plist's CFBundleVersion is the item's version and, where the feed lists a short
//   version, whose CFBundleShortVersionString is that, and whose CFBundleIdentifier is the running program's
//   (`isTheProgramsBundle`). The signature covers the archive, not the feed: the versions the
//   feed lists are believed only where the signed bundle says the same.
// Every item left out is named with the reason ("item N: …" in `skipped`; the reason alone from the
// checks of an archive). Safe from any thread; reads files only.

#include "platform/system/updater.h"

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::linux_host {

inline constexpr std::size_t kMaximumFeedItems = 1000;
// Far above what a release of the program takes; an item listing more is left out unread.
inline constexpr std::uint64_t kMaximumArchiveBytes = 512ull << 20;

// The entries of a ZIP archive held in memory, read by the program's bounded ZIP reading; the
// composition root gives it. Safe from any thread.
class ArchiveEntryReader {
public:
    using Wanted = std::function<bool(std::string_view name)>;
    virtual ~ArchiveEntryReader() = default;
    // The file entries whose name `wanted` accepts, by name; an error when the archive cannot be read.
    virtual Expected<std::map<std::string, Bytes>, Error> entries(std::span<const std::uint8_t> archive,
                                                                  const Wanted& wanted) const = 0;
};

struct UpdateFeedItem {
    // Its index in the feed, which names it in the reasons it is left out.
    std::size_t index = 0;
    AppcastItem item;
    // As the feed names it, relative to the feed's folder.
    std::string archive;
    std::uint64_t length = 0;
    Bytes signature;
    std::optional<std::string> shortVersion;
};

struct UpdateFeed {
    std::filesystem::path folder;
    std::vector<UpdateFeedItem> listed;
    std::vector<std::string> skipped;
};

Expected<UpdateFeed, Error> readUpdateFeed(const std::string& feedURL);

// What the bundle in a signed archive says of itself.
struct BundleVersions {
    std::string version;
    std::optional<std::string> shortVersion;
    // CFBundleIdentifier.
    std::optional<std::string> identifier;
    bool operator==(const BundleVersions&) const = default;
};

// The versions of the bundle in `item`'s archive below `folder`, once the archive is found to be
// the signed one; else why it is left out. It depends on the item's archive, length and signature
// only.
Expected<BundleVersions, std::string> readSignedArchive(const std::filesystem::path& folder, const UpdateFeedItem& item,
                                                        std::span<const std::uint8_t> publicKey,
                                                        const ArchiveEntryReader& archives);
// Whether the signed bundle is the version `item` lists; else why it is left out.
Expected<void, std::string> matchesListedVersions(const UpdateFeedItem& item, const BundleVersions& bundle);
// Whether the signed bundle is the program's own, the bundle identified as `programIdentifier`; else
// why it is left out. The signature says who made an archive, not which program is in it.
Expected<void, std::string> isTheProgramsBundle(const BundleVersions& bundle, std::string_view programIdentifier);

} // namespace zelmar::platform::linux_host
