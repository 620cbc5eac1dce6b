#pragma once

// QtTurnEndSource: the ends of the turns of Qt's event loop on the main thread. Each wait for a
// turn's end is a posted event, and an event posted while the loop delivers posted events waits
// for its next pass: it arrives with the next turn, after what was posted before it, inside nested
// loops (modal dialogs, menus) too. Its receiver belongs to the application object, made as the
// first wait needs it, so the source may outlive an application and serve the next one; destroying
// either drops the waits not yet told. It tells the loop's current turn where the loop runs on GLib
// (GlibLoopTurns). Main thread only.

#include "foundation/async/executors/turn_end_source.h"

#include <QPointer>

#include <functional>

class QObject;

namespace zelmar::platform::qt {

class QtTurnEndSource final : public TurnEndSource {
public:
    QtTurnEndSource() = default;
    ~QtTurnEndSource() override;
    QtTurnEndSource(const QtTurnEndSource&) = delete;
    QtTurnEndSource& operator=(const QtTurnEndSource&) = delete;

    void whenTurnEnds(std::function<void()> ended) override;
    std::optional<Turn> currentTurn() const override;

private:
    QPointer<QObject> receiver_;
};

} // namespace zelmar::platform::qt
