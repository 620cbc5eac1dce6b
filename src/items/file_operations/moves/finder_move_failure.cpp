/*
 * Sorts the failures of a Finder request into cancelled, definite and still open. The variant
 * overloads unwrap a failure with finderFailureError and then apply the same tests as the plain
 * Error overloads.
 */
#include "items/file_operations/moves/finder_move_failure.h"

#include "model/items/errors/cancellation_error.h"
#include "platform/system/apple_events.h"

namespace zelmar {

const Error& finderFailureError(const FinderTransferFailure& failure) {
    if (const auto* finder = std::get_if<FinderMoveFailure>(&failure)) {
        return finder->underlyingError;
    }
    return std::get<Error>(failure);
}

bool isUserCancellation(const Error& error) {
    return isCancellationError(error);
}

bool isUserCancellation(const FinderTransferFailure& failure) {
    return isCancellationError(finderFailureError(failure));
}

bool isDefiniteFailure(const Error& error) {
    if (isCancellationError(error)) {
        return false;
    }
    // The codes below count just within the OSStatus domain: -609 from another domain is definite.
    if (error.domain != ErrorDomain::osStatus) {
        return true;
    }
    return error.code != platform::errAETimeout && error.code != kConnectionInvalidStatus &&
           error.code != platform::procNotFound;
}

bool isDefiniteFailure(const FinderTransferFailure& failure) {
    // The flag outranks the code, so a failure marked unknown is not definite whatever its error
    // says.
    if (const auto* finder = std::get_if<FinderMoveFailure>(&failure); finder && finder->outcomeIsUnknown) {
        return false;
    }
    return isDefiniteFailure(finderFailureError(failure));
}

} // namespace zelmar
