#pragma once

// Resolving alias files in the process, for the file-operations facade.
//
// - A file whose alias flag cannot be read, or reads false, is `notAnAlias`; nothing is logged.
// - An alias that cannot be resolved is logged once and answers `unresolvable`, except that a
//   cancellation error is handed back to the caller (`resolveAliasFileForOpening`) or read as
//   `unresolvable` (`resolveAliasFileWithoutMounting`, which never fails).
// - Without mounting, no UI is shown and no volume is mounted; interactive opening leaves both to
//   the resolution.
// - `symbolicLinkAliasFiles` is the access this host offers: symbolic links are its alias files,
//   resolved through the file system; a link whose target is missing is unresolvable.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/file_operations/alias_file_resolution.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zelmar {

inline constexpr std::uint64_t kBookmarkResolutionWithoutImplicitStartAccessing = 1ull << 15;

struct AliasFileAccess {
    std::function<Expected<bool, Error>(const Url& url)> isAliasFile;
    std::function<Expected<Url, Error>(const Url& url, std::uint64_t options)> resolve;
};

AliasFileAccess symbolicLinkAliasFiles(std::shared_ptr<const platform::FileSystem> files);

Expected<AliasFileResolution, Error> resolveAliasFile(const AliasFileAccess& access, const Url& url,
                                                      std::uint64_t options);

AliasFileResolution resolveAliasFileWithoutMounting(const AliasFileAccess& access, const Url& url);

Expected<AliasFileResolution, Error> resolveAliasFileForOpening(const AliasFileAccess& access, const Url& url,
                                                                bool interactive);

} // namespace zelmar
