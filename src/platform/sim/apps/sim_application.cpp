/*
 * Plays the application object by turning calls into log records, delegate callbacks and signals.
 * Activation policy and presentation options live in the World and are read from there each time,
 * while the active flag, the delegate and the termination sequence are held here. Requests
 * arriving from the World's signals go through the same methods a direct caller uses, so they are
 * logged the same way.
 */
#include "platform/sim/apps/sim_application.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

SimApplication::SimApplication(World& world)
    : world_(world), activationRequested_(world.apps().ownActivationRequested().connect([this] { activate(true); })),
      terminationRequested_(world.apps().ownTerminationRequested().connect([this] { terminate(); })) {}

ActivationPolicy SimApplication::activationPolicy() const {
    return world_.apps().self()->activationPolicy;
}

bool SimApplication::setActivationPolicy(ActivationPolicy policy) {
    const std::string name(rawValue(policy));
    // A refusal leaves the World's policy as it was, but the call is still recorded, with the
    // result "false".
    const bool refused = world_.faults().take("Application.setActivationPolicy", name).has_value();
    if (!refused) {
        world_.apps().setOwnActivationPolicy(policy);
    }
    world_.calls().record("Application", "setActivationPolicy", {name}, refused ? "false" : "true");
    return !refused;
}

void SimApplication::activate(bool ignoringOtherApps) {
    world_.calls().record("Application", "activate", {ignoringOtherApps ? "ignoringOtherApps" : ""}, "");
    // The flag only reaches the log: activation happens whether it is true or false.
    becomeActive();
}

void SimApplication::yieldActivation(const RunningApplicationRef& application) {
    // A null application is logged as process 0, and the active state does not change.
    world_.calls().record("Application", "yieldActivation",
                          {std::to_string(application ? application->processIdentifier : 0)}, "");
}

void SimApplication::arrangeInFront() {
    world_.calls().record("Application", "arrangeInFront", {}, "");
}

void SimApplication::terminate() {
    world_.calls().record("Application", "terminate", {}, "");
    termination_.request(delegate_);
}

void SimApplication::replyToShouldTerminate(bool terminate) {
    world_.calls().record("Application", "replyToShouldTerminate", {terminate ? "true" : "false"}, "");
    termination_.reply(terminate, delegate_);
}

void SimApplication::finishLaunching() {
    if (delegate_) {
        delegate_->willFinishLaunching();
        delegate_->didFinishLaunching();
    }
}

void SimApplication::open(const std::vector<Url>& urls) {
    if (delegate_) {
        delegate_->openURLs(urls);
    }
}

void SimApplication::becomeActive() {
    if (isActive_) {
        return;
    }
    // Set before the callbacks, so a delegate that asks isActive sees true and a nested
    // becomeActive returns at once. The delegate hears of it before the signal's listeners.
    isActive_ = true;
    if (delegate_) {
        delegate_->didBecomeActive();
    }
    didBecomeActive().emit();
}

void SimApplication::resignActive() {
    if (isActive_) {
        isActive_ = false;
        didResignActive().emit();
    }
}

std::uint64_t SimApplication::currentSystemPresentationOptions() const {
    return world_.apps().presentationOptions();
}

Signal<>& SimApplication::systemPresentationOptionsChanged() {
    return world_.apps().presentationOptionsChanged();
}

} // namespace zelmar::platform::sim
