#pragma once

// errorOfException: the Error a caught exception stands for, for steps that record their failures
// as Errors and must record every failure, so that no exception of another type skips the
// clean-up after them.

#include "foundation/error.h"

#include <exception>

namespace zelmar {

// A thrown Error as it is; a cancellation as Error::cancelled(); any other exception as an error of
// the domain "co.orvento.Zelmar.Exception" (code 1) with its text as the description.
Error errorOfException(const std::exception_ptr& error);

} // namespace zelmar
