/*
 * Takes events in through deliverLocal and deliverGlobal, records the pointer state, then runs
 * tracking areas and monitors; what a local monitor lets by goes through enqueue to the window's
 * handler. An event is handled at once when nothing is ahead of it and otherwise waits in queue_,
 * which drain and nextEvent both take from. While a mode is entered, drain stands still and
 * nextEvent serves the loop; leaving the last mode posts a new drain. Handlers may call back in,
 * so walks over monitors and areas resume from a number, not an iterator.
 */
#include "platform/input/input_dispatcher.h"

#include <algorithm>
#include <span>
#include <utility>

namespace zelmar::platform {

namespace {

std::uint32_t buttonBit(int buttonNumber) {
    // Shifting by a negative count or by 32 and more is undefined, so such a button gives 0, which
    // leaves buttons_ as it was; button 1 gives 2.
    return buttonNumber >= 0 && buttonNumber < 32 ? 1U << static_cast<unsigned>(buttonNumber) : 0;
}

InputEvent trackingEvent(const InputEvent& source, EventType type, WindowNumber window, TrackingAreaNumber area) {
    InputEvent event;
    event.type = type;
    event.eventNumber = source.eventNumber;
    event.timestamp = source.timestamp;
    event.windowNumber = window;
    event.location = source.location;
    event.locationInWindow = source.locationInWindow;
    event.modifierFlags = source.modifierFlags;
    event.trackingNumber = area;
    return event;
}

} // namespace

InputDispatcher::InputDispatcher(Executor& main, Clock& clock, MonitorGate monitorGate)
    : main_(main), clock_(clock), monitorGate_(std::move(monitorGate)) {}

InputDispatcher::~InputDispatcher() = default;

bool InputDispatcher::deliverLocal(const InputEvent& event) {
    // State comes first, so a handler that asks for mouseLocation or pressedMouseButtons during
    // this event gets the values the event brought.
    noteState(event);
    const std::uint64_t tracked = updateTrackingAreas(event, TrackingPass::crossings);
    // The local monitors see a move before the window's tracking areas do: a palette judges a
    // move its monitor saw once, and reuses that judgement when its tracking area hears of it.
    std::optional<InputEvent> passed = event;
    // A monitor added by a handler gets this token or a higher one, so it hears nothing of the
    // current event; `after` starts at 0 because tokens start at 1.
    const MonitorToken newest = nextToken_;
    std::size_t position = 0;
    for (MonitorToken after = 0; passed;) {
        const Monitor* monitor = nextMonitor(after, newest, position);
        if (monitor == nullptr) {
            break;
        }
        // Noted before the handler runs: a handler that adds or removes a monitor can leave
        // `monitor` dangling.
        after = monitor->token;
        // The type tested is that of the event as changed so far, so an earlier monitor's rewrite
        // decides which later ones hear it.
        if (monitor->kind == MonitorKind::local && maskMatches(monitor->mask, passed->type)) {
            const std::shared_ptr<const LocalHandler> handler = monitor->local;
            passed = (*handler)(*passed);
        }
    }
    // The pointer moved inside the areas whether or not a monitor let the event by.
    updateTrackingAreas(event, TrackingPass::motion, tracked);
    return passed && enqueue(std::move(*passed), false);
}

void InputDispatcher::deliverGlobal(const InputEvent& event) {
    noteState(event);
    // The inner call, being an argument, runs first and makes the crossings; its number lets the
    // motion pass skip areas just entered.
    updateTrackingAreas(event, TrackingPass::motion, updateTrackingAreas(event, TrackingPass::crossings));
    const MonitorToken newest = nextToken_;
    std::size_t position = 0;
    for (MonitorToken after = 0;;) {
        const Monitor* monitor = nextMonitor(after, newest, position);
        if (monitor == nullptr) {
            break;
        }
        after = monitor->token;
        if (monitor->kind == MonitorKind::global && maskMatches(monitor->mask, event.type)) {
            const std::shared_ptr<const GlobalHandler> handler = monitor->global;
            (*handler)(event);
        }
    }
}

std::optional<MonitorToken> InputDispatcher::addLocalMonitor(EventMask mask, LocalHandler handler) {
    if (monitorGate_ && !monitorGate_(MonitorKind::local)) {
        return std::nullopt;
    }
    monitors_.push_back(
        Monitor{nextToken_, MonitorKind::local, mask, std::make_shared<const LocalHandler>(std::move(handler)), {}});
    // Tokens only grow and are appended, which keeps monitors_ sorted for the binary search in
    // nextMonitor; a refused monitor uses up no token.
    return nextToken_++;
}

std::optional<MonitorToken> InputDispatcher::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    if (monitorGate_ && !monitorGate_(MonitorKind::global)) {
        return std::nullopt;
    }
    monitors_.push_back(
        Monitor{nextToken_, MonitorKind::global, mask, {}, std::make_shared<const GlobalHandler>(std::move(handler))});
    return nextToken_++;
}

