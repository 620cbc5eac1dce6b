/*
 * Finds the Trash folder by asking the account database for the user's home directory.
 * homeDirectoryForUser calls a replaceable lookup in a loop, growing the buffer or repeating an
 * interrupted call, and SystemTrashAccess::inHome derives the folder from the result.
 * liveSystemTrashAccess runs this chain once for the real user and keeps the outcome, including a
 * failed one.
 */
#include "items/file_operations/trash_location.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zelmar {

namespace {

// Brings the system's hint into the range 1 to kAccountLookupBufferLimit. A hint of -1 gives 4096,
// 16384 is kept, and 2000000 is cut to 1048576.
long initialBufferSize(uid_t user, long hint) {
    if (hint <= 0) {
        Loggers::items.debug("Using account lookup fallback for user %{public}u: size hint %{public}ld, buffer size "
                             "%{public}ld",
                             user, hint, kAccountLookupFallbackBufferSize);
        return kAccountLookupFallbackBufferSize;
    }
    if (hint > kAccountLookupBufferLimit) {
        Loggers::items.debug("Limiting account lookup buffer for user %{public}u: size hint %{public}ld, buffer size "
                             "%{public}ld",
                             user, hint, kAccountLookupBufferLimit);
        return kAccountLookupBufferLimit;
    }
    return hint;
}

} // namespace

AccountLookupResult lookUpAccountRecord(long bufferSize, uid_t user) {
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
    passwd record{};
    passwd* found = nullptr;
    const int status = getpwuid_r(user, &record, buffer.data(), buffer.size(), &found);
    // getpwuid_r returns its error number instead of setting errno. A user without a record is not
    // an error: the status is 0 and `found` stays null, so both need checking, in this order.
    if (status != 0) {
        return AccountLookupStatus{status};
    }
    if (found == nullptr) {
        return AccountRecordMissing{};
    }
    if (found->pw_dir == nullptr) {
        return AccountHomeDirectoryMissing{};
    }
    // Copied into a string because `pw_dir` points into `buffer`, which is freed on return.
    return std::string(found->pw_dir);
}

std::optional<Url> homeDirectoryForUser(uid_t user, long sizeHint, const AccountLookup& lookUp) {
    long size = initialBufferSize(user, sizeHint);
    long retries = 0;
    // The loop ends because both reasons to repeat are bounded. Interruptions are counted over the
    // whole call and not reset when the buffer grows, and doubling from 4096 reaches the limit
    // after eight steps.
    while (true) {
        const AccountLookupResult result = lookUp(size, user);
        if (const auto* path = std::get_if<std::string>(&result)) {
            return Url::fileURL(*path, DirectoryHint::isDirectory);
        }
        if (std::holds_alternative<AccountRecordMissing>(result)) {
            Loggers::items.error("Account lookup returned no record for user %{public}u", user);
            return std::nullopt;
        }
        if (std::holds_alternative<AccountHomeDirectoryMissing>(result)) {
            Loggers::items.error("Account record has no home directory for user %{public}u", user);
            return std::nullopt;
        }
        const int status = std::get<AccountLookupStatus>(result).status;
        if (status == EINTR && retries < kAccountLookupInterruptionRetries) {
            ++retries;
            Loggers::items.debug("Retrying interrupted account lookup for user %{public}u: status %{public}d, buffer "
                                 "size %{public}ld, interruption retry %{public}ld of %{public}ld",
                                 user, status, size, retries, kAccountLookupInterruptionRetries);
            continue;
        }
        // At the limit this test fails, so a record that still does not fit falls through to the
        // error below. The minimum keeps the last step within the limit: 600000 grows to 1048576,
        // not 1200000.
        if (status == ERANGE && size < kAccountLookupBufferLimit) {
            const long next = std::min(size * 2, kAccountLookupBufferLimit);
            Loggers::items.debug("Retrying account lookup for user %{public}u: status %{public}d, buffer size "
                                 "%{public}ld, next size %{public}ld",
                                 user, status, size, next);
            size = next;
            continue;
        }
        Loggers::items.error("Could not read account for user %{public}u: status %{public}d, buffer size %{public}ld, "
                             "limit %{public}ld, interruption retries %{public}ld of %{public}ld",
                             user, status, size, kAccountLookupBufferLimit, retries, kAccountLookupInterruptionRetries);
        return std::nullopt;
    }
}

SystemTrashAccess SystemTrashAccess::inHome(const std::optional<Url>& home, std::function<bool(const Url&)> openURL) {
    SystemTrashAccess access;
    // Without a home the folder stays empty, which makes openTrash answer false even though the
    // opener is stored.
    if (home) {
        access.trashDirectoryURL = home->appendingPathComponent(".Trash", DirectoryHint::isDirectory);
    }
    access.openURL = std::move(openURL);
    return access;
}

const SystemTrashAccess& liveSystemTrashAccess(const std::function<bool(const Url&)>& openURL) {
    // sysconf answers -1 when the system names no size, which initialBufferSize turns into the
    // fallback.
    static const SystemTrashAccess live =
        SystemTrashAccess::inHome(homeDirectoryForUser(getuid(), sysconf(_SC_GETPW_R_SIZE_MAX)), openURL);
    return live;
}

} // namespace zelmar
