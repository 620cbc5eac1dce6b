#pragma once

// TurnMonitor: the longest turn of the main thread's event loop since it was last asked. A turn is
// one pass of the loop: from the moment its wait for something to do returns to the moment it
// waits again, the while in which the thread handles what woke it and nothing else it owns can
// run, the stall a user feels. Benchmarks read it; the program makes one only when asked to (see
// Program), so it costs nothing otherwise.
//
// It watches the loop's waits where the turn share sees them (GlibLoopTurns), timed on its own
// clock. One monitor at a time. A turn still running when asked is counted in the next answer.

#include "foundation/async/clocks/clock.h"
#include "platform/qt/glib_loop_turns.h"

#include <memory>
#include <optional>

namespace zelmar::app {

class TurnMonitor final : private platform::qt::GlibLoopTurns::WaitObserver {
public:
    // None when the main thread's dispatcher does not run on GLib's default main context (as
    // with QT_NO_GLIB), or another monitor stands.
    static std::unique_ptr<TurnMonitor> create(Clock& clock);
    ~TurnMonitor();
    TurnMonitor(const TurnMonitor&) = delete;
    TurnMonitor& operator=(const TurnMonitor&) = delete;

    // The longest turn that ended since the last call (zero when none did).
    Duration takeLongestTurn();

private:
    TurnMonitor(Clock& clock, platform::qt::GlibLoopTurns& turns);
    void waitBegins() override;
    void waitEnded() override;

    Clock& clock_;
    platform::qt::GlibLoopTurns& turns_;
    std::optional<Instant> turnStart_;
    Duration longest_{};
};

} // namespace zelmar::app
