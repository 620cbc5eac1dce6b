/*
 * Delivers notifications between simulated parties through one signal per pair of centre and name.
 * Posting looks up the signal and queues its emission on the main executor, so observers hear of
 * it from there. Darwin notifications add a stored state per name and numbered registrations,
 * which are observers of the same signals with a token on top. Changes of the World's appearance
 * and keyboard layout are turned into notifications from construction on.
 */
#include "platform/sim/system/sim_distributed_notifications.h"

#include "platform/input/keyboard_layouts.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

SimDistributedNotifications::SimDistributedNotifications(World& world) : world_(world) {
    // Both appearance signals end in the same notification name. The callbacks capture this
    // object, so their connections are gathered in a member and must not outlive it.
    const auto announce = [this] { deliver(NotificationCenterKind::workspace, kIconAppearanceConfigurationDidChange); };
    appearance_.add(world_.appearance().iconAppearanceConfigurationChanged().connect(announce));
    appearance_.add(world_.appearance().systemColorsChanged().connect(announce));
    appearance_.add(world_.keyboard().layoutChanged().connect(
        [this] { deliver(NotificationCenterKind::distributed, kSelectedKeyboardInputSourceChanged); }));
}

Connection SimDistributedNotifications::observe(NotificationCenterKind center, std::string name,
                                                std::function<void()> onNotice) {
    // The first observer of a name creates its signal. The centre is part of the key, so the same
    // name on two centres has separate observers.
    std::shared_ptr<Signal<>>& signal = signals_[Key{center, std::move(name)}];
    if (!signal) {
        signal = std::make_shared<Signal<>>();
    }
    return signal->connect(std::move(onNotice));
}

void SimDistributedNotifications::post(std::string_view name) {
    world_.calls().record("DistributedNotifications", "post", {std::string(name)}, "");
    deliver(NotificationCenterKind::distributed, name);
}

void SimDistributedNotifications::post(NotificationCenterKind center, std::string_view name) {
    // A Darwin notification carries a state, so it goes through postDarwin(), which stores it and
    // writes its own kind of log entry.
    if (center == NotificationCenterKind::darwin) {
        postDarwin(name);
        return;
    }
    world_.calls().record("DistributedNotifications", "post", {std::string(name)}, "");
    deliver(center, name);
}

void SimDistributedNotifications::postDarwin(std::string_view name, std::uint64_t state) {
    world_.calls().record("DistributedNotifications", "postDarwin", {std::string(name), std::to_string(state)}, "");
    // Stored before the delivery, so that an observer reading the state finds the new value. The
    // state is not queued with the notice: after posts with 1 and then 2, jobs that run later both
    // read 2.
    states_[std::string(name)] = state;
    deliver(NotificationCenterKind::darwin, name);
}

std::uint64_t SimDistributedNotifications::darwinState(std::string_view name) const {
    const auto found = states_.find(name);
    // A name that was never posted reads as 0, the same as one posted with state 0.
    return found == states_.end() ? 0 : found->second;
}

void SimDistributedNotifications::deliver(NotificationCenterKind center, std::string_view name) {
    const auto found = signals_.find(Key{center, std::string(name)});
    // Without a signal nobody has observed this name on this centre, so nothing is queued.
    if (found == signals_.end()) {
        return;
    }
    // The signal is shared with the job, so an observer list dropped meanwhile is still safe to emit.
    world_.mainExecutor().post(world_.guarded([signal = found->second] { signal->emit(); }));
}

DarwinRegistration SimDistributedNotifications::registerDarwin(std::string_view name,
                                                               std::function<void(std::int32_t)> handler) {
    world_.calls().record("DistributedNotifications", "registerDarwin", {std::string(name)}, "");
    // A failed registration returns before the counter moves, so it uses up no token and leaves no
    // observer.
    if (world_.faults().take("DistributedNotifications.registerDarwin", name)) {
        return {kNotifyStatusFailed, -1};
    }
    const std::int32_t token = ++lastToken_;
    // The entry keeps the name for later lookups together with the observer's connection. The
    // handler is given its token, so one function can serve several registrations.
    tokens_[token] = {std::string(name), observe(NotificationCenterKind::darwin, std::string(name),
                                                 [handler = std::move(handler), token] { handler(token); })};
    return {kNotifyStatusOK, token};
}

DarwinTokenState SimDistributedNotifications::darwinTokenState(std::int32_t token) const {
    const auto found = tokens_.find(token);
    // Checked before the fault, so an unknown token does not use up a rule; the rule is matched by
    // the name stored with the token.
    if (found == tokens_.end()) {
        return {kNotifyStatusInvalidToken, 0};
    }
    if (world_.faults().take("DistributedNotifications.darwinTokenState", found->second.name)) {
        return {kNotifyStatusFailed, 0};
    }
    // The state belongs to the name: two tokens registered for one name read the same value.
    return {kNotifyStatusOK, darwinState(found->second.name)};
}

std::uint32_t SimDistributedNotifications::cancelDarwin(std::int32_t token) {
    const auto found = tokens_.find(token);
    if (found == tokens_.end()) {
        return kNotifyStatusInvalidToken;
    }
    // The fault is taken first because its name lives in the entry erased next. The registration
    // goes even when failure is reported, so a second cancel of the token answers that it is
    // invalid.
    const bool fails = world_.faults().take("DistributedNotifications.cancelDarwin", found->second.name).has_value();
    tokens_.erase(found);
    return fails ? kNotifyStatusFailed : kNotifyStatusOK;
}

std::vector<std::string> SimDistributedNotifications::darwinRegistrations() const {
    std::vector<std::string> names;
    // One name per live token, so a name registered twice is listed twice.
    for (const auto& [token, registration] : tokens_) {
        names.push_back(registration.name);
    }
    return names;
}

} // namespace zelmar::platform::sim
