#pragma once

// TrashStateMonitoring: the Trash's full or empty state, watched only while some palette shows
// the Trash: `start` begins watching and publishes the state at once, `stop` ends it. Main thread
// only.

namespace zelmar {

class TrashStateMonitoring {
public:
    virtual ~TrashStateMonitoring() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace zelmar
