#include "foundation/async/executors/turn_share.h"

namespace zelmar {

TurnShare::TurnShare(TurnEndSource& turns, std::chrono::steady_clock::duration share) : turns_(turns), share_(share) {}

bool TurnShare::isSpent() {
    const auto now = std::chrono::steady_clock::now();
    if (*isOpen_) {
        return now - began_ >= share_;
    }
    *isOpen_ = true;
    began_ = now;
    turns_.whenTurnEnds([open = std::weak_ptr<bool>(isOpen_)] {
        if (const std::shared_ptr<bool> isOpen = open.lock()) {
            *isOpen = false;
        }
    });
    return false;
}

} // namespace zelmar
