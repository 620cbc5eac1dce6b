#pragma once

// TurnPaintShare: how much of one turn of the event loop the repaints of changed widgets may take.
// Once the repaints of a turn have taken `kShare`, the ones still due wait for the next turn: a
// change that a thousand windows show at once (an icon every palette holds) is painted over a few
// turns, and input and the rest of the loop's work come between them. Qt's own paints (a window
// exposed, resized) are not held. Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace zelmar::ui {

class TurnPaintShare {
public:
    static constexpr std::chrono::milliseconds kShare{12};

    static TurnPaintShare& shared();

    // Whether this turn's share is spent; the first question of a turn begins its share.
    bool isSpent();

private:
    QElapsedTimer began_;
    bool isOpen_ = false;
    // Receives the event, posted as a turn's share begins, that arrives with the next turn.
    QPointer<QObject> marker_;
};

} // namespace zelmar::ui
