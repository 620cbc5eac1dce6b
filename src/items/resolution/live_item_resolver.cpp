// The resolver's live operations over the host's facilities.

#include "items/file_operations/alias_file_resolver.h"
#include "items/resolution/item_resolver.h"
#include "platform/files/file_url_location.h"
#include "platform/host.h"

namespace zelmar {

ItemResolver ItemResolver::live(const platform::Host& host, SecurityScopedResourceAccess access,
                                BookmarkServices bookmarks, ApplicationCustomizationIdentifierProbe probe,
                                std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers,
                                VolumeItemProbe volumeProbe) {
    ItemResolver resolver;
    resolver.access = std::move(access);
    resolver.bookmarks = std::move(bookmarks);
    resolver.bookmarks.canAccessPathsWithoutBookmarks = true;
    const std::shared_ptr<platform::FileSystem> files = host.fileSystem;
    resolver.fileExistence.exists = [files](const Url& url) {
        return files->stat(url.path(), platform::StatLinks::follow).has_value();
    };
    const std::shared_ptr<platform::Volumes> volumes = host.volumes;
    resolver.volumeRemount.remountURL = [volumes](const Url& url) -> std::optional<Url> {
        const std::optional<Url> root = volumes->mountPoint(url.standardized().path());
        if (!root) {
            return std::nullopt;
        }
        const Expected<platform::VolumeInfo, Error> info = volumes->inspect(*root);
        return info ? info->remountURL : std::nullopt;
    };
    resolver.applicationIdentifierProbe = std::move(probe);
    resolver.customAppIdentifiers = std::move(customAppIdentifiers);
    resolver.volumeProbe = std::move(volumeProbe);
    if (const Expected<std::filesystem::path, Error> home = host.systemInfo->homeDirectory()) {
        resolver.homeDirectory = Url::fileURL(home->string(), DirectoryHint::isDirectory);
    }
    const std::shared_ptr<platform::FileMetadata> metadata = host.fileMetadata;
    resolver.displayNameForURL = [metadata](const Url& url) { return metadata->displayName(url.path()); };
    resolver.diagnostics = ItemResolutionDiagnostics::live();

    const std::shared_ptr<platform::AliasFiles> aliases = host.aliasFiles;
    const std::shared_ptr<platform::Bookmarks> platformBookmarks = host.bookmarks;
    const std::shared_ptr<platform::Bundles> bundles = host.bundles;
    resolver.inspection.isAliasFile = [aliases](const Url& url) { return aliases->isAliasFile(url); };
    resolver.inspection.resolveAliasFile = [aliases](const Url& url) {
        return aliases->resolve(url, platform::kBookmarkResolutionWithoutUI |
                                         platform::kBookmarkResolutionWithoutMounting |
                                         kBookmarkResolutionWithoutImplicitStartAccessing);
    };
    resolver.inspection.aliasFileBookmarkData = [aliases](const Url& url) { return aliases->bookmarkData(url); };
    resolver.inspection.bookmarkRecordsDirectory = [platformBookmarks](std::span<const std::uint8_t> data) {
        return platformBookmarks->recordedIsDirectory(data);
    };
    resolver.inspection.isDirectory = [metadata](const Url& url) -> Expected<bool, Error> {
        auto values = metadata->resourceValues(url);
        if (!values) {
            return unexpected(values.error());
        }
        return values->isDirectory.value_or(false);
    };
    resolver.inspection.openBundle = [bundles](const Url& url) { return bundles->open(url); };
    resolver.fileURLsReferToSameItem = [files](const Url& a, const Url& b) {
        return zelmar::fileURLsReferToSameItem(*files, a, b);
    };
    return resolver;
}

} // namespace zelmar
