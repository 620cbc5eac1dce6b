#pragma once

// TurnEndSource: tells when the current turn of a loop ends. What `whenTurnEnds` is handed runs once,
// in a later turn, after whatever was queued in this turn before it; never inline. What is still
// waiting when the source goes away is dropped (destroyed, never run). Confined to the loop's thread.
//
// A source that sees the loop's own turns (from the moment its wait for something to do returns to
// the moment it waits again) also tells which turn runs now and when it began (`currentTurn`); one
// that only sees its own markers tells none.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar {

class TurnEndSource {
public:
    struct Turn {
        // Grows by one with each turn of the loop.
        std::uint64_t number = 0;
        std::chrono::steady_clock::time_point began{};
    };

    virtual ~TurnEndSource() = default;
    virtual void whenTurnEnds(std::function<void()> ended) = 0;
    virtual std::optional<Turn> currentTurn() const { return std::nullopt; }
};

} // namespace zelmar
