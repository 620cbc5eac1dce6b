#pragma once

// FinderMoveFailure: how a request the Finder was asked to carry out failed: the error behind it,
// whether the Finder may still have done all, some or none of it (`outcomeIsUnknown`), and where
// the failure arose. Its description is that of the underlying error.
//
// The two predicates classify any failure of a Finder request in the same terms:
// - `isUserCancellation`: the request was cancelled (a FinderMoveFailure is judged by its
//   underlying error; cancellation errors are recognised anywhere in the chain);
// - `isDefiniteFailure`: the request failed and nothing is left to check on disk. A failure whose
//   outcome is unknown, a cancellation, and the OSStatus codes errAETimeout (-1712),
//   connectionInvalid (-609) and procNotFound (-600) are not definite; every other error is.

#include "foundation/error.h"

#include <cstdint>
#include <string>
#include <variant>

namespace zelmar {

inline constexpr std::int64_t kConnectionInvalidStatus = -609;

struct FinderMoveFailure {
    enum class Origin { preparation, delivery, reply, observation };

    Error underlyingError;
    bool outcomeIsUnknown = false;
    Origin origin = Origin::preparation;

    std::string localizedDescription() const { return underlyingError.localizedDescription(); }
    bool operator==(const FinderMoveFailure&) const = default;
};

// A Finder request's failure: a FinderMoveFailure, or a plain error (a cancellation, or the
// failure to send a request that has no reply).
using FinderTransferFailure = std::variant<Error, FinderMoveFailure>;

bool isUserCancellation(const Error& error);
bool isUserCancellation(const FinderTransferFailure& failure);
bool isDefiniteFailure(const Error& error);
bool isDefiniteFailure(const FinderTransferFailure& failure);
// The failure as a platform error: a FinderMoveFailure's underlying error, else the error itself.
const Error& finderFailureError(const FinderTransferFailure& failure);

} // namespace zelmar
