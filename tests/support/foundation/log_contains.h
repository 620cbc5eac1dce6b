/*
 * Searches the captured messages one by one for a case-sensitive substring; an empty text matches
 * as soon as there is one message, an empty log never does.
 */
#pragma once

// Whether any captured message contains `text`.

#include "foundation/logging/log_sink.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::test_support {

inline bool logContains(const LogCapture& log, std::string_view text) {
    const std::vector<std::string> messages = log.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

} // namespace zelmar::test_support
