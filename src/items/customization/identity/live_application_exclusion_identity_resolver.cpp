#include "items/customization/identity/live_application_exclusion_identity_resolver.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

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

ApplicationExclusionIdentityResolver
liveApplicationExclusionIdentityResolver(BookmarkServices bookmarks, SecurityScopedResourceAccess access,
                                         ApplicationCustomizationIdentifierProbe probe) {
    return {[bookmarks = std::move(bookmarks), access = std::move(access),
             probe = std::move(probe)](const PaletteItem& item) -> std::optional<std::string> {
        const std::optional<Url> url = applicationURL(item, bookmarks);
        if (!url) {
            return std::nullopt;
        }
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
