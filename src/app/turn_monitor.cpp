#include "app/turn_monitor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <dlfcn.h>
#include <utility>

namespace zelmar::app {

namespace {

// GLib's poll types as its headers declare them on Unix. GLib is already loaded with Qt's
// dispatcher; its functions are looked up rather than linked, so the program needs no GLib headers.
struct GPollFD {
    int fd;
    unsigned short events;
    unsigned short revents;
};
using GPollFunc = int (*)(GPollFD* descriptors, unsigned count, int timeout);
using DefaultContext = void* (*)();
using GetPollFunc = GPollFunc (*)(void* context);
using SetPollFunc = void (*)(void* context, GPollFunc poll);

TurnMonitor* gMonitor = nullptr;

} // namespace

struct TurnMonitor::PollHooks {
    void* context = nullptr;
    SetPollFunc setPoll = nullptr;
    GPollFunc replaced = nullptr;

    static int poll(GPollFD* descriptors, unsigned count, int timeout) {
        gMonitor->waitBegins();
        const int ready = gMonitor->hooks_.replaced(descriptors, count, timeout);
        gMonitor->waitEnded();
        return ready;
    }
};

std::unique_ptr<TurnMonitor> TurnMonitor::create(Clock& clock) {
    const QAbstractEventDispatcher* dispatcher =
        QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (gMonitor || !dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
        return nullptr;
    }
    const auto defaultContext = reinterpret_cast<DefaultContext>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    const auto getPoll = reinterpret_cast<GetPollFunc>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    const auto setPoll = reinterpret_cast<SetPollFunc>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!defaultContext || !getPoll || !setPoll) {
        return nullptr;
    }
    static PollHooks hooks;
    hooks.context = defaultContext();
    hooks.setPoll = setPoll;
    hooks.replaced = getPoll(hooks.context);
    if (!hooks.replaced) {
        return nullptr;
    }
    std::unique_ptr<TurnMonitor> monitor(new TurnMonitor(clock, hooks));
    gMonitor = monitor.get();
    setPoll(hooks.context, &PollHooks::poll);
    return monitor;
}

TurnMonitor::TurnMonitor(Clock& clock, PollHooks& hooks) : clock_(clock), hooks_(hooks) {}

TurnMonitor::~TurnMonitor() {
    hooks_.setPoll(hooks_.context, hooks_.replaced);
    gMonitor = nullptr;
}

void TurnMonitor::waitBegins() {
    if (turnStart_) {
        longest_ = std::max(longest_, clock_.now() - *turnStart_);
        turnStart_.reset();
    }
}

void TurnMonitor::waitEnded() {
    turnStart_ = clock_.now();
}

Duration TurnMonitor::takeLongestTurn() {
    return std::exchange(longest_, Duration{});
}

} // namespace zelmar::app
