#pragma once

// QuitWatchdog: the last bound on a quit. Once armed, the process must end within `bound`. When it
// has not, one fault line names the stage the quit stalled in and the process ends at once with
// `kStalledExitStatus`: a quit request is never left unanswered, whatever the main thread does.
//
// - The bound runs from the first arming; arming again only names the stage. `arm` and `setStage`
//   may be called from any thread; a signal handler arms it by writing one byte to
//   `alarmDescriptor()` (all a handler may do), so a quit signal arms it even while the main
//   thread is blocked and cannot hear the signal.
// - Its thread waits on a pipe and wakes for nothing until it is armed. Create it after the quit
//   signals are held, so that its thread never takes them; destroying it disarms it and joins the
//   thread, so main's end is where a quit has ended.
// - Stage names are static texts: the line is written from the watchdog's own thread.
// - `Expired` replaces what happens when the bound runs out (tests); by default the line above and
//   `_exit(kStalledExitStatus)`.

#include "foundation/async/clocks/clock.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

namespace zelmar::app {

class QuitWatchdog {
public:
    using Expired = std::function<void(std::string_view stage)>;

    // EX_SOFTWARE: the quit itself went wrong, and a supervisor should see so.
    static constexpr int kStalledExitStatus = 70;
    static constexpr const char* kAwaitingTheQuit = "waiting for the program to hear the quit request";

    explicit QuitWatchdog(Duration bound, Expired expired = {});
    ~QuitWatchdog();
    QuitWatchdog(const QuitWatchdog&) = delete;
    QuitWatchdog& operator=(const QuitWatchdog&) = delete;

    void arm(const char* stage);
    void setStage(const char* stage);
    // The write end a signal handler arms the watchdog through; -1 when no pipe could be made (the
    // watchdog then does nothing at all).
    int alarmDescriptor() const { return pipe_[1]; }
    // Armed by `arm` at once, through the descriptor once the watchdog's thread has read it.
    bool isArmed() const { return armed_.load(); }
    std::string_view stage() const { return stage_.load(); }

    // The default expiry: the fault line, then the immediate end of the process.
    static void endStalledQuit(Duration bound, std::string_view stage);

private:
    void watch();

    Duration bound_;
    Expired expired_;
    int pipe_[2] = {-1, -1};
    std::atomic<const char*> stage_{kAwaitingTheQuit};
    std::atomic<bool> armed_{false};
    std::thread thread_;
};

} // namespace zelmar::app
