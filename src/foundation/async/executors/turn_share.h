#pragma once

// TurnShare: how much of one turn of an executor the work that can wait may take: the passes over
// every palette, windows made a few at a time. Once such work has taken `share` of a turn, the rest
// of it waits for the next turn, so that a start with a thousand palettes keeps every turn short
// and input and the loop's other work come between its parts.
//
// Where the turn-end source sees the loop's own turns, a turn's share begins as the turn begins, so
// that whatever the turn did before (input, paints, jobs that do not ask) counts against it, and
// ends with that turn. Otherwise a share begins with the first question in a turn and ends as the
// source tells the turn's end. Real time measures it (std::chrono::steady_clock): an executor offers
// a share (Executor::turnShare) only where real time passes, never the manual executor of tests.
//
// Work that waits for later turns keeps its `Waits`: work that has waited `kMostTurnsWaited` turns
// in a row runs in the next turn it asks in, spent or not, so that no work that can wait starves
// behind another that takes every share; one such a turn, so that work deferred together does not
// all come together. Confined to the loop's thread.

#include "foundation/async/executors/turn_end_source.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace zelmar {

class TurnShare {
public:
    static constexpr std::chrono::milliseconds kDefaultShare{15};
    static constexpr unsigned kMostTurnsWaited = 4;

    // The turns one kind of work has waited in a row.
    struct Waits {
        unsigned turns = 0;
        std::uint64_t lastTurn = 0;
    };

    // Where a share begins in a turn that the source knows: with the turn, counting all it did
    // before; or with the first question, for work that has a share of its own beside the rest.
    enum class Begins { withTheTurn, atTheFirstQuestion };

    explicit TurnShare(TurnEndSource& turns, std::chrono::steady_clock::duration share = kDefaultShare,
                       Begins begins = Begins::withTheTurn);
    TurnShare(const TurnShare&) = delete;
    TurnShare& operator=(const TurnShare&) = delete;

    // Whether this turn's share is spent; without the loop's own turns, the first question of a
    // turn begins its share.
    bool isSpent();
    // Whether the work that keeps `waits` waits for a later turn: when the share is spent, unless
    // it has already waited its most turns. Counts the wait; work that runs begins its count anew.
    bool defers(Waits& waits);

private:
    // Opens the share of the turn running now, if it is not open yet; answers whether this
    // question began it.
    bool openTurn(std::chrono::steady_clock::time_point now);

    TurnEndSource& turns_;
    std::chrono::steady_clock::duration share_;
    Begins begins_;
    std::chrono::steady_clock::time_point began_{};
    // The turn the open share belongs to: the loop's number, or a count of the shares opened.
    std::uint64_t turn_ = 0;
    std::uint64_t sharesOpened_ = 0;
    bool isLoopTurn_ = false;
    // The turn in which work past its most turns last ran beyond the share.
    bool hasRunOverdue_ = false;
    std::uint64_t overdueTurn_ = 0;
    // Held by the wait for the turn's end, which does nothing once the share is gone.
    std::shared_ptr<bool> isOpen_ = std::make_shared<bool>(false);
};

} // namespace zelmar