const InputDispatcher::Monitor* InputDispatcher::nextMonitor(MonitorToken token, MonitorToken newest,
                                                             std::size_t& position) const {
    // The tokens are sorted: `position` is still the first monitor after `token` when its
    // neighbours say so.
    const std::size_t count = monitors_.size();
    // With tokens 1, 3, 5 and the walk past 3, `position` is 2 and holds. If the handler of 3
    // removes monitor 1, the list is 3, 5: the entry before position 2 is now 5, above 3, so the
    // search runs and gives position 1, where 5 stands.
    const bool holds = position <= count && (position == 0 || monitors_[position - 1].token <= token) &&
                       (position == count || monitors_[position].token > token);
    if (!holds) {
        position = static_cast<std::size_t>(
            std::upper_bound(monitors_.begin(), monitors_.end(), token,
                             [](MonitorToken value, const Monitor& monitor) { return value < monitor.token; }) -
            monitors_.begin());
    }
    if (position == count || monitors_[position].token >= newest) {
        return nullptr;
    }
    return &monitors_[position++];
}

void InputDispatcher::removeMonitor(MonitorToken token) {
    std::erase_if(monitors_, [token](const Monitor& monitor) { return monitor.token == token; });
}

TrackingAreaNumber InputDispatcher::addTrackingArea(WindowNumber window, Rect rect, std::uint32_t options,
                                                    EventHandler owner) {
    const TrackingAreaNumber number = nextArea_++;
    // `inside` starts false even under the pointer, so the area counts as entered at the next move
    // or button event over it.
    areas_[number] = Area{window, rect, options, std::make_shared<const EventHandler>(std::move(owner)), false};
    return number;
}

void InputDispatcher::removeTrackingArea(TrackingAreaNumber number) {
    areas_.erase(number);
}

void InputDispatcher::setCursor(Cursor cursor) {
    // back() needs an entry: the stack starts with the arrow and popCursor leaves the last one.
    cursors_.back() = cursor;
    noteCursor();
}

void InputDispatcher::pushCursor(Cursor cursor) {
    cursors_.push_back(cursor);
    ++pushedCursors_;
    noteCursor();
}

void InputDispatcher::popCursor() {
    if (cursors_.size() > 1) {
        cursors_.pop_back();
        pushedCursors_ -= pushedCursors_ > 0 ? 1 : 0;
        noteCursor();
    }
}

void InputDispatcher::noteCursor() {
    if (cursorSink_) {
        cursorSink_(cursors_.back());
    }
}

void InputDispatcher::restoreCursorIfPushed() {
    if (pushedCursors_ > 0) {
        popCursor();
    }
}

void InputDispatcher::setWindowHandler(WindowNumber window, WindowHandler handler) {
    if (handler) {
        windowHandlers_[window] = std::make_shared<const WindowHandler>(std::move(handler));
    } else {
        windowHandlers_.erase(window);
    }
}

std::optional<InputEvent> InputDispatcher::nextEvent(EventMask mask, std::optional<Instant> until, RunLoopMode mode,
                                                     bool dequeue) {
    enterMode(mode);
    waiting_.push_back(mask);
    std::optional<InputEvent> answer;
    while (true) {
        const auto found = std::find_if(queue_.begin(), queue_.end(),
                                        [mask](const InputEvent& event) { return maskMatches(mask, event.type); });
        if (found != queue_.end()) {
            // The first match in queue order wins and the events before it keep their places;
            // without `dequeue` the same event can be found again.
            answer = *found;
            if (dequeue) {
                queue_.erase(found);
            }
            break;
        }
        // The deadline is tested after the search, so a deadline already past still answers a
        // queued event: a poll without waiting.
        if (driver_ == nullptr || (until && clock_.now() >= *until)) {
            break;
        }
        // After a wake the queue is searched again, as a nested loop may have taken the event by
        // then; another result ends the wait.
        if (driver_->run(until) != NestedLoopDriver::Result::woken) {
            break;
        }
    }
    waiting_.pop_back();
    leaveMode();
    if (answer) {
        current_ = answer;
    }
    return answer;
}

void InputDispatcher::postEvent(InputEvent event, bool atStart) {
    enqueue(std::move(event), atStart);
}

