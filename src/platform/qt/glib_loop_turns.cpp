/*
 * Wraps the poll function of GLib's default main context so that each return from it starts a new
 * numbered turn. The first successful install puts Hooks::poll in place; from then on GLib calls
 * it, and it brackets the replaced function with waitBegins and waitEnded on one shared object.
 * Those two keep the state that currentTurn reads and tell the observer.
 */
#include "platform/qt/glib_loop_turns.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <dlfcn.h>

namespace zelmar::platform::qt {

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

} // namespace

struct GlibLoopTurns::Hooks {
    // The poll signature carries no user data, so the hook reaches its object and the replaced
    // function through these statics; both must be set before setPoll.
    static inline GlibLoopTurns* turns = nullptr;
    static inline GPollFunc replaced = nullptr;

    // A poll with timeout 0 counts as a wait too, so it also ends one turn and starts another.
    static int poll(GPollFD* descriptors, unsigned count, int timeout) {
        turns->waitBegins();
        const int ready = replaced(descriptors, count, timeout);
        turns->waitEnded();
        return ready;
    }

    static GlibLoopTurns* install() {
        const QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
            return nullptr;
        }
        const auto defaultContext = reinterpret_cast<DefaultContext>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
        const auto getPoll = reinterpret_cast<GetPollFunc>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
        const auto setPoll = reinterpret_cast<SetPollFunc>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
        if (!defaultContext || !getPoll || !setPoll) {
            return nullptr;
        }
        void* context = defaultContext();
        replaced = getPoll(context);
        if (!replaced) {
            return nullptr;
        }
        // Never destroyed: the loop may poll until the process ends.
        turns = new GlibLoopTurns;
        setPoll(context, &poll);
        return turns;
    }
};

GlibLoopTurns* GlibLoopTurns::find() {
    if (!QCoreApplication::instance()) {
        return nullptr;
    }
    // Runs install once, so the hook never wraps itself; a null result is kept as well. The
    // application check stays outside, so a call made too early does not use up the attempt.
    static GlibLoopTurns* const turns = Hooks::install();
    return turns;
}

std::optional<TurnEndSource::Turn> GlibLoopTurns::currentTurn() const {
    // During a wait turn_ still holds the finished turn, whose number waitEnded needs.
    return isWaiting_ ? std::nullopt : turn_;
}

void GlibLoopTurns::waitBegins() {
    isWaiting_ = true;
    if (observer_) {
        observer_->waitBegins();
    }
}

void GlibLoopTurns::waitEnded() {
    isWaiting_ = false;
    // Numbers run 1, 2, 3; the turn is stored before the observer is told, so currentTurn already
    // gives it the new one.
    turn_ = TurnEndSource::Turn{turn_ ? turn_->number + 1 : 1, std::chrono::steady_clock::now()};
    if (observer_) {
        observer_->waitEnded();
    }
}

} // namespace zelmar::platform::qt
