#pragma once

// The update feed of a release build, read from a local folder: no network is ever used.
//
// - The feed's address must be a `file:` URL; any other scheme is refused without being fetched.
// - The feed is a property list: an array of dictionaries with "version" (the machine version),
//   "shortVersion", optional "channel", "archive" (a path relative to the feed's folder), "length"
//   (the archive's size in bytes) and "signature" (Base64 of the Ed25519 signature of the archive's
//   bytes). A feed of more than `kMaximumFeedItems` items is refused whole.
// - An item is offered only when its version holds a digit, its archive lies inside the feed's
//   folder as a regular file of exactly `length` bytes, and its signature verifies against the
//   build's public key (32 raw bytes). Every item left out is named in `skipped` with the reason.
// Safe from any thread; reads files only.

#include "platform/system/updater.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

inline constexpr std::size_t kMaximumFeedItems = 1000;

struct UpdateFeedItem {
    AppcastItem item;
    std::filesystem::path archive;
};

struct UpdateFeed {
    std::vector<UpdateFeedItem> offered;
    std::vector<std::string> skipped;
};

Expected<UpdateFeed, Error> readUpdateFeed(const std::string& feedURL, const std::vector<std::uint8_t>& publicKey);

} // namespace zelmar::platform::linux_host
