#pragma once

// zelmar::Error: an error value that crosses generic code, shaped like the platform's error objects
// (domain, code, user info with a description, a file path and underlying errors).
//
// POSIX errors carry the host's errno and are compared through symbolic constants (ECANCELED,
// ENOENT …), never through another system's numbers. Cocoa and OSStatus codes are values of our own
// domains, produced by the platform layer where callers branch on them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

namespace ErrorDomain {
inline constexpr std::string_view posix = "NSPOSIXErrorDomain";
inline constexpr std::string_view cocoa = "NSCocoaErrorDomain";
inline constexpr std::string_view osStatus = "NSOSStatusErrorDomain";
inline constexpr std::string_view accessibility = "AXErrorDomain";
inline constexpr std::string_view xpc = "NSXPCConnectionErrorDomain";
// Cancellation of a task by its owner; the coroutine runtime raises it.
inline constexpr std::string_view task = "co.orvento.Zelmar.TaskCancellation";
} // namespace ErrorDomain

// Codes of the Cocoa domain that callers branch on.
namespace CocoaError {
inline constexpr std::int64_t fileNoSuchFile = 4;
inline constexpr std::int64_t fileLocking = 255;
inline constexpr std::int64_t fileReadUnknown = 256;
inline constexpr std::int64_t fileReadNoPermission = 257;
inline constexpr std::int64_t fileReadInvalidFileName = 258;
inline constexpr std::int64_t fileReadCorruptFile = 259;
inline constexpr std::int64_t fileReadNoSuchFile = 260;
inline constexpr std::int64_t fileReadTooLarge = 263;
inline constexpr std::int64_t fileWriteUnknown = 512;
inline constexpr std::int64_t fileWriteNoPermission = 513;
inline constexpr std::int64_t fileWriteInvalidFileName = 514;
inline constexpr std::int64_t fileWriteFileExists = 516;
inline constexpr std::int64_t fileWriteOutOfSpace = 640;
inline constexpr std::int64_t userCancelled = 3072;
inline constexpr std::int64_t propertyListReadCorrupt = 3840;
inline constexpr std::int64_t propertyListWriteInvalid = 3852;
inline constexpr std::int64_t coderReadCorrupt = 4864;
inline constexpr std::int64_t coderValueNotFound = 4865;
inline constexpr std::int64_t coderInvalidValue = 4866;
inline constexpr std::int64_t executableNotLoadable = 3584;
inline constexpr std::int64_t featureUnsupported = 3328;
} // namespace CocoaError

// The OSStatus of a user-cancelled operation.
inline constexpr std::int64_t kUserCanceledErr = -128;

struct Error {
    std::string domain;
    std::int64_t code = 0;
    // The readable description (the localized description of the platform's errors).
    std::string description;
    std::string filePath;
    std::vector<Error> underlying;         // zero or one: the direct cause
    std::vector<Error> multipleUnderlying; // several causes, in order
    std::map<std::string, std::string> userInfo;

    static Error posix(int errnum, std::string description = {}, std::string filePath = {});
    static Error cocoa(std::int64_t code, std::string description = {}, std::string filePath = {});
    static Error osStatus(std::int64_t status, std::string description = {});
    static Error cancelled();

    Error withUnderlying(Error cause) const;

    bool is(std::string_view errorDomain, std::int64_t errorCode) const {
        return domain == errorDomain && code == errorCode;
    }

    // The description a user sees: `description` when set, else a generic sentence with the code.
    std::string localizedDescription() const;
    // The full form used in log lines: Error Domain=<d> Code=<c> "<description>" UserInfo={…}.
    std::string debugDescription() const;

    bool operator==(const Error&) const = default;
};

// Task cancellation, OSStatus −128, POSIX ECANCELED and Cocoa 3072 all mean "cancelled".
bool isCancellation(const Error& error);

} // namespace zelmar
