#include "platform/system/quick_look.h"

namespace zelmar::platform {

Error quickLookError(std::int64_t code, std::string description) {
    Error error;
    error.domain = std::string(kQuickLookErrorDomain);
    error.code = code;
    error.description = std::move(description);
    return error;
}

bool isQuickLookCancellation(const Error& error) {
    return error.is(kQuickLookErrorDomain, QuickLookError::cancelled);
}

} // namespace zelmar::platform
