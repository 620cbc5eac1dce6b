#pragma once

// Bookmarks: data that finds a file again after it moved, and the volume it lives on. Every call
// is safe from any thread; a resolution that may mount a volume can block, so callers that allow
// mounting call it off the main thread.
//
// - `create` records the location; with `includesRemountURL` it also records the remount URL of
//   the location's volume, so that `recordedVolumeInfo` can answer it later without resolving.
// - `resolve` finds the location: answers its URL and whether the data is stale (the location was
//   found under another path and new data should be made). A volume that is not mounted fails
//   (Cocoa fileNoSuchFile) when the options forbid mounting; otherwise the facility may mount it.
//   A location found nowhere fails with Cocoa fileNoSuchFile. Damaged, foreign, empty or newer
//   data fails with Cocoa fileReadCorruptFile; it never crashes.
// - `recordedVolumeInfo` reads what the data recorded about its volume without resolving it; both
//   answers are absent when the data cannot be read. It never fails.
// Option values are the platform's, so the numbers callers pass read as the system's.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zelmar::platform {

inline constexpr std::uint64_t kBookmarkCreationWithSecurityScope = 1ull << 11;
inline constexpr std::uint64_t kBookmarkCreationWithoutImplicitSecurityScope = 1ull << 29;

inline constexpr std::uint64_t kBookmarkResolutionWithoutUI = 1ull << 8;
inline constexpr std::uint64_t kBookmarkResolutionWithoutMounting = 1ull << 9;
inline constexpr std::uint64_t kBookmarkResolutionWithSecurityScope = 1ull << 10;

struct BookmarkResolution {
    Url url;
    bool isStale = false;

    bool operator==(const BookmarkResolution&) const = default;
};

struct RecordedVolumeInfo {
    std::optional<bool> isLocal;
    std::optional<Url> remountURL;

    bool operator==(const RecordedVolumeInfo&) const = default;
};

class Bookmarks {
public:
    virtual ~Bookmarks() = default;

    virtual Expected<Bytes, Error> create(const Url& url, std::uint64_t options, bool includesRemountURL) = 0;
    virtual Expected<BookmarkResolution, Error> resolve(std::span<const std::uint8_t> data, std::uint64_t options) = 0;
    virtual RecordedVolumeInfo recordedVolumeInfo(std::span<const std::uint8_t> data) const = 0;
    // Whether the data recorded a folder, read without resolving it; nothing when it cannot be
    // read or does not say.
    virtual std::optional<bool> recordedIsDirectory(std::span<const std::uint8_t> data) const {
        (void)data;
        return std::nullopt;
    }
};

} // namespace zelmar::platform
