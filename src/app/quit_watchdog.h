#pragma once

// QuitWatchdog: the last bound on a quit. Once armed, the process must end within `bound`. When it
// has not, one fault line names the stage the quit stalled in and the process ends at once with
// `kStalledExitStatus`: a quit request is never left unanswered, whatever the main thread does.
//
// - The bound runs on `clock` from the first arming; arming again only names the stage. The
//   expiry runs on `executor`, which must not be the main thread's (whose stall it is there for):
//   the program gives it a thread of its own, tests a manual executor beside a manual clock.
// - `arm` and `setStage` may be called from any thread; a signal handler arms it by writing one
//   byte to `alarmDescriptor()` (all a handler may do), which a thread of the watchdog reads, so
//   a quit signal arms it even while the main thread is blocked and cannot hear the signal.
//   Create it after the quit signals are held, so that its thread never takes them.
// - Destroying it disarms it and joins its thread, so main's end is where a quit has ended. An
//   expiry already handed to the executor then does nothing.
// - Stage names are static texts: the line is written from another thread than the main one.
// - `Expired` replaces what happens when the bound runs out (tests); by default the line above and
//   `_exit(kStalledExitStatus)`.
// `clock` and `executor` outlive the watchdog.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace zelmar::app {

class QuitWatchdog {
public:
    using Expired = std::function<void(std::string_view stage)>;

    // EX_SOFTWARE: the quit itself went wrong, and a supervisor should see so.
    static constexpr int kStalledExitStatus = 70;
    static constexpr const char* kAwaitingTheQuit = "waiting for the program to hear the quit request";

    QuitWatchdog(Duration bound, Clock& clock, Executor& executor, Expired expired = {});
    ~QuitWatchdog();
    QuitWatchdog(const QuitWatchdog&) = delete;
    QuitWatchdog& operator=(const QuitWatchdog&) = delete;

    void arm(const char* stage);
    void setStage(const char* stage);
    // The write end a signal handler arms the watchdog through; -1 when no pipe could be made (only
    // `arm` arms it then).
    int alarmDescriptor() const { return pipe_[1]; }
    // Armed by `arm` at once, through the descriptor once the watchdog's thread has read it.
    bool isArmed() const;
    std::string_view stage() const { return state_->stage.load(); }

    // The default expiry: the fault line, then the immediate end of the process.
    static void endStalledQuit(Duration bound, std::string_view stage);

private:
    // What the expiry reads; it outlives the watchdog while an expiry is on its way.
    struct State {
        std::atomic<const char*> stage{kAwaitingTheQuit};
        std::atomic<bool> ended{false};
    };

    // Starts the bound unless it runs already.
    void startBound();
    void readAlarms();

    Duration bound_;
    Clock& clock_;
    Executor& executor_;
    Expired expired_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    mutable std::mutex mutex_;
    Timer deadline_;
    bool armed_ = false;
    int pipe_[2] = {-1, -1};
    std::thread reader_;
};

} // namespace zelmar::app