void InputDispatcher::trackEvents(EventMask mask, std::optional<Duration> timeout, RunLoopMode mode,
                                  TrackHandler handler) {
    // Fixed once for the whole loop: with a timeout of 2 s and an event after 1.5 s, the next wait
    // has 0.5 s left.
    const std::optional<Instant> deadline = timeout ? std::optional(clock_.now() + *timeout) : std::nullopt;
    bool stop = false;
    while (!stop) {
        const std::optional<InputEvent> event = nextEvent(mask, deadline, mode);
        // nextEvent enters and leaves the mode on each turn, so the handler runs in the
        // surrounding mode. On timeout it gets nothing, and the loop ends whatever `stop` says.
        handler(event, stop);
        if (!event) {
            break;
        }
    }
}

void InputDispatcher::performInDefaultMode(Job job) {
    post([this, job = std::move(job)]() mutable {
        if (currentMode() == RunLoopMode::defaultMode) {
            job();
        } else {
            deferredJobs_.push_back(std::move(job));
        }
    });
}

Timer InputDispatcher::addTimer(Instant fireDate, Job job, RunLoopModes modes) {
    return clock_.schedule(fireDate, main_,
                           [this, alive = std::weak_ptr(alive_), job = std::move(job), modes]() mutable {
                               if (alive.expired()) {
                                   return;
                               }
                               // A timer that fires in the wrong mode is kept, not lost: one for
                               // the default mode that fires during a drag's tracking loop runs
                               // after that mode is left.
                               if (modes.contains(currentMode())) {
                                   job();
                               } else {
                                   deferredTimers_.push_back({modes, std::move(job)});
                               }
                           });
}

EventLoop::TrackingScope InputDispatcher::enterEventTracking() {
    enterMode(RunLoopMode::eventTracking);
    // leaveMode pops whichever mode is innermost, so scopes and nested loops must end in the
    // reverse order of their start.
    return TrackingScope([this, alive = std::weak_ptr(alive_)] {
        if (!alive.expired()) {
            leaveMode();
        }
    });
}

void InputDispatcher::noteState(const InputEvent& event) {
    current_ = event;
    flags_ = event.modifierFlags;
    if (isPointerEvent(event.type)) {
        location_ = event.location;
    }
    if (isMouseDown(event.type)) {
        buttons_ |= buttonBit(event.buttonNumber);
    } else if (isMouseUp(event.type)) {
        buttons_ &= ~buttonBit(event.buttonNumber);
    }
}

std::uint64_t InputDispatcher::updateTrackingAreas(const InputEvent& event, TrackingPass pass, std::uint64_t tracked) {
    const bool motion = isPointerMotion(event.type);
    if (!motion && !isMouseDown(event.type) && !isMouseUp(event.type)) {
        return tracked;
    }
    // The areas there when the event came, in the order of their numbers; an owner may add or
    // remove areas, and a removed one hears nothing more.
    const TrackingAreaNumber newest = nextArea_;
    if (pass == TrackingPass::crossings) {
        tracked = ++trackedEvents_;
    }
    // Every area the pointer left hears so before any area it came into; moves are heard only
    // inside, and not by an area the same event took the pointer into.
    static constexpr bool kPhases[] = {false, true};
    const std::span<const bool> phases =
        pass == TrackingPass::crossings ? std::span<const bool>(kPhases) : std::span<const bool>(kPhases).subspan(1);
    for (const bool entering : phases) {
        for (auto found = areas_.begin(); found != areas_.end() && found->first < newest;) {
            const TrackingAreaNumber number = found->first;
            Area& area = found->second;
            // An event for another window counts as outside, so it makes the pointer leave the
            // areas of the window it was in.
            const bool inside = event.windowNumber == area.window && area.rect.contains(event.locationInWindow);
            const bool crossed = inside != area.inside;
            const auto moved = [&] {
                // An area entered by event 7 has crossedOn 7 and skips that event's move; the move
                // of event 8, if still inside, can be heard.
                return !crossed && area.crossedOn != tracked && inside && motion &&
                       (area.options & TrackingAreaOptions::mouseMoved) != 0 &&
                       (event.type == EventType::mouseMoved ||
                        (area.options & TrackingAreaOptions::enabledDuringMouseDrag) != 0);
            };
            // In the crossings pass, the false phase keeps areas with `inside` now false and
            // stored true, the exits; the true phase keeps the reverse, the entries.
            if (inside != entering || !(pass == TrackingPass::crossings ? crossed : moved())) {
                ++found;
                continue;
            }
            // Copied out because the owner may remove its area, which would leave `area` dangling.
            const std::shared_ptr<const EventHandler> owner = area.owner;
            const WindowNumber window = area.window;
            const std::uint32_t options = area.options;
            if (crossed) {
                // Recorded before the owner runs, so an event delivered from inside the owner does
                // not report the same crossing twice.
                area.inside = inside;
                area.crossedOn = tracked;
                if ((options & TrackingAreaOptions::mouseEnteredAndExited) != 0) {
                    (*owner)(trackingEvent(event, inside ? EventType::mouseEntered : EventType::mouseExited, window,
                                           number));
                }
                if (inside && areas_.contains(number) && (options & TrackingAreaOptions::cursorUpdate) != 0) {
                    (*owner)(trackingEvent(event, EventType::cursorUpdate, window, number));
                }
            } else {
                (*owner)(trackingEvent(event, EventType::mouseMoved, window, number));
            }
            // `found` may be erased by now, so the walk looks up the next higher number afresh.
            found = areas_.upper_bound(number);
        }
    }
    return tracked;
}

