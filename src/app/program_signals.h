#pragma once

// ProgramSignals: turns SIGTERM and SIGINT into a call of `onQuit`, and SIGUSR1 into a call of
// `onReport`, on the Qt event loop's thread. The signal handler only writes one byte (the signal
// number) to a socket pair; a socket notifier on the loop reads it, so the calls run as ordinary
// main-thread code. Create one, after the application object, for the life of the program;
// destroying it restores the default handlers.
//
// A signal that arrives before the handler exists must not end the program by the default action:
// the launcher holds the signals (held_signals.h) before the program is even loaded, so every
// thread keeps them blocked. Constructing a ProgramSignals unblocks them on the calling thread
// once the handler is in place; a signal held meanwhile is delivered then, and its call runs as
// soon as the event loop does, that is once start-up has finished.
//
// `quitAlarm`, when given, is a descriptor the handler also writes the byte of a quit signal to
// (the QuitWatchdog's): the bound on the quit then starts with the signal itself, even when the
// main thread is too busy to hear it.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelmar::app {

class ProgramSignals : public QObject {
public:
    // `onQuit` receives the signal's name ("SIGTERM" or "SIGINT"). `onReport` runs on SIGUSR1, which
    // benchmarks send to read the program's counters; without it SIGUSR1 is ignored.
    explicit ProgramSignals(std::function<void(const char* signalName)> onQuit, std::function<void()> onReport = {},
                            int quitAlarm = -1, QObject* parent = nullptr);
    ~ProgramSignals() override;
    ProgramSignals(const ProgramSignals&) = delete;
    ProgramSignals& operator=(const ProgramSignals&) = delete;

    // False when the socket pair could not be made; the default signal handling then stays.
    bool isInstalled() const { return notifier_ != nullptr; }

private:
    void readSignal();

    std::function<void(const char*)> onQuit_;
    std::function<void()> onReport_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zelmar::app
