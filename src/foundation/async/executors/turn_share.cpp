#include "foundation/async/executors/turn_share.h"

namespace zelmar {

TurnShare::TurnShare(TurnEndSource& turns, std::chrono::steady_clock::duration share, Begins begins)
    : turns_(turns), share_(share), begins_(begins) {}

bool TurnShare::isSpent() {
    const auto now = std::chrono::steady_clock::now();
    // A share that its own question begins is never spent by that question.
    return !openTurn(now) && now - began_ >= share_;
}

bool TurnShare::defers(Waits& waits) {
    if (!isSpent()) {
        waits = Waits{};
        return false;
    }
    if (waits.turns > 0 && waits.lastTurn == turn_) {
        // This turn's wait is counted already.
        return true;
    }
    // Of the work that has waited its most turns, one runs past the share each turn; the rest
    // wait on, one a turn, so that the overdue never all come in one turn.
    if (waits.turns >= kMostTurnsWaited && (!hasRunOverdue_ || overdueTurn_ != turn_)) {
        hasRunOverdue_ = true;
        overdueTurn_ = turn_;
        waits = Waits{};
        return false;
    }
    if (waits.turns >= kMostTurnsWaited) {
        waits.lastTurn = turn_;
        return true;
    }
    ++waits.turns;
    waits.lastTurn = turn_;
    return true;
}

bool TurnShare::openTurn(std::chrono::steady_clock::time_point now) {
    if (const std::optional<TurnEndSource::Turn> turn = turns_.currentTurn()) {
        if (isLoopTurn_ && turn->number == turn_ && *isOpen_) {
            return false;
        }
        *isOpen_ = true;
        isLoopTurn_ = true;
        turn_ = turn->number;
        if (begins_ == Begins::withTheTurn) {
            began_ = turn->began;
            return false;
        }
        began_ = now;
        return true;
    }
    if (*isOpen_) {
        return false;
    }
    *isOpen_ = true;
    isLoopTurn_ = false;
    turn_ = ++sharesOpened_;
    began_ = now;
    turns_.whenTurnEnds([open = std::weak_ptr<bool>(isOpen_)] {
        if (const std::shared_ptr<bool> isOpen = open.lock()) {
            *isOpen = false;
        }
    });
    return true;
}

} // namespace zelmar
