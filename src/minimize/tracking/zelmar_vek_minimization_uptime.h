#pragma once

// The schedules of window tracking (role budgets, registration deadlines, retries) count the
// uptime clock in seconds.

#include "foundation/async/clocks/clock.h"

#include <chrono>

namespace zelmar {

inline double uptimeSeconds(const Clock& clock) {
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

} // namespace zelmar
