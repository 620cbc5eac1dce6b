#pragma once

// TurnShare: how much of one turn of an executor the work that can wait may take: the passes over
// every palette, windows made a few at a time. Once such work has taken `share` of a turn, the rest
// of it waits for the next turn, so that a start with a thousand palettes keeps every turn short
// and input and the loop's other work come between its parts.
//
// A turn's share begins with the first question in it and ends as a marker job posted then runs:
// on an executor that runs what is posted during a turn in the next one (the main executor on
// Qt's loop), that is the next turn. Real time measures it (std::chrono::steady_clock): an
// executor offers a share (Executor::turnShare) only where real time passes, never the manual
// executor of tests. Confined to the executor's thread.

#include "foundation/async/executors/executor.h"

#include <chrono>
#include <memory>

namespace zelmar {

class TurnShare {
public:
    static constexpr std::chrono::milliseconds kDefaultShare{15};

    explicit TurnShare(Executor& executor, std::chrono::steady_clock::duration share = kDefaultShare);
    TurnShare(const TurnShare&) = delete;
    TurnShare& operator=(const TurnShare&) = delete;

    // Whether this turn's share is spent; the first question of a turn begins its share.
    bool isSpent();

private:
    Executor& executor_;
    std::chrono::steady_clock::duration share_;
    std::chrono::steady_clock::time_point began_{};
    // Held by the posted marker, which does nothing once the share is gone.
    std::shared_ptr<bool> isOpen_ = std::make_shared<bool>(false);
};

} // namespace zelmar
