/*
 * Finds where an alias file leads by asking two callbacks in order: whether the file is an alias
 * and, only if it is, what its target is. resolveAliasFile holds that sequence and sorts the
 * outcomes, while its two wrappers choose the option bits and decide what becomes of an error.
 * symbolicLinkAliasFiles supplies callbacks that share ownership of one file system.
 */
#include "items/file_operations/alias_file_resolver.h"

#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"
#include "platform/files/bookmarks.h"

#include <sys/stat.h>

namespace zelmar {

namespace {

constexpr std::uint64_t kWithoutUIOrMounting =
    platform::kBookmarkResolutionWithoutUI | platform::kBookmarkResolutionWithoutMounting;

} // namespace

AliasFileAccess symbolicLinkAliasFiles(std::shared_ptr<const platform::FileSystem> files) {
    AliasFileAccess access;
    access.isAliasFile = [files](const Url& url) -> Expected<bool, Error> {
        // The link itself must be examined: following it would report the target's mode, and a
        // dangling link would fail here and pass for no alias.
        auto status = files->stat(url.path(), platform::StatLinks::noFollow);
        if (!status) {
            return unexpected(status.error());
        }
        return S_ISLNK(status->mode);
    };
    // The options are ignored, so interactive and non-interactive calls resolve a link alike.
    access.resolve = [files](const Url& url, std::uint64_t) -> Expected<Url, Error> {
        const std::string target = files->resolvingSymlinks(url.path());
        // This proves that the target exists and also supplies the mode for the directory hint
        // below.
        auto status = files->stat(target, platform::StatLinks::follow);
        if (!status) {
            Error missing =
                Error::cocoa(CocoaError::fileNoSuchFile, "The alias's original item could not be found.", url.path());
            missing.underlying.push_back(status.error());
            return unexpected(std::move(missing));
        }
        return Url::fileURL(target, directoryHint(S_ISDIR(status->mode)));
    };
    return access;
}

Expected<AliasFileResolution, Error> resolveAliasFile(const AliasFileAccess& access, const Url& url,
                                                      std::uint64_t options) {
    auto isAlias = access.isAliasFile(url);
    if (!isAlias || !*isAlias) {
        return AliasFileResolution::notAnAlias();
    }
    auto target = access.resolve(url, options);
    if (target) {
        return AliasFileResolution::target(std::move(*target));
    }
    Loggers::items.notice("Could not resolve alias %{public}s in-process: %{public}@", url.path(), target.error());
    // Cancellation is the one failure passed on as an error, and it has already been logged by
    // this point.
    if (isCancellationError(target.error())) {
        return unexpected(target.error());
    }
    return AliasFileResolution::unresolvable();
}

AliasFileResolution resolveAliasFileWithoutMounting(const AliasFileAccess& access, const Url& url) {
    auto resolution =
        resolveAliasFile(access, url, kWithoutUIOrMounting | kBookmarkResolutionWithoutImplicitStartAccessing);
    // An error here can only be a cancellation, since resolveAliasFile turns other failures into
    // values.
    return resolution ? *resolution : AliasFileResolution::unresolvable();
}

Expected<AliasFileResolution, Error> resolveAliasFileForOpening(const AliasFileAccess& access, const Url& url,
                                                                bool interactive) {
    return resolveAliasFile(access, url, interactive ? 0 : kWithoutUIOrMounting);
}

} // namespace zelmar
