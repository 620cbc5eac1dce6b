#pragma once

// The user's Trash folder, derived from the home directory that the account database records.
//
// - `homeDirectoryForUser` reads the account record through `lookUp` with a buffer sized from the
//   system's hint (4096 bytes without one, never more than 1 MiB), doubles the buffer while the
//   record does not fit, and retries an interrupted lookup three times; every other outcome ends
//   with nothing and one error line in the "items" log.
// - `SystemTrashAccess` holds the Trash folder (nothing when the home directory is unknown) and
//   the opener of folders; `openTrash` is false without a folder.
// - `liveSystemTrashAccess` is built once per process on first use; a failed lookup leaves the
//   Trash unavailable until the next launch.

#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>

namespace zelmar {

inline constexpr long kAccountLookupBufferLimit = 1048576;
inline constexpr long kAccountLookupFallbackBufferSize = 4096;
inline constexpr long kAccountLookupInterruptionRetries = 3;

struct AccountRecordMissing {};
struct AccountHomeDirectoryMissing {};
struct AccountLookupStatus {
    int status = 0;
};
// One attempt's answer: the home directory path, no record, a record without home directory, or
// the failing errno.
using AccountLookupResult =
    std::variant<std::string, AccountRecordMissing, AccountHomeDirectoryMissing, AccountLookupStatus>;
using AccountLookup = std::function<AccountLookupResult(long bufferSize, uid_t user)>;

// One `getpwuid_r` call with a zero-filled buffer of exactly `bufferSize` bytes.
AccountLookupResult lookUpAccountRecord(long bufferSize, uid_t user);

std::optional<Url> homeDirectoryForUser(uid_t user, long sizeHint, const AccountLookup& lookUp = lookUpAccountRecord);

struct SystemTrashAccess {
    std::optional<Url> trashDirectoryURL;
    std::function<bool(const Url&)> openURL;

    // The Trash folder inside `home`, opened with `openURL`.
    static SystemTrashAccess inHome(const std::optional<Url>& home, std::function<bool(const Url&)> openURL);

    bool openTrash() const { return trashDirectoryURL && openURL && openURL(*trashDirectoryURL); }
};

// The process-wide access for the real user, built on first use with `openURL` as its opener;
// later calls answer the first value whatever opener they pass. Main thread.
const SystemTrashAccess& liveSystemTrashAccess(const std::function<bool(const Url&)>& openURL);

} // namespace zelmar
