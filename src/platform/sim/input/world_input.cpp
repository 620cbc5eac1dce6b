/*
 * Turns pointer and keyboard controls into stamped events and sends them through the taps to a
 * target process. A control updates the held state, builds its event with makeEvent, gets the
 * target from stampPointer or keyTarget and hands both to route. press and release share the
 * grabbed window, the Control-click flag and the last press, so that drags and mouse-ups follow
 * the window that was pressed. postToPid skips this routing and uses the taps for a single
 * process.
 */
#include "platform/sim/input/world_input.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_processes.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <cmath>

namespace zelmar::platform::sim {

namespace {

// In seconds and points. Both limits are inclusive, so a press exactly 0.5 s later and 4 points
// away still counts as repeated.
constexpr double kDoubleClickInterval = 0.5;
constexpr double kDoubleClickDistance = 4;

EventType downType(int button) {
    return button == MouseButton::left    ? EventType::leftMouseDown
           : button == MouseButton::right ? EventType::rightMouseDown
                                          : EventType::otherMouseDown;
}

EventType upType(int button) {
    return button == MouseButton::left    ? EventType::leftMouseUp
           : button == MouseButton::right ? EventType::rightMouseUp
                                          : EventType::otherMouseUp;
}

EventType draggedType(int button) {
    return button == MouseButton::left    ? EventType::leftMouseDragged
           : button == MouseButton::right ? EventType::rightMouseDragged
                                          : EventType::otherMouseDragged;
}

// Gives each button its own bit in buttons_, so several can be held at once: button 1 is 1 << 1 =
// 2, and buttons 0 and 1 together are 3.
std::uint32_t bit(int button) {
    return 1U << static_cast<unsigned>(button);
}

} // namespace

WorldInput::WorldInput(World& world, std::size_t logKept) : world_(world), taps_(world), logKept_(logKept) {}

void WorldInput::move(Point location) {
    location_ = location;
    // The lowest held button names the drag: with 0 and 1 both down, the event is a drag of button
    // 0.
    int held = -1;
    for (int button = 0; button < 3; ++button) {
        if ((buttons_ & bit(button)) != 0) {
            held = button;
            break;
        }
    }
    InputEvent event = makeEvent(held < 0 ? EventType::mouseMoved : draggedType(held));
    event.buttonNumber = held < 0 ? 0 : held;
    // Stamped in a statement of its own: as two arguments of one call, stamping the event and
    // moving it would have no fixed order.
    const Pid target = stampPointer(event);
    route(std::move(event), target);
}

void WorldInput::press(int button) {
    press(button, Pressed::shownWindow);
}

bool WorldInput::pressInOwnWindow(int button) {
    return press(button, Pressed::ownWindow);
}

bool WorldInput::pressInUnlistedOwnWindow(int button) {
    return press(button, Pressed::unlistedOwnWindow);
}

bool WorldInput::press(int button, Pressed where) {
    // A Control-click is the secondary click.
    controlClick_ = button == MouseButton::left && flags_.contains(ModifierFlags::control);
    const int effective = controlClick_ ? MouseButton::right : button;
    // Must read buttons_ before the new bit is added: the flag carries over from an earlier press
    // only while another button is still down.
    heldInUnlistedWindow_ = where == Pressed::unlistedOwnWindow || (heldInUnlistedWindow_ && buttons_ != 0);
    buttons_ |= bit(effective);
    ++mouseNumber_;
    InputEvent event = makeEvent(downType(effective));
    event.buttonNumber = effective;
    const double distance = std::hypot(location_.x - lastPress_.location.x, location_.y - lastPress_.location.y);
    // The very first press never counts as repeated, since lastPress_.button starts at -1. Each
    // press is compared with the one just before it, so presses at 10.0, 10.4 and 10.8 s on one
    // spot count 1, 2 and 3.
    const bool repeated = lastPress_.button == effective &&
                          event.timestamp - lastPress_.timestamp <= kDoubleClickInterval &&
                          distance <= kDoubleClickDistance;
    event.clickCount = repeated ? lastPress_.clickCount + 1 : 1;
    lastPress_ = {effective, event.timestamp, location_, event.clickCount};
    // Cleared so that stampPointer looks under the pointer and not at a window grabbed by an
    // earlier button. The window it finds becomes the new grab; if there is none, the grab stays 0
    // and drags keep looking under the pointer.
    grabbed_ = 0;
    const Pid target = stampPointer(event);
    grabbed_ = event.windowNumber;

    // The press activates the window's application, unless the window is a non-activating panel.
    WorldWindows& windows = world_.windows();
    // Done before routing, so the taps and the sink already see the new key window and active
    // application.
    if (const auto window = windows.window(event.windowNumber)) {
        if (window->owner == windows.ownPid()) {
            keyWindow_ = window->number;
            if (!window->nonActivating) {
                windows.setOwnApplicationActive(true);
            }
        } else if (where == Pressed::shownWindow) {
            // Reached only by an ordinary press. The own-window kinds leave the key window and the
            // active application as they were when the World finds another process's window here.
            keyWindow_ = 0;
            windows.setOwnApplicationActive(false);
            world_.apps().bringToFront(window->owner);
        }
    }
    return route(std::move(event), target);
}

void WorldInput::release(int button) {
    // Uses the remembered flag and not the current modifiers, because Control may be let go before
    // the button is.
    const int effective = controlClick_ && button == MouseButton::left ? MouseButton::right : button;
    // A release of a button that is not held sends nothing.
    if ((buttons_ & bit(effective)) == 0) {
        return;
    }
    InputEvent event = makeEvent(upType(effective));
    event.buttonNumber = effective;
    event.clickCount = lastPress_.clickCount;
    // Stamped while the grab is still set, so the mouse-up names the pressed window even if the
    // pointer has left it.
    const Pid target = stampPointer(event);
    buttons_ &= ~bit(effective);
    if (buttons_ == 0) {
        grabbed_ = 0;
        controlClick_ = false;
    }
    route(std::move(event), target);
    // Cleared only after routing, because route reads it: any earlier, and the last mouse-up would
    // reach the application beneath.
    heldInUnlistedWindow_ = heldInUnlistedWindow_ && buttons_ != 0;
}

void WorldInput::click(Point location, int button) {
    if (location != location_) {
        move(location);
    }
    press(button);
    release(button);
}

void WorldInput::drag(const std::vector<Point>& path, int button) {
    if (path.empty()) {
        return;
    }
    if (path.front() != location_) {
        move(path.front());
    }
    press(button);
    // Starts at 1 because the pointer is already at the first point; a path of one point is a
    // press and release in place.
    for (std::size_t index = 1; index < path.size(); ++index) {
        move(path[index]);
    }
    release(button);
}

void WorldInput::key(std::uint16_t keyCode, std::string characters) {
    // One number serves both the key-down and the key-up, and later flagsChanged events repeat it.
    ++keyNumber_;
    for (const EventType type : {EventType::keyDown, EventType::keyUp}) {
        InputEvent event = makeEvent(type);
        event.eventNumber = keyNumber_;
        event.keyCode = keyCode;
        event.characters = characters;
        event.charactersIgnoringModifiers = characters;
        event.location = location_;
        event.locationInWindow = location_;
        event.windowNumber = keyWindow();
        // The target is looked up for each of the two events, so a key-up follows the focus if the
        // key-down moved it.
        route(event, keyTarget());
        if (type == EventType::keyDown) {
            world_.processes().keyPressed(keyCode, flags_.rawValue);
        }
    }
}

void WorldInput::setModifiers(ModifierFlags flags) {
    if (flags == flags_) {
        return;
    }
    flags_ = flags;
    InputEvent event = makeEvent(EventType::flagsChanged);
    event.eventNumber = keyNumber_;
    event.location = location_;
    event.locationInWindow = location_;
    event.windowNumber = keyWindow();
    route(event, keyTarget());
}

void WorldInput::scroll(double deltaX, double deltaY) {
    InputEvent event = makeEvent(EventType::scrollWheel);
    event.scrollingDeltaX = deltaX;
    event.scrollingDeltaY = deltaY;
    const Pid target = stampPointer(event);
    route(std::move(event), target);
}

bool WorldInput::postToPid(InputEvent event, Pid pid) {
    WorldWindows& windows = world_.windows();
    if (!windows.isRunning(pid)) {
        return false;
    }
    // Zero stands for a time not set; an event that brings its own timestamp keeps it.
    if (event.timestamp == 0) {
        event.timestamp = eventTimestamp(world_.clock().now());
    }
    event.sourcePid = windows.ownPid();
    std::optional<InputEvent> passed = taps_.processForPid(std::move(event), pid);
    // An event swallowed by a tap still counts as posted, though it is not logged; false means
    // only that the process is not running.
    if (!passed) {
        return true;
    }
    logDelivery({*passed, pid, false});
    if (const std::shared_ptr<InputSink> ours = ours_.lock(); ours && pid == windows.ownPid()) {
        ours->deliverLocal(*passed);
    }
    return true;
}

bool WorldInput::takeMonitorFailure(MonitorKind kind) {
    int& failures = monitorFailures_[static_cast<int>(kind)];
    if (failures == 0) {
        return false;
    }
    --failures;
    return true;
}

InputEvent WorldInput::makeEvent(EventType type) const {
    InputEvent event;
    event.type = type;
    event.eventNumber = mouseNumber_;
    event.timestamp = eventTimestamp(world_.clock().now());
    event.modifierFlags = flags_;
    return event;
}

Pid WorldInput::stampPointer(InputEvent& event) {
    const WorldWindows& windows = world_.windows();
    event.location = location_;
    event.locationInWindow = location_;
    event.windowNumber = 0;
    // While a window is grabbed it is looked up by number, wherever the pointer is. If the lookup
    // finds nothing, the event keeps window 0 and has no target.
    const std::optional<SimWindow> window =
        grabbed_ != 0 ? windows.window(grabbed_) : windows.windowUnderPointer(location_);
    if (!window) {
        return 0;
    }
    event.windowNumber = window->number;
    // Window server frames have y running down, while location_ is in AppKit's space with y
    // running up, so the frame is converted before subtracting. A converted origin of (100, 200)
    // and a pointer at (130, 250) give (30, 50).
    const Rect frame = appKitRectFromWindowServer(window->frame, windows.primaryHeight());
    event.locationInWindow = Point(location_.x - frame.origin.x, location_.y - frame.origin.y);
    return window->owner;
}

bool WorldInput::route(InputEvent event, Pid target) {
    std::optional<InputEvent> passed = taps_.process(event, target);
    // Logged before delivery, so the order holds even if a receiver causes further events. A
    // swallowed event is logged as it was before the taps.
    logDelivery({passed.value_or(event), target, !passed});
    if (!passed) {
        return false;
    }
    const bool ours = target == world_.windows().ownPid();
    bool reachesViews = true;
    if (const std::shared_ptr<InputSink> sink = ours_.lock()) {
        if (ours) {
            reachesViews = sink->deliverLocal(*passed);
        } else {
            sink->deliverGlobal(*passed);
        }
    }
    // What the taps let by reaches the other application, which acts on it, unless the press was
    // in a window of ours that stands over it unlisted.
    if (!ours && target != 0 && !heldInUnlistedWindow_) {
        world_.windowActions().deliver(*passed, target);
    }
    return reachesViews;
}

void WorldInput::logDelivery(Delivery delivery) {
    if (logKept_ == 0) {
        return;
    }
    // The oldest entry makes room for the new one: with three kept, a fourth delivery leaves the
    // second to the fourth.
    if (log_.size() == logKept_) {
        log_.pop_front();
    }
    log_.push_back(std::move(delivery));
}

void WorldInput::makeKey(WindowNumber number) {
    const auto window = world_.windows().window(number);
    // A number that names no window, or another process's window, leaves the key window unchanged.
    if (window && window->owner == world_.windows().ownPid()) {
        keyWindow_ = number;
    }
}

WindowNumber WorldInput::keyWindow() const {
    // Checked at each reading, so a key window that goes off screen answers 0 and counts again
    // when it returns, unless another took its place.
    const auto window = world_.windows().window(keyWindow_);
    return window && window->onScreen ? keyWindow_ : 0;
}

Pid WorldInput::keyTarget() const {
    const WorldWindows& windows = world_.windows();
    // Our key window gets the keys even while our application is inactive, as a non-activating
    // panel needs.
    if (keyWindow() != 0 || windows.isOwnApplicationActive()) {
        return windows.ownPid();
    }
    const auto front = world_.apps().frontmost();
    return front ? front->processIdentifier : 0;
}

} // namespace zelmar::platform::sim
