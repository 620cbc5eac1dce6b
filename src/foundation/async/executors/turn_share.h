#pragma once

// TurnShare: how much of one turn of an executor the work that can wait may take: the passes over
// every palette, windows made a few at a time. Once such work has taken `share` of a turn, the rest
// of it waits for the next turn, so that a start with a thousand palettes keeps every turn short
// and input and the loop's other work come between its parts.
//
// A turn's share begins with the first question in it and ends as its turn-end source tells that
// turn's end (the end of a turn of Qt's loop on the main thread). Real time measures it
// (std::chrono::steady_clock): an executor offers a share (Executor::turnShare) only where real
// time passes, never the manual executor of tests. Confined to the loop's thread.

#include "foundation/async/executors/turn_end_source.h"

#include <chrono>
#include <memory>

namespace zelmar {

class TurnShare {
public:
    static constexpr std::chrono::milliseconds kDefaultShare{15};

    explicit TurnShare(TurnEndSource& turns, std::chrono::steady_clock::duration share = kDefaultShare);
    TurnShare(const TurnShare&) = delete;
    TurnShare& operator=(const TurnShare&) = delete;

    // Whether this turn's share is spent; the first question of a turn begins its share.
    bool isSpent();

private:
    TurnEndSource& turns_;
    std::chrono::steady_clock::duration share_;
    std::chrono::steady_clock::time_point began_{};
    // Held by the wait for the turn's end, which does nothing once the share is gone.
    std::shared_ptr<bool> isOpen_ = std::make_shared<bool>(false);
};

} // namespace zelmar
