#pragma once

// Lifecycle: how often a stand-in component was started and stopped, for the composition's tests and
// for the rule that a stopped component is not started again by mistake.

namespace zelmar::app::stand_in {

struct Lifecycle {
    int starts = 0;
    int stops = 0;

    bool isActive() const { return starts > stops; }
    void start() { ++starts; }
    void stop() {
        if (isActive()) {
            ++stops;
        }
    }
};

} // namespace zelmar::app::stand_in
