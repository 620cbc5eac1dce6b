#pragma once

// QuickLook: the system's thumbnails of files as icons, the way the Finder draws an item at a size.
//
// - `generateBestRepresentation` asks for the best thumbnail of a request and answers an id for
//   `cancel`. The completion runs exactly once, on a thread of the facility's own (never inside the
//   call), with a bitmap or with an error, never both.
// - `cancel` ends a pending request with the request-cancelled error (QuickLookError::cancelled);
//   a thumbnail already finished may still be delivered instead. Cancelling a finished or unknown
//   request does nothing.
// Safe from any thread.

#include "foundation/error.h"
#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zelmar::platform {

inline constexpr std::string_view kQuickLookErrorDomain = "QLThumbnailErrorDomain";

namespace QuickLookError {
inline constexpr std::int64_t generationFailed = 0;
inline constexpr std::int64_t noCachedThumbnail = 2;
inline constexpr std::int64_t requestInvalid = 4;
inline constexpr std::int64_t cancelled = 5;
} // namespace QuickLookError

// The representation types of a request, as bits; the icon alone is the one this system asks for.
enum class ThumbnailRepresentation : std::uint32_t { icon = 1, lowQuality = 2, thumbnail = 4 };

struct ThumbnailRequest {
    Url url;
    // Points of each side.
    Size size;
    double scale = 1;
    std::uint32_t representationTypes = static_cast<std::uint32_t>(ThumbnailRepresentation::icon);
    // Draw the item as an icon (a document's page in its frame, a folder as a folder).
    bool iconMode = true;

    bool operator==(const ThumbnailRequest&) const = default;
};

using ThumbnailCompletion = std::function<void(std::optional<ImageRepresentation> bitmap, std::optional<Error> error)>;

class QuickLook {
public:
    using RequestID = std::uint64_t;

    virtual ~QuickLook() = default;

    virtual RequestID generateBestRepresentation(const ThumbnailRequest& request, ThumbnailCompletion completion) = 0;
    virtual void cancel(RequestID request) = 0;
};

Error quickLookError(std::int64_t code, std::string description);
bool isQuickLookCancellation(const Error& error);

} // namespace zelmar::platform
