#include "palette/window/pointer/background_pointer_event.h"

#include <algorithm>

namespace zelmar {

void BackgroundPointerStatistics::accumulate(const BackgroundPointerStatistics& other) {
    observed += other.observed;
    rejected += other.rejected;
    coalesced += other.coalesced;
    delivered += other.delivered;
    drains += other.drains;
    dropped += other.dropped;
    maximumPending = std::max(maximumPending, other.maximumPending);
}

} // namespace zelmar
