/*
 * Finds a pinned item's bundle identifier in two steps: it works out where the item is now, then
 * has the bundle reader read it there. A miss in either step is remembered and answers later calls
 * before any lookup.
 */
#include "app/exclusion_identity_failures.h"

#include "foundation/logging/loggers.h"

namespace zelmar::app {

ApplicationExclusionIdentityResolver
ExclusionIdentityFailures::resolver(std::shared_ptr<ExclusionIdentityFailures> failures) {
    return {[failures = std::move(failures)](const PaletteItem& item) { return failures->bundleIdentifier(item); }};
}

std::optional<std::string> ExclusionIdentityFailures::bundleIdentifier(const PaletteItem& item) {
    const ApplicationExclusionItemReference reference = ApplicationExclusionItemReference::of(item);
    if (failedReferences_.contains(reference)) {
        return std::nullopt;
    }
    const std::optional<PaletteItem> atLocation = located(item);
    std::optional<std::string> identifier = atLocation ? bundleReader_.bundleIdentifier(*atLocation) : std::nullopt;
    if (!identifier) {
        // The reference includes the bookmark, so the same path with a new bookmark is looked up
        // afresh.
        failedReferences_.insert(reference);
    }
    return identifier;
}

void ExclusionIdentityFailures::noteExclusions(Exclusions exclusions) {
    if (notedExclusions_ && *notedExclusions_ != exclusions) {
        forgetFailures();
    }
    notedExclusions_ = std::move(exclusions);
}

std::optional<PaletteItem> ExclusionIdentityFailures::located(const PaletteItem& item) {
    PaletteItem atLocation = item;
    atLocation.bookmark.reset();
    if (item.bookmark) {
        Expected<platform::BookmarkResolution, Error> resolution = bookmarks_.resolve(*item.bookmark);
        if (resolution) {
            // Drops every error text logged for this path, not just the latest.
            std::erase_if(reportedBookmarkFailures_, [&](const auto& reported) { return reported.first == item.path; });
            // A trailing "/" keeps the resolved URL's directory form for the reader.
            const std::string path = resolution->url.path();
            // A directory at "/Apps/Foo.app" becomes "/Apps/Foo.app/", while the root stays "/"
            // rather than "//".
            atLocation.path = resolution->url.hasDirectoryPath() && path != "/" ? path + "/" : path;
            return atLocation;
        }
        // `second` is false when this path and error text were already logged; a different error
        // for the same path is logged again.
        if (reportedBookmarkFailures_.emplace(item.path, resolution.error().debugDescription()).second) {
            Loggers::storage.info("Could not resolve application %{public}s while applying exclusions: %{public}@",
                                  item.path, resolution.error());
        }
    }
    // Reached without a bookmark as well as after a failed one.
    if (!bookmarks_.canAccessPathsWithoutBookmarks) {
        return std::nullopt;
    }
    return atLocation;
}

} // namespace zelmar::app
