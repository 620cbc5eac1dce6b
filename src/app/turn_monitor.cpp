/*
 * Times each turn from waitEnded to the next waitBegins and keeps the longest until
 * takeLongestTurn collects it and starts again from zero.
 */
#include "app/turn_monitor.h"

#include <algorithm>
#include <utility>

namespace zelmar::app {

std::unique_ptr<TurnMonitor> TurnMonitor::create(Clock& clock) {
    platform::qt::GlibLoopTurns* turns = platform::qt::GlibLoopTurns::find();
    if (!turns || turns->hasWaitObserver()) {
        return nullptr;
    }
    std::unique_ptr<TurnMonitor> monitor(new TurnMonitor(clock, *turns));
    turns->setWaitObserver(monitor.get());
    return monitor;
}

TurnMonitor::TurnMonitor(Clock& clock, platform::qt::GlibLoopTurns& turns) : clock_(clock), turns_(turns) {}

TurnMonitor::~TurnMonitor() {
    turns_.setWaitObserver(nullptr);
}

void TurnMonitor::waitBegins() {
    // A monitor made in the middle of a turn sees a wait begin with no start recorded, and that
    // partial turn is not counted.
    if (turnStart_) {
        longest_ = std::max(longest_, clock_.now() - *turnStart_);
        turnStart_.reset();
    }
}

void TurnMonitor::waitEnded() {
    turnStart_ = clock_.now();
}

Duration TurnMonitor::takeLongestTurn() {
    return std::exchange(longest_, Duration{});
}

} // namespace zelmar::app
