#pragma once

// The messaging time-outs of window tracking, and TimeoutConfiguration: the outcome of setting
// time-outs during one piece of work, collected so that the application's diagnostics hear of its
// failures once, as one failure.
//
// - Every element the monitor keeps answers within the observation time-out; commands raise it to
//   the command time-out around their calls and return it.
// - A failure with an expected code (the application cannot answer, the element is gone, …) stays
//   at debug level; any other code makes the whole configuration an error, for good.

#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"

#include "platform/windows/accessibility.h"

#include <optional>
#include <set>
#include <string>

namespace zelmar {

inline constexpr float observationTimeout = 0.05F;
inline constexpr float commandTimeout = 0.5F;

// The codes with which other applications routinely answer; they never make a failure an error.
bool isExpectedAXError(platform::AXError error);

// The shortest decimal that reads back as the same Float: "0.05", "0.5".
std::string shortestDecimal(float seconds);

struct ZelmarVekMinimizationTimeoutConfiguration {
    std::set<ZelmarVekMinimizationDiagnostics::Reason> reasons;
    std::set<float> failedTimeouts;
    LogLevel level = LogLevel::debug;

    void record(platform::AXError result, float seconds);
    std::optional<ZelmarVekMinimizationDiagnostics::Failure> failure() const;
};

} // namespace zelmar
