/*
 * Supplies the two sides of an exclusion check: the set of excluded bundle identifiers and a
 * resolver that finds the bundle identifier of a palette item. The set holds lowercased text while
 * the resolver returns the identifier as the probe gives it, so a lookup has to lowercase it
 * first.
 */
#include "store/application_exclusion.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

namespace zelmar {

namespace {

// The bookmark is tried first. If it cannot be resolved, the failure is logged and the stored path
// is used, but only where paths may be opened without a bookmark.
std::optional<Url> applicationURL(const PaletteItem& item, const BookmarkServices& bookmarks) {
    if (item.bookmark) {
        auto resolution = bookmarks.resolve(*item.bookmark);
        if (resolution) {
            return resolution->url;
        }
        Loggers::storage.info("Could not resolve application %{public}s while applying exclusions: %{public}@",
                              item.path, resolution.error());
    }
    if (bookmarks.canAccessPathsWithoutBookmarks) {
        return Url::fileURL(item.path);
    }
    return std::nullopt;
}

} // namespace

// The global list applies in every filter mode, the palette's own list only in exclude mode.
// Lowercasing merges spellings: "Com.Example.App" and "com.example.app" become one entry.
std::set<std::string> effectiveExcludedApplicationIdentifiers(const PaletteConfiguration& palette,
                                                              const std::vector<std::string>& globalExclusions) {
    std::set<std::string> identifiers;
    const auto add = [&](const std::vector<std::string>& list) {
        for (const std::string& identifier : list) {
            if (!identifier.empty()) {
                identifiers.insert(lowercased(identifier));
            }
        }
    };
    add(globalExclusions);
    if (palette.runningApplicationFilterMode == RunningApplicationFilterMode::exclude) {
        add(palette.excludedRunningApplicationBundleIdentifiers);
    }
    return identifiers;
}

ApplicationExclusionIdentityResolver
ApplicationExclusionIdentityResolver::live(BookmarkServices bookmarks, SecurityScopedResourceAccess access,
                                           ApplicationCustomizationIdentifierProbe probe) {
    return {[bookmarks = std::move(bookmarks), access = std::move(access),
             probe = std::move(probe)](const PaletteItem& item) -> std::optional<std::string> {
        const std::optional<Url> url = applicationURL(item, bookmarks);
        if (!url) {
            return std::nullopt;
        }
        // Access has to begin before the probe reads the application, and it is stopped only if it
        // was started, which keeps the calls paired.
        const bool started = access.start(*url);
        const auto evidence = probe.initialEvidence(*url);
        std::optional<std::string> answer;
        if (evidence && evidence->identifier &&
            evidence->identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
            answer = evidence->identifier->value();
        }
        if (started) {
            access.stop(*url);
        }
        return answer;
    }};
}

} // namespace zelmar
