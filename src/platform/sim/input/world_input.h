#pragma once

// WorldInput: the simulated Mac's pointer and keyboard, and the window server's routing of their
// events to applications.
//
// - Controls move the pointer, press and release buttons, drag along a path, type keys, change the
//   modifier keys and scroll. Each makes one event (or a few) as the hardware would, stamped by
//   the window server: an event number (counting mouse-downs; other events carry the current
//   one), a timestamp on the uptime clock, click counts (within 0.5 s and 4 points of the last
//   press of the same button), the window under the pointer (the pressed window while a button is
//   held) and the location in it.
// - A Control-click is a secondary click: the left button pressed with Control becomes a right
//   mouse-down, and its drags and mouse-up follow, carrying the Control flag.
// - A mouse-down activates the window's application, except on a non-activating panel. A
//   mouse-down on one of our windows makes it the key window (a non-activating panel too, as such
//   panels take keys without activating); key events go to our key window while it is shown, else
//   to the active application. `makeKey` makes one of our windows key as the application would.
// - Then the taps (WorldTaps) see the event; what they let by goes to our process (the attached
//   InputSink) when it is meant for one of our windows or we are active, else to the other
//   application, which our global monitors hear about and which acts on it (WorldWindowActions:
//   its buttons, title-bar drags, Command-M).
// - `log` keeps the last routed events, as many as the World's `inputLogKept` says, with their
//   targets and whether a tap swallowed them (a long run does not grow with every pointer move).
// - `failMonitor` makes the next monitor of a kind fail to install.
// Main thread only.

#include "platform/input/input_dispatcher.h"
#include "platform/sim/input/world_taps.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::platform::sim {

class World;

class WorldInput {
public:
    struct Delivery {
        InputEvent event;
        Pid target = 0;
        bool swallowed = false;
    };

    // `logKept`: how many deliveries `log` keeps (the World's `inputLogKept`).
    WorldInput(World& world, std::size_t logKept);

    // Our process, while it lives.
    void attach(std::weak_ptr<InputSink> ours) { ours_ = std::move(ours); }

    void move(Point location);
    void press(int button = MouseButton::left);
    // A press that the window system delivered to a window of ours the world lists, where it lets
    // the pointer through (a palette's clear part): it activates no other application beneath.
    // Answers whether it goes on to that window's views (false: a local monitor or the window
    // kept it).
    bool pressInOwnWindow(int button = MouseButton::left);
    // A press that the window system delivered to a window of ours that the world does not list (a
    // menu or popover of Qt's own, the settings window): neither it nor its drags and mouse-up reach
    // the window the world has beneath it. Answers as `pressInOwnWindow`.
    bool pressInUnlistedOwnWindow(int button = MouseButton::left);
    void release(int button = MouseButton::left);
    void click(Point location, int button = MouseButton::left);
    // Presses at the first point, drags through the others and releases at the last.
    void drag(const std::vector<Point>& path, int button = MouseButton::left);
    // A key-down and its key-up.
    void key(std::uint16_t keyCode, std::string characters = {});
    void setModifiers(ModifierFlags flags);
    void scroll(double deltaX, double deltaY);
    // An event posted to one process (by a tap's owner); our own process's reaches our windows.
    bool postToPid(InputEvent event, Pid pid);

    void failMonitor(MonitorKind kind) { ++monitorFailures_[static_cast<int>(kind)]; }
    bool takeMonitorFailure(MonitorKind kind);

    void makeKey(WindowNumber number);
    // Our key window while it is on screen; 0 otherwise.
    WindowNumber keyWindow() const;

    Point location() const { return location_; }
    ModifierFlags modifiers() const { return flags_; }
    const std::deque<Delivery>& log() const { return log_; }
    WorldTaps& taps() { return taps_; }

private:
    enum class Pressed { shownWindow, ownWindow, unlistedOwnWindow };
    bool press(int button, Pressed where);
    InputEvent makeEvent(EventType type) const;
    // Stamps the window under the pointer (the grabbed one while a button is held) and answers
    // its owner; 0 when there is none.
    Pid stampPointer(InputEvent& event);
    // Answers whether the event goes on to the views of its window of ours; true for another's.
    bool route(InputEvent event, Pid target);
    void logDelivery(Delivery delivery);
    Pid keyTarget() const;

    World& world_;
    WorldTaps taps_;
    std::weak_ptr<InputSink> ours_;
    Point location_;
    ModifierFlags flags_;
    std::uint32_t buttons_ = 0;
    // The window that was pressed, while a button is held: it gets the drags and the mouse-up.
    WindowNumber grabbed_ = 0;
    // While a button pressed in a window of ours the world does not list is held.
    bool heldInUnlistedWindow_ = false;
    WindowNumber keyWindow_ = 0;
    bool controlClick_ = false;
    std::int64_t mouseNumber_ = 0;
    std::int64_t keyNumber_ = 0;
    struct LastPress {
        int button = -1;
        double timestamp = 0;
        Point location;
        int clickCount = 0;
    } lastPress_;
    int monitorFailures_[2] = {0, 0};
    std::size_t logKept_;
    std::deque<Delivery> log_;
};

} // namespace zelmar::platform::sim
