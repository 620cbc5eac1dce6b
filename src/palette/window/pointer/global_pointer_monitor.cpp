/*
 * Shares one stream of system-wide pointer events among many subscriptions. The union of their
 * masks decides what is monitored, through `updateMonitoring`, which prefers the background taps
 * and falls back to AppKit monitors. Both sources build a sample and end in `dispatch`, which
 * applies each subscription's mask, timestamp limit and regions before calling its handler.
 * `registrationGeneration_` grows whenever all monitors are removed, so callbacks made for earlier
 * ones are ignored. While a menu is tracked nothing is monitored, and a timer ends that state if
 * the menu's end is never reported.
 */
#include "palette/window/pointer/global_pointer_monitor.h"

#include "palette/window/pointer/pointer_event_masks.h"

#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <set>

namespace zelmar {

namespace {

constexpr Signposter signposter(Loggers::windows);
constexpr std::array kFallbackGroups{GlobalPointerMonitor::FallbackEventGroup::buttons,
                                     GlobalPointerMonitor::FallbackEventGroup::motion,
                                     GlobalPointerMonitor::FallbackEventGroup::additional};

std::string identityText(const void* object) {
    return fmt::format("{}", object);
}

} // namespace

// The monitor must be owned by a shared_ptr: its callbacks, timer and holds reach it through
// `weak_from_this`, which yields nothing for an object owned any other way.
std::shared_ptr<GlobalPointerMonitor> GlobalPointerMonitor::create(Environment environment, Executor& mainExecutor,
                                                                   Clock& clock) {
    return std::shared_ptr<GlobalPointerMonitor>(new GlobalPointerMonitor(std::move(environment), mainExecutor, clock));
}

GlobalPointerMonitor::GlobalPointerMonitor(Environment environment, Executor& mainExecutor, Clock& clock)
    : environment_(std::move(environment)), mainExecutor_(mainExecutor), clock_(clock) {
    // Without taps the AppKit monitors are used from the start.
    prefersBackgroundMonitoring_ = environment_.taps != nullptr;
}

GlobalPointerMonitor::~GlobalPointerMonitor() {
    resetMenuTrackingState();
    removeAllMonitors();
}

Uuid GlobalPointerMonitor::subscribe(std::uint64_t events, std::optional<Uuid> paletteID,
                                     std::optional<std::vector<Rect>> interestRegions, Handler handler) {
    const Uuid identifier = Uuid::random();
    // The fresh subscription has no inside state and a limit of minus infinity, so no background
    // event is too old for it and its first motion is delivered even outside its regions.
    subscriptions_[identifier] = Subscription{events,
                                              paletteID,
                                              std::move(handler),
                                              std::move(interestRegions),
                                              std::nullopt,
                                              -std::numeric_limits<double>::infinity()};
    // Kept beside the map because the random identifiers say nothing about order; `dispatch` calls
    // handlers in the order of subscription.
    subscriptionIdentifiers_.push_back(identifier);
    updateMonitoring();
    return identifier;
}

// An unknown identifier removes nothing. A handler may call this for itself or for others, as
// `dispatch` looks up each subscription afresh.
void GlobalPointerMonitor::unsubscribe(const Uuid& identifier) {
    subscriptions_.erase(identifier);
    std::erase(subscriptionIdentifiers_, identifier);
    updateMonitoring();
}

void GlobalPointerMonitor::setEvents(std::uint64_t events, const Uuid& identifier) {
    const auto found = subscriptions_.find(identifier);
    if (found == subscriptions_.end() || found->second.events == events) {
        return;
    }
    found->second.events = events;
    updateMonitoring();
}

void GlobalPointerMonitor::setInterestRegions(std::optional<std::vector<Rect>> regions, const Uuid& identifier) {
    const auto found = subscriptions_.find(identifier);
    if (found == subscriptions_.end() || found->second.interestRegions == regions) {
        return;
    }
    found->second.interestRegions = std::move(regions);
    // Forgetting the inside state lets the next motion through once, wherever it is, so the
    // subscriber can judge the pointer against its new regions.
    found->second.wasInside.reset();
    // The event mask is unchanged, so the buffer's regions are replaced directly, without
    // `updateMonitoring`.
    if (backgroundMonitor_) {
        backgroundMonitor_->mailbox()->setInterestRegions(backgroundInterestRegions());
    }
}

// Makes the next pointer event count as the first one, both for this subscription and in the
// background buffer. With a timestamp it also shuts out older background events still on their
// way: after a reset at 10.5, events stamped 10.2 and 10.5 are rejected and 10.6 passes.
void GlobalPointerMonitor::resetPointerState(const Uuid& identifier, std::optional<double> eventTimestamp) {
    const auto found = subscriptions_.find(identifier);
    if (found == subscriptions_.end()) {
        return;
    }
    found->second.wasInside.reset();
    if (eventTimestamp) {
        // The maximum keeps the limit from moving back when resets arrive with older timestamps.
        found->second.minimumBackgroundTimestamp = std::max(found->second.minimumBackgroundTimestamp, *eventTimestamp);
    }
    if (backgroundMonitor_) {
        backgroundMonitor_->mailbox()->requestReconciliation();
    }
}

// Postpones monitoring changes until the returned handle and its copies are gone. The handle holds
// a null pointer, so it tests as false, yet a shared_ptr runs its deleter for null too. With two
// holds, releasing one leaves the count at 1 and does nothing; releasing the second runs a single
// update, if one was asked for meanwhile.
std::shared_ptr<void> GlobalPointerMonitor::holdUpdates() {
    ++updateHolds_;
    return {nullptr, [weak = weak_from_this()](void*) {
                const std::shared_ptr<GlobalPointerMonitor> self = weak.lock();
                // The order of the tests matters: every release lowers the count, while the held
                // flag is cleared by the last one alone.
                if (!self || --self->updateHolds_ > 0 || !std::exchange(self->updateIsHeld_, false)) {
                    return;
                }
                self->updateMonitoring();
            }};
}

// Brings the monitors in line with the subscriptions and can be called at any time. Removal takes
// effect at once, even inside a handler; a change from one non-empty mask to another waits until
// delivery is over.
void GlobalPointerMonitor::updateMonitoring() {
    if (updateHolds_ > 0) {
        updateIsHeld_ = true;
        return;
    }
    ++updateCount_;
    // Done before the mask is compared, because adding or removing a subscription can change the
    // regions and leave the mask as it was.
    if (backgroundMonitor_) {
        backgroundMonitor_->mailbox()->setInterestRegions(backgroundInterestRegions());
    }
    if (!menuTrackingSessions_.empty()) {
        monitorUpdateIsPending_ = false;
        removeAllMonitors();
        return;
    }
    std::uint64_t events = 0;
    for (const auto& [identifier, subscription] : subscriptions_) {
        events |= subscription.events;
    }
    if (events == 0) {
        monitorUpdateIsPending_ = false;
        removeAllMonitors();
        return;
    }
    // `monitoredEvents_` is what was really installed. After a partly failed fallback installation
    // it differs from the wanted mask, so the next update tries again.
    if (events == monitoredEvents_) {
        monitorUpdateIsPending_ = false;
        return;
    }
    // `endDelivery` repeats the update when the outermost delivery returns.
    if (deliveryDepth_ > 0) {
        monitorUpdateIsPending_ = true;
        return;
    }
    monitorUpdateIsPending_ = false;
    // A running background monitor takes the new mask in place: the generation stays the same and
    // batches on their way remain valid.
    if (backgroundMonitor_) {
        backgroundMonitor_->update(events);
        monitoredEvents_ = events;
    } else if (prefersBackgroundMonitoring_ && !backgroundMonitoringFailed_) {
        startBackgroundTransport(events);
        monitoredEvents_ = events;
    } else {
        installFallbackMonitors(events);
    }
}

// Joins the regions of all subscriptions, turned from a bottom-left to a top-left origin as the
// taps report it. With a primary screen 900 high, a rect from y 100 to 150 starts at 900 - 150 =
// 750.
std::optional<std::vector<Rect>> GlobalPointerMonitor::backgroundInterestRegions() const {
    std::vector<Rect> regions;
    for (const Uuid& identifier : subscriptionIdentifiers_) {
        const auto found = subscriptions_.find(identifier);
        if (found == subscriptions_.end()) {
            continue;
        }
        // A subscription without regions wants events from everywhere, so one of them lifts the
        // filter for the whole buffer.
        if (!found->second.interestRegions) {
            return std::nullopt;
        }
        for (const Rect& rect : *found->second.interestRegions) {
            regions.emplace_back(rect.minX(), primaryScreenHeight_ - rect.maxY(), rect.width(), rect.height());
        }
    }
    return regions;
}

void GlobalPointerMonitor::startBackgroundTransport(std::uint64_t events) {
    const std::optional<Rect> firstScreen =
        environment_.firstScreenFrame ? environment_.firstScreenFrame() : std::nullopt;
    // Needed before `backgroundInterestRegions` is called below, and later by `makeEvent`; the
    // height is read here and nowhere else.
    primaryScreenHeight_ = firstScreen ? firstScreen->maxY() : 0;
    // The mailbox callbacks carry the generation of their start. A batch or failure posted before
    // `removeAllMonitors` and run after it no longer matches and is ignored.
    const std::uint64_t generation = registrationGeneration_;
    const std::weak_ptr<GlobalPointerMonitor> weakSelf = weak_from_this();
    auto mailbox = std::make_shared<DeliveryMailbox>(
        mainExecutor_,
        [weakSelf, generation](std::vector<BackgroundPointerEvent> batch) {
            const auto self = weakSelf.lock();
            if (self && self->registrationGeneration_ == generation) {
                self->deliverBackgroundEvents(batch);
            }
        },
        [weakSelf, generation] {
            const auto self = weakSelf.lock();
            if (self && self->registrationGeneration_ == generation) {
                self->backgroundMonitoringDidFail();
            }
        },
        BackgroundPointerEventBuffer(environment_.ownPID, true, backgroundInterestRegions()));
    backgroundMonitor_ = std::make_unique<BackgroundPointerMonitor>(*environment_.taps, events, std::move(mailbox));
    backgroundMonitor_->start();
}

void GlobalPointerMonitor::backgroundMonitoringDidFail() {
    // Set before the update below, which would otherwise start the background transport again.
    backgroundMonitoringFailed_ = true;
    Loggers::windows.error("Falling back to AppKit global pointer monitoring for palette IDs [%{public}s]",
                           paletteIDList());
    // Besides ending the failed monitor this sets `monitoredEvents_` to zero; with the old value
    // `updateMonitoring` would see nothing to do.
    removeAllMonitors();
    updateMonitoring();
}

// Goes through all three groups, wanted or not, so that a group nobody needs any more loses its
// monitor. A group whose mask is unchanged keeps the one it has.
void GlobalPointerMonitor::installFallbackMonitors(std::uint64_t events) {
    std::uint64_t installed = 0;
    for (const FallbackEventGroup group : kFallbackGroups) {
        std::uint64_t wanted = 0;
        switch (group) {
        case FallbackEventGroup::buttons:
            // Once made, the buttons monitor stays whole until all monitors go: remaking it could
            // miss the release of a press it saw.
            wanted = ((events & buttonEventMask) != 0 || fallbackRegistrations_.contains(group)) ? buttonEventMask : 0;
            break;
        case FallbackEventGroup::motion:
            wanted = events & motionEventMask;
            break;
        case FallbackEventGroup::additional:
            // Bits outside both groups can be served here, whereas the background monitor fails on
            // them; asking for one therefore leads to this path.
            wanted = events & ~(buttonEventMask | motionEventMask);
            break;
        }
        const auto existing = fallbackRegistrations_.find(group);
        if (existing == fallbackRegistrations_.end() || existing->second.events != wanted) {
            if (existing != fallbackRegistrations_.end()) {
                // The entry is erased before the monitor is removed, so an event it still sends
                // finds no registration.
                Environment::MonitorToken token = std::move(existing->second.token);
                fallbackRegistrations_.erase(existing);
                if (environment_.removeMonitor) {
                    environment_.removeMonitor(std::move(token));
                }
            }
            if (wanted != 0) {
                // The generation does not change when a single group is replaced. The new
                // identifier is what tells this monitor's events from those of its predecessor.
                const Uuid identifier = Uuid::random();
                const std::weak_ptr<GlobalPointerMonitor> weakSelf = weak_from_this();
                const std::uint64_t generation = registrationGeneration_;
                Environment::MonitorToken token =
                    environment_.addMonitor
                        ? environment_.addMonitor(
                              wanted,
                              [weakSelf, generation, group, identifier](const platform::InputEvent& event) {
                                  if (const auto self = weakSelf.lock()) {
                                      self->handleFallbackEvent(generation, group, identifier, event);
                                  }
                              })
                        : nullptr;
                // A group that could not be monitored gets no entry and is left out of
                // `installed`. If buttons succeed and motion fails, `monitoredEvents_` holds the
                // button bits alone.
                if (token) {
                    fallbackRegistrations_[group] = FallbackRegistration{identifier, std::move(token), wanted};
                } else {
                    Loggers::windows.error("Unable to monitor global pointer events with mask %{public}llu for "
                                           "%{public}ld consumers, palette IDs [%{public}s]",
                                           wanted, static_cast<long>(subscriptions_.size()), paletteIDList());
                }
            }
        }
        if (fallbackRegistrations_.contains(group)) {
            installed |= wanted & events;
        }
    }
    monitoredEvents_ = installed;
}

// Accepts an event when both its generation and its group's current identifier match, so a removed
// or replaced monitor cannot reach the subscribers.
void GlobalPointerMonitor::handleFallbackEvent(std::uint64_t generation, FallbackEventGroup group,
                                               const Uuid& identifier, const platform::InputEvent& event) {
    if (generation != registrationGeneration_) {
        return;
    }
    const auto registration = fallbackRegistrations_.find(group);
    if (registration == fallbackRegistrations_.end() || registration->second.identifier != identifier) {
        return;
    }
    const auto type = static_cast<std::uint32_t>(event.type);
    // The buttons monitor may cover more types than are asked for; those are dropped here.
    if ((eventTypeBit(type) & monitoredEvents_) == 0) {
        return;
    }
    GlobalPointerSample sample(event, environment_.pointerLocation ? environment_.pointerLocation() : event.location,
                               environment_.pressedMouseButtons ? environment_.pressedMouseButtons() : 0,
                               environment_.windowNumber, environment_.windowNumbers);
    dispatch(sample, false);
}

// Turns a captured tap event into the form the AppKit monitors deliver, so that handlers need not
// know the source. An event that cannot be expressed gives nullopt, and its batch goes on without
// it.
std::optional<platform::InputEvent> GlobalPointerMonitor::makeEvent(const BackgroundPointerEvent& event) const {
    if (event.buttonNumber < 0 || event.buttonNumber > 4294967295LL) {
        Loggers::windows.error("Unable to reconstruct background pointer event type %{public}u, button %{public}lld",
                               event.type, static_cast<long long>(event.buttonNumber));
        return std::nullopt;
    }
    const auto type = static_cast<platform::EventType>(event.type);
    // Types from 64 up have no bit in a 64-bit mask, so they are turned away before `dispatch`
    // computes one.
    if (event.type >= 64 || !platform::isPointerEvent(type) || platform::eventTypeName(type) == "unknown") {
        Loggers::windows.error("Unable to bridge background pointer event type %{public}u", event.type);
        return std::nullopt;
    }
    platform::InputEvent made;
    made.type = type;
    // Nanoseconds become seconds: 2,500,000,000 gives 2.5. Limits passed to `resetPointerState`
    // are compared with this value and must be in seconds too.
    made.timestamp = static_cast<double>(event.timestamp) / 1e9;
    // The same flip as for the regions: on a screen 900 high, y 200 from the top becomes 700 from
    // the bottom.
    made.location = Point{event.location.x, primaryScreenHeight_ - event.location.y};
    // The event has no window, so both locations are in screen coordinates.
    made.locationInWindow = made.location;
    made.modifierFlags = platform::ModifierFlags{event.flags};
    made.buttonNumber = static_cast<int>(event.buttonNumber);
    made.clickCount = static_cast<int>(event.clickCount);
    return made;
}

void GlobalPointerMonitor::deliverBackgroundEvents(const std::vector<BackgroundPointerEvent>& events) {
    // Held for the whole batch, so a mask change made by a handler waits for the last event and
    // does not fall between two of them.
    ++deliveryDepth_;
    const std::uint64_t generation = registrationGeneration_;
    // Buttons and pointer location are read once, so all samples of the batch share the state at
    // delivery time; each event's own location stays in the event.
    const std::uint32_t pressed = environment_.pressedMouseButtons ? environment_.pressedMouseButtons() : 0;
    const Point point = environment_.pointerLocation ? environment_.pointerLocation() : Point{};
    for (const BackgroundPointerEvent& background : events) {
        // A handler may have caused the monitors to be removed or a menu to open; the rest of the
        // batch is then dropped.
        if (generation != registrationGeneration_ || !menuTrackingSessions_.empty()) {
            break;
        }
        std::optional<platform::InputEvent> event = makeEvent(background);
        if (!event) {
            continue;
        }
        GlobalPointerSample sample(std::move(*event), point, pressed, environment_.windowNumber,
                                   environment_.windowNumbers);
        dispatch(sample, true);
    }
    endDelivery();
}

// Offers one sample to the subscriptions in order. Handlers may subscribe, unsubscribe or change
// the monitors while it runs, so the loop checks the generation and the menu state before each
// one.
void GlobalPointerMonitor::dispatch(GlobalPointerSample& sample, bool fromBackground) {
    if ((fallbackRegistrations_.empty() && !backgroundMonitor_) || !menuTrackingSessions_.empty()) {
        return;
    }
    ++deliveryDepth_;
    const std::uint64_t generation = registrationGeneration_;
    const auto type = static_cast<std::uint32_t>(sample.event().type);
    const std::uint64_t bit = eventTypeBit(type);
    const bool isMotion = isPointerMotionType(type);
    std::optional<SignpostIntervalState> interval;
    if (signposter.isEnabled()) {
        interval = signposter.beginInterval("Global pointer dispatch");
    }
    ++statistics_.events;
    // The loop walks a copy. A subscription added by a handler does not get the current event, and
    // one removed by a handler is no longer found in the map.
    const std::vector<Uuid> identifiers = subscriptionIdentifiers_;
    for (const Uuid& identifier : identifiers) {
        if (!menuTrackingSessions_.empty() || generation != registrationGeneration_) {
            break;
        }
        const auto found = subscriptions_.find(identifier);
        if (found == subscriptions_.end() || (found->second.events & bit) == 0) {
            continue;
        }
        Subscription& subscription = found->second;
        ++statistics_.subscriptionsConsidered;
        // Applies to background events alone, which can wait in a batch while the subscriber's
        // state moves on. An event at exactly the limit is rejected.
        if (fromBackground && sample.event().timestamp <= subscription.minimumBackgroundTimestamp) {
            ++statistics_.subscriptionsRejected;
            continue;
        }
        bool inside = true;
        bool deliver = true;
        if (subscription.interestRegions) {
            inside = std::any_of(subscription.interestRegions->begin(), subscription.interestRegions->end(),
                                 [&](const Rect& region) { return region.contains(sample.point()); });
            // Motion outside is delivered once after motion inside, so the subscriber learns that
            // the pointer left. With inside, outside, outside, the first two are delivered and the
            // third is rejected. Events other than motion pass wherever they are, and an unset
            // state counts as inside.
            deliver = inside || !isMotion || subscription.wasInside.value_or(true);
        }
        // Stored before the handler runs, so a reset made by the handler is not overwritten.
        subscription.wasInside = inside;
        if (!deliver) {
            ++statistics_.subscriptionsRejected;
            continue;
        }
        ++statistics_.callbacks;
        // The handler may unsubscribe itself: call a copy.
        const Handler handler = subscription.handler;
        if (handler) {
            // `subscription` may be dangling once the handler returns, so nothing may use it after
            // this call.
            handler(sample);
        }
    }
    statistics_.frontWindowQueries += sample.frontWindowQueryCount();
    statistics_.windowOrderQueries += sample.windowOrderQueryCount();
    if (interval) {
        signposter.endInterval("Global pointer dispatch", *interval);
    }
    endDelivery();
}

// Ends one level of delivery. A background batch holds one level and each `dispatch` inside it
// another, so a pending update runs when the batch itself ends, going from 1 to 0.
void GlobalPointerMonitor::endDelivery() {
    --deliveryDepth_;
    if (deliveryDepth_ == 0 && monitorUpdateIsPending_) {
        updateMonitoring();
    }
}

// Ends both kinds of monitoring and leaves `monitoredEvents_` at zero, so the next
// `updateMonitoring` with a non-empty mask starts afresh.
void GlobalPointerMonitor::removeAllMonitors() {
    ++registrationGeneration_;
    if (backgroundMonitor_) {
        backgroundMonitor_->stop();
        // Read after `stop`, when the mailbox counts no further events, and before the monitor
        // that leads to it is released.
        retiredBackgroundStatistics_.accumulate(backgroundMonitor_->mailbox()->statistics());
        backgroundMonitor_.reset();
    }
    // The map is emptied before any monitor is removed, so an event arriving during the removal
    // finds no registration.
    auto registrations = std::move(fallbackRegistrations_);
    fallbackRegistrations_.clear();
    for (auto& [group, registration] : registrations) {
        if (environment_.removeMonitor) {
            environment_.removeMonitor(std::move(registration.token));
        }
    }
    monitoredEvents_ = 0;
}

// The set sorts the identifiers and names a palette once, however many subscriptions it has.
std::string GlobalPointerMonitor::paletteIDList() const {
    std::set<std::string> identifiers;
    for (const auto& [identifier, subscription] : subscriptions_) {
        if (subscription.paletteID) {
            identifiers.insert(subscription.paletteID->uuidString());
        }
    }
    return fmt::format("{}", fmt::join(identifiers, ", "));
}

// A plain update would see an unchanged mask and keep the old screen height. Removing everything
// first makes the background transport start again and read the new one.
void GlobalPointerMonitor::screenParametersChanged() {
    removeAllMonitors();
    updateMonitoring();
}

void GlobalPointerMonitor::menuDidBeginTracking(const std::shared_ptr<platform::Menu>& menu) {
    if (!menu) {
        Loggers::windows.error("Ignoring %{public}s with unexpected menu object type %{public}s",
                               std::string("NSMenuDidBeginTrackingNotification"), std::string("nil"));
        return;
    }
    // Sessions are keyed by the menu's address, so a repeated begin for one menu neither adds a
    // session nor restarts the timer.
    if (menuTrackingSessions_.contains(menu.get())) {
        reportWarning("Ignoring duplicate menu tracking begin for " + identityText(menu.get()));
        return;
    }
    // The timer runs from the first menu; further menus opened meanwhile do not extend it.
    if (menuTrackingSessions_.empty()) {
        startMenuTrackingRecovery();
    }
    // Entered before the warning below, so the depth it reports includes this menu.
    menuTrackingSessions_[menu.get()] = menu;
    if (menuTrackingSessions_.size() > 1) {
        reportWarning("Additional menu tracking began before the previous session ended");
    }
    // With a session open, this takes all monitors down.
    updateMonitoring();
}

void GlobalPointerMonitor::menuDidEndTracking(const std::shared_ptr<platform::Menu>& menu) {
    if (!menu) {
        Loggers::windows.error("Ignoring %{public}s with unexpected menu object type %{public}s",
                               std::string("NSMenuDidEndTrackingNotification"), std::string("nil"));
        return;
    }
    if (menuTrackingSessions_.erase(menu.get()) == 0) {
        Loggers::windows.debug("Ignoring unmatched menu tracking end for %{public}s", identityText(menu.get()));
        return;
    }
    // While another menu is still tracked, the timer goes on and the monitors stay away.
    if (menuTrackingSessions_.empty()) {
        resetMenuTrackingState();
    }
    updateMonitoring();
}

void GlobalPointerMonitor::startMenuTrackingRecovery() {
    // The start is taken from the continuous clock, which `reportWarning` uses for the elapsed
    // time, while the timer is scheduled on the ordinary one.
    menuTrackingStartedAt_ = clock_.continuousNow();
    menuTrackingRecoveryTimer_ =
        clock_.schedule(clock_.now() + menuTrackingRecoveryDelay, mainExecutor_, [weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock()) {
                self->menuTrackingRecoveryTimerFired();
            }
        });
}