bool InputDispatcher::enqueue(InputEvent event, bool atStart) {
    if (queue_.empty() && modes_.empty() && !draining_) {
        // Nothing waits before it: the event is handled at once, as the queue would hand it on,
        // without a trip through the queue's blocks (a heap block every few events).
        draining_ = true;
        // Of the paths here only this one can answer false. Events the handler posts meanwhile
        // queue up, as draining_ is set, and the drain below hands them on.
        const bool passedOn = dispatch(std::move(event));
        draining_ = false;
        drain();
        return passedOn;
    }
    if (atStart) {
        queue_.push_front(std::move(event));
    } else {
        queue_.push_back(std::move(event));
    }
    // Inside a tracking loop or a menu, events wait for the loop (or for its end).
    if (!modes_.empty()) {
        // The innermost loop is woken only when something queued fits its mask; waking it for
        // anything else would just repeat a failed search.
        if (!waiting_.empty() && driver_ != nullptr &&
            std::any_of(queue_.begin(), queue_.end(), [mask = waiting_.back()](const InputEvent& queued) {
                return maskMatches(mask, queued.type);
            })) {
            driver_->wake();
        }
        return true;
    }
    drain();
    return true;
}

void InputDispatcher::drain() {
    // A handler that starts a tracking loop takes the queue over until the loop ends; the outer
    // drain then goes on with what is left.
    if (draining_) {
        return;
    }
    draining_ = true;
    while (!queue_.empty() && modes_.empty()) {
        InputEvent event = std::move(queue_.front());
        queue_.pop_front();
        dispatch(std::move(event));
    }
    draining_ = false;
}

bool InputDispatcher::dispatch(InputEvent event) {
    current_ = event;
    const auto handler = windowHandlers_.find(event.windowNumber);
    if (handler == windowHandlers_.end()) {
        return true;
    }
    const std::shared_ptr<const WindowHandler> call = handler->second;
    return (*call)(event);
}

void InputDispatcher::enterMode(RunLoopMode mode) {
    modes_.push_back(mode);
}

void InputDispatcher::leaveMode() {
    modes_.pop_back();
    runDeferred();
    if (modes_.empty() && !queue_.empty()) {
        // Posted, so window handlers do not run inside whoever left the mode, such as nextEvent
        // before it has answered.
        post([this] { drain(); });
    }
}

void InputDispatcher::runDeferred() {
    const RunLoopMode mode = currentMode();
    std::vector<Job> due;
    if (mode == RunLoopMode::defaultMode) {
        due = std::exchange(deferredJobs_, {});
    }
    std::vector<DeferredTimer> waiting;
    for (DeferredTimer& timer : deferredTimers_) {
        if (timer.modes.contains(mode)) {
            due.push_back(std::move(timer.job));
        } else {
            waiting.push_back(std::move(timer));
        }
    }
    deferredTimers_ = std::move(waiting);
    // They run in a later turn, in the order they waited, and wait again if a loop starts first.
    for (Job& job : due) {
        post([this, job = std::move(job), mode]() mutable {
            // A loop may have started since the post. Then the job waits for this same mode: in
            // deferredJobs_ for the default mode, in deferredTimers_ for another.
            if (currentMode() == mode) {
                job();
            } else if (mode == RunLoopMode::defaultMode) {
                deferredJobs_.push_back(std::move(job));
            } else {
                deferredTimers_.push_back({mode, std::move(job)});
            }
        });
    }
}

void InputDispatcher::post(Job job) {
    // The weak pointer expires with the dispatcher, so the `this` a job captured is not used after
    // that.
    main_.post([alive = std::weak_ptr(alive_), job = std::move(job)]() mutable {
        if (!alive.expired()) {
            job();
        }
    });
}

} // namespace zelmar::platform
