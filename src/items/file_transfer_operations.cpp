/*
 * Sorts transfer errors by what they say about the outcome: cancelled, definitely failed, or
 * unknown. The Finder checks first reduce either form of failure to one Error through
 * finderFailureError and then judge that.
 */
#include "items/file_transfer_operations.h"

#include "platform/apple_events.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace zelmar {
namespace {

constexpr std::array kUncertainPosixCodes{EINTR,        EIO,          ENXIO,        EPIPE,    ENETDOWN,
                                          ENETUNREACH,  ECONNABORTED, ECONNRESET,   ENOTCONN, ETIMEDOUT,
                                          ECONNREFUSED, EHOSTDOWN,    EHOSTUNREACH, ESTALE};

constexpr std::array kUnknownOutcomeStatuses{platform::errAETimeout, std::int64_t{-609}, platform::procNotFound};

// Follows the first underlying error at each level, so a cancellation wrapped several times is
// still found.
bool isCancellationChain(const Error& error) {
    return isCancellation(error) || (!error.underlying.empty() && isCancellationChain(error.underlying.front()));
}

} // namespace

// The innermost first underlying error decides alone. A Cocoa fileWriteUnknown wrapping a POSIX
// EACCES gives false, as EACCES is not listed; the same Cocoa error with nothing beneath it gives
// true.
bool isUncertainOutcomeError(const Error& error) {
    if (!error.underlying.empty()) {
        return isUncertainOutcomeError(error.underlying.front());
    }
    if (error.domain == ErrorDomain::posix) {
        return std::find(kUncertainPosixCodes.begin(), kUncertainPosixCodes.end(), error.code) !=
               kUncertainPosixCodes.end();
    }
    return error.is(ErrorDomain::cocoa, CocoaError::fileReadUnknown) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileWriteUnknown);
}

const Error& finderFailureError(const FinderTransferFailure& failure) {
    if (const auto* finder = std::get_if<FinderMoveFailure>(&failure)) {
        return finder->underlyingError;
    }
    return std::get<Error>(failure);
}

bool isUserCancellation(const FinderTransferFailure& failure) {
    return isCancellationChain(finderFailureError(failure));
}

// The failure's own flag is asked first, then cancellation, then the status list. A plain
// errAETimeout is therefore not definite even without the flag, while errors from other domains
// are.
bool isDefiniteFinderFailure(const FinderTransferFailure& failure) {
    if (const auto* finder = std::get_if<FinderMoveFailure>(&failure); finder && finder->outcomeIsUnknown) {
        return false;
    }
    const Error& error = finderFailureError(failure);
    if (isCancellationChain(error)) {
        return false;
    }
    if (error.domain == ErrorDomain::osStatus) {
        return std::find(kUnknownOutcomeStatuses.begin(), kUnknownOutcomeStatuses.end(), error.code) ==
               kUnknownOutcomeStatuses.end();
    }
    return true;
}

} // namespace zelmar
