#pragma once

// BackgroundPointerEvent: one pointer event captured by a passive tap on the pointer thread, as a
// plain value, and the counters the tap thread's buffer keeps about what it did with them.

#include "foundation/geometry.h"

#include <cstdint>

namespace zelmar {

struct BackgroundPointerEvent {
    std::uint32_t type = 0;
    // Tap space: origin at the top left of the primary display, y down.
    Point location;
    std::uint64_t flags = 0;
    // Nanoseconds of uptime, as the event system stamps events.
    std::uint64_t timestamp = 0;
    std::int64_t buttonNumber = 0;
    std::int64_t clickCount = 0;
    std::int32_t targetPID = 0;

    bool operator==(const BackgroundPointerEvent&) const = default;
};

struct BackgroundPointerStatistics {
    std::uint64_t observed = 0;
    std::uint64_t rejected = 0;
    std::uint64_t coalesced = 0;
    std::uint64_t delivered = 0;
    std::uint64_t drains = 0;
    std::int64_t maximumPending = 0;
    // Events thrown away because the queue was full while the main thread did not drain it.
    std::uint64_t dropped = 0;

    bool operator==(const BackgroundPointerStatistics&) const = default;

    // Sums the counts and keeps the larger maximum.
    void accumulate(const BackgroundPointerStatistics& other);
};

} // namespace zelmar
