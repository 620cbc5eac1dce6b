#pragma once

// ZelmarVekDockMinimizationPreferenceObserver: notices when the user's own minimize effect may
// have changed: a change of "mineffect" or "genie-speed" in the Dock's domain, and every
// activation of this program. It tells its owner through one callback and does nothing else.
//
// - Each event schedules its own main-thread task that calls `changed`; events are not merged.
//   A task that runs after `stop` or destruction does nothing.
// - `create` answers none, logged, without a Dock domain to observe.
// - `stop` ends all observation and drops the callback; calling it again does nothing.
// Main thread only.

#include "platform/system/preferences.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>

namespace zelmar {

class ZelmarVekDockMinimizationPreferenceObserver
    : public std::enable_shared_from_this<ZelmarVekDockMinimizationPreferenceObserver> {
public:
    // `activation` may be none: a program without activation notices.
    static std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver>
    create(std::shared_ptr<platform::PreferenceDomain> defaults, Signal<>* activation, Executor& main,
           std::function<void()> changed);
    ~ZelmarVekDockMinimizationPreferenceObserver() { stop(); }

    void stop();
    bool isObserving() const { return isObserving_; }

private:
    explicit ZelmarVekDockMinimizationPreferenceObserver(Executor& main, std::function<void()> changed)
        : main_(main), changed_(std::move(changed)) {}
    void schedule();

    Executor& main_;
    std::function<void()> changed_;
    Connection preferenceObservation_;
    Connection activationObserver_;
    bool isObserving_ = false;
};

} // namespace zelmar
