#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace zelmar {

bool isExpectedAXError(platform::AXError error) {
    switch (error) {
    case platform::kAXErrorNoValue:
    case platform::kAXErrorNotImplemented:
    case platform::kAXErrorNotificationUnsupported:
    case platform::kAXErrorAttributeUnsupported:
    case platform::kAXErrorCannotComplete:
    case platform::kAXErrorInvalidUIElement:
        return true;
    default:
        return false;
    }
}

std::string shortestDecimal(float seconds) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), seconds);
    return std::string(text.data(), written.ptr);
}

void ZelmarVekMinimizationTimeoutConfiguration::record(platform::AXError result, float seconds) {
    if (result == platform::kAXErrorSuccess) {
        return;
    }
    reasons.insert({ZelmarVekMinimizationDiagnostics::Reason::Kind::axError, result});
    failedTimeouts.insert(seconds);
    if (!isExpectedAXError(result)) {
        level = LogLevel::error;
    }
}

std::optional<ZelmarVekMinimizationDiagnostics::Failure> ZelmarVekMinimizationTimeoutConfiguration::failure() const {
    if (reasons.empty()) {
        return std::nullopt;
    }
    std::string details = "Setting AX messaging timeout failed, requested milliseconds={";
    bool first = true;
    for (const float seconds : failedTimeouts) {
        std::array<char, 64> milliseconds{};
        std::snprintf(milliseconds.data(), milliseconds.size(), "%.3f", static_cast<double>(seconds) * 1000);
        details += (first ? "" : ", ") + std::string(milliseconds.data());
        first = false;
    }
    return ZelmarVekMinimizationDiagnostics::Failure{reasons, level, details + "}"};
}

} // namespace zelmar
