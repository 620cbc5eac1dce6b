/*
 * Reports the two breaches of the resume-once rule as async faults, each with its own fixed
 * message.
 */
#include "foundation/async/continuation.h"

namespace zelmar::detail {

void reportContinuationResumedTwice() {
    reportAsyncFault("A continuation was resumed more than once; the extra resume is ignored.");
}

void reportContinuationDropped() {
    reportAsyncFault("A continuation was dropped without being resumed; its task is abandoned.");
}

} // namespace zelmar::detail
