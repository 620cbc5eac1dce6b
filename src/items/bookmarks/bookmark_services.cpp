/*
 * Builds the standard record of bookmark operations by binding fixed options to a shared bookmarks
 * object and forwarding each call to it.
 */
#include "items/bookmarks/bookmark_services.h"

namespace zelmar {

BookmarkServices BookmarkServices::standard(std::shared_ptr<platform::Bookmarks> bookmarks,
                                            bool canAccessPathsWithoutBookmarks) {
    BookmarkServices services;
    // Each closure holds its own reference to `bookmarks`, so copies of the record keep working
    // after the caller releases it; the pointer must not be null.
    services.create = [bookmarks](const Url& url) {
        return bookmarks->create(url, platform::kBookmarkCreationWithoutImplicitSecurityScope, true);
    };
    services.resolve = [bookmarks](std::span<const std::uint8_t> data) {
        return bookmarks->resolve(data, platform::kBookmarkResolutionWithoutUI |
                                            platform::kBookmarkResolutionWithoutMounting);
    };
    services.recordedVolumeInfo = [bookmarks](std::span<const std::uint8_t> data) {
        return bookmarks->recordedVolumeInfo(data);
    };
    services.canAccessPathsWithoutBookmarks = canAccessPathsWithoutBookmarks;
    return services;
}

} // namespace zelmar