void GlobalPointerMonitor::resetMenuTrackingState() {
    menuTrackingRecoveryTimer_.reset();
    menuTrackingStartedAt_.reset();
    menuTrackingSessions_.clear();
}

void GlobalPointerMonitor::menuTrackingRecoveryTimerFired() {
    if (menuTrackingSessions_.empty()) {
        return;
    }
    // Reported before the reset, because the text includes the session count and the time since
    // tracking began.
    reportWarning("Resetting overdue menu tracking state and restoring global pointer monitoring");
    // Clearing the sessions is what allows `updateMonitoring` to install monitors again; an end
    // notification arriving later is ignored as unmatched.
    resetMenuTrackingState();
    removeAllMonitors();
    updateMonitoring();
}

void GlobalPointerMonitor::reportWarning(const std::string& message) {
    const double elapsed = menuTrackingStartedAt_
                               ? std::chrono::duration<double>(clock_.continuousNow() - *menuTrackingStartedAt_).count()
                               : 0.0;
    const std::string text = fmt::format("{}, depth {}, elapsed {} seconds, palette IDs [{}]", message,
                                         menuTrackingSessions_.size(), doubleDescription(elapsed), paletteIDList());
    if (environment_.reportTrackingWarning) {
        environment_.reportTrackingWarning(text);
    } else {
        Loggers::windows.error("%{public}s", text);
    }
}

// Gives the mask the group's monitor was made with, which for buttons may be wider than what is
// asked for; nullopt means the group has no monitor.
std::optional<std::uint64_t> GlobalPointerMonitor::fallbackRegistrationEvents(FallbackEventGroup group) const {
    const auto found = fallbackRegistrations_.find(group);
    return found == fallbackRegistrations_.end() ? std::nullopt : std::optional(found->second.events);
}

// Nullopt stands both for an unknown identifier and for a subscription whose inside state is not
// decided yet.
std::optional<bool> GlobalPointerMonitor::wasInside(const Uuid& identifier) const {
    const auto found = subscriptions_.find(identifier);
    return found == subscriptions_.end() ? std::nullopt : found->second.wasInside;
}

// Null while the AppKit monitors are in use, during menu tracking and when nobody wants events.
std::shared_ptr<DeliveryMailbox> GlobalPointerMonitor::backgroundMailbox() const {
    return backgroundMonitor_ ? backgroundMonitor_->mailbox() : nullptr;
}

} // namespace zelmar
