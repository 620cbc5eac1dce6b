#pragma once

// isCancellationError: the one test whether an error means "cancelled", used across the system.
// True for the task-cancellation error and for OSStatus userCanceledErr (-128), POSIX ECANCELED
// and Cocoa userCancelled (3072), found on the error itself or on any error nested under it
// (underlying errors, at any depth). An error that lists itself among its causes is looked at once.

#include "foundation/error.h"

namespace zelmar {

bool isCancellationError(const Error& error);

} // namespace zelmar
