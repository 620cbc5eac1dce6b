/*
 * Builds error values for the different domains and turns them into text for users and logs. The
 * factories fill in domain, code and description, and withUnderlying attaches a cause to a copy.
 * debugDescription follows the causes recursively and uses localizedDescription for the quoted
 * part.
 */
#include "foundation/error.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace zelmar {

Error Error::posix(int errnum, std::string description, std::string filePath) {
    if (description.empty()) {
        description = std::strerror(errnum);
    }
    // The fields are filled by position: domain, code, description, file path, underlying,
    // multiple underlying, user info. Reordering the members of Error would shift these values in
    // each factory.
    return Error{std::string(ErrorDomain::posix), errnum, std::move(description), std::move(filePath), {}, {}, {}};
}

Error Error::cocoa(std::int64_t code, std::string description, std::string filePath) {
    return Error{std::string(ErrorDomain::cocoa), code, std::move(description), std::move(filePath), {}, {}, {}};
}

Error Error::osStatus(std::int64_t status, std::string description) {
    return Error{std::string(ErrorDomain::osStatus), status, std::move(description), {}, {}, {}, {}};
}

Error Error::cancelled() {
    return Error{std::string(ErrorDomain::task), 1, "The operation was cancelled.", {}, {}, {}, {}};
}

// Leaves this error unchanged. A cause already present in the copy is replaced, which keeps
// `underlying` at no more than one entry.
Error Error::withUnderlying(Error cause) const {
    Error copy = *this;
    copy.underlying = {std::move(cause)};
    return copy;
}

std::string Error::localizedDescription() const {
    if (!description.empty()) {
        return description;
    }
    return fmt::format("The operation couldn’t be completed. ({} error {}.)", domain, code);
}

// Causes are held by value, so an error cannot contain itself and the recursion ends. Entries come
// out in a fixed order: file path, user info sorted by key, direct cause, then the multiple
// causes, each under the same repeated key.
std::string Error::debugDescription() const {
    std::string info;
    auto append = [&info](std::string_view key, const std::string& value) {
        if (!info.empty()) {
            info += ", ";
        }
        info += fmt::format("{}={}", key, value);
    };
    if (!filePath.empty()) {
        append("NSFilePath", filePath);
    }
    for (const auto& [key, value] : userInfo) {
        append(key, value);
    }
    if (!underlying.empty()) {
        append("NSUnderlyingError", underlying.front().debugDescription());
    }
    for (const auto& cause : multipleUnderlying) {
        append("NSMultipleUnderlyingErrorsKey", cause.debugDescription());
    }
    // In the format string, doubled braces print one literal brace, so an error without details
    // ends in "UserInfo={}".
    return fmt::format("Error Domain={} Code={} \"{}\" UserInfo={{{}}}", domain, code, localizedDescription(), info);
}

// Any code in the task domain counts, while the other domains need their exact code. Causes are
// not searched: an error that merely wraps a cancellation is not one itself.
bool isCancellation(const Error& error) {
    return error.domain == ErrorDomain::task || error.is(ErrorDomain::osStatus, kUserCanceledErr) ||
           error.is(ErrorDomain::posix, ECANCELED) || error.is(ErrorDomain::cocoa, CocoaError::userCancelled);
}

} // namespace zelmar
