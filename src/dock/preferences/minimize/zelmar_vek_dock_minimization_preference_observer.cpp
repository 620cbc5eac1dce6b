/*
 * Turns preference changes and activations into calls of one callback, passing them through a task
 * on the main executor; the handlers and the task refer to the observer weakly, so it has to be
 * owned by a shared_ptr.
 */
#include "dock/preferences/minimize/zelmar_vek_dock_minimization_preference_observer.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver>
ZelmarVekDockMinimizationPreferenceObserver::create(std::shared_ptr<platform::PreferenceDomain> defaults,
                                                    Signal<>* activation, Executor& main,
                                                    std::function<void()> changed) {
    if (!defaults) {
        Loggers::dock.error("Could not open the macOS Dock defaults domain for minimization effect observation");
        return nullptr;
    }
    std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver> observer(
        new ZelmarVekDockMinimizationPreferenceObserver(main, std::move(changed)));
    // Both subscriptions are stored in the observer itself, so their handlers must not own it; a
    // strong capture could keep it alive through its own connections and put off the destructor's
    // stop.
    const std::weak_ptr<ZelmarVekDockMinimizationPreferenceObserver> weak = observer;
    observer->preferenceObservation_ =
        defaults->observe({"mineffect", "genie-speed"}, {}, main, [weak](const platform::PreferenceChange&) {
            if (const auto alive = weak.lock()) {
                alive->schedule();
            }
        });
    observer->isObserving_ = true;
    if (activation) {
        observer->activationObserver_ = activation->connect([weak] {
            if (const auto alive = weak.lock()) {
                alive->schedule();
            }
        });
    }
    return observer;
}

void ZelmarVekDockMinimizationPreferenceObserver::schedule() {
    main_.post([weak = weak_from_this()] {
        const auto alive = weak.lock();
        // The callback is looked up when the task runs, not when it is posted, so a stop in
        // between silences it.
        if (alive && alive->changed_) {
            alive->changed_();
        }
    });
}

void ZelmarVekDockMinimizationPreferenceObserver::stop() {
    // Dropped before the early return, so tasks already queued find no callback even if
    // observation never began.
    changed_ = nullptr;
    if (!isObserving_) {
        return;
    }
    isObserving_ = false;
    preferenceObservation_.disconnect();
    activationObserver_.disconnect();
}

} // namespace zelmar
