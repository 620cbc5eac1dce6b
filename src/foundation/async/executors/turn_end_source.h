#pragma once

// TurnEndSource: tells when the current turn of a loop ends. What `whenTurnEnds` is handed runs once,
// in a later turn, after whatever was queued in this turn before it; never inline. What is still
// waiting when the source goes away is dropped (destroyed, never run). Confined to the loop's thread.

#include <functional>

namespace zelmar {

class TurnEndSource {
public:
    virtual ~TurnEndSource() = default;
    virtual void whenTurnEnds(std::function<void()> ended) = 0;
};

} // namespace zelmar
