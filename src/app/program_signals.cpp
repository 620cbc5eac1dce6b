/*
 * Carries signals from handler context to the Qt loop: onSignal writes the signal's number into a
 * socket pair, and the notifier on the read end has readSignal turn it into a callback. The
 * handler, the sockets and the alarm descriptor are shared by the whole process, so just one
 * instance may stand at a time.
 */
#include "app/program_signals.h"

#include "app/held_signals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelmar::app {

namespace {

// One socket pair per process: signal handlers cannot carry a context pointer.
std::array<int, 2> gSignalSockets = {-1, -1};
int gQuitAlarm = -1;

void onSignal(int signalNumber) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] auto written = ::write(gSignalSockets[1], &byte, 1);
    // SIGUSR1 asks for a report, so it must not start the bound on a quit.
    if (signalNumber != SIGUSR1 && gQuitAlarm >= 0) {
        [[maybe_unused]] auto alarmed = ::write(gQuitAlarm, &byte, 1);
    }
}

void unblockHeldSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signalNumber : kHeldSignals) {
        sigaddset(&signals, signalNumber);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

ProgramSignals::ProgramSignals(std::function<void(const char*)> onQuit, std::function<void()> onReport, int quitAlarm,
                               QObject* parent)
    : QObject(parent), onQuit_(std::move(onQuit)), onReport_(std::move(onReport)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSockets.data()) == 0) {
        // The sockets and the alarm are in place before the handlers are, because onSignal uses
        // them as it finds them.
        gQuitAlarm = quitAlarm;
        notifier_ = new QSocketNotifier(gSignalSockets[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignal(); });
        for (int signalNumber : kHeldSignals) {
            setHandler(signalNumber, onSignal);
        }
    }
    // Without the socket pair the default action applies again, also to a signal held until now.
    unblockHeldSignals();
}

ProgramSignals::~ProgramSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    // The default actions return before the sockets close, so that a later signal does not write
    // to a descriptor that is closed or already reused.
    for (int signalNumber : kHeldSignals) {
        setHandler(signalNumber, SIG_DFL);
    }
    gQuitAlarm = -1;
    delete notifier_;
    notifier_ = nullptr;
    for (int& socket : gSignalSockets) {
        ::close(socket);
        socket = -1;
    }
}

// Takes one byte per activation; bytes still queued make the notifier fire again, so two signals
// give two calls.
void ProgramSignals::readSignal() {
    unsigned char byte = 0;
    if (::read(gSignalSockets[0], &byte, 1) != 1) {
        return;
    }
    if (byte == SIGUSR1) {
        if (onReport_) {
            onReport_();
        }
        return;
    }
    onQuit_(byte == SIGINT ? "SIGINT" : "SIGTERM");
}

} // namespace zelmar::app
