#pragma once

// QtInputBridge: the real pointer and keyboard, fed into the simulated window server as its
// hardware, so that our windows, monitors, tracking areas and taps see real input through the one
// event stream.
//
// - An application-wide event filter turns Qt's mouse presses, releases and moves over our windows
//   (global position, AppKit space), key presses (Mac key codes; a letter is the key that types it
//   in the simulated keyboard's layout) and modifier changes (Ctrl is Control, Alt is Option, Super
//   is Command) into the input source's controls. A Control-click
//   then arrives as a secondary click, as the window server makes it.
// - The positions of a drag that another program runs over our windows move the pointer too, as
//   that program holds it meanwhile.
// - When the pointer leaves our windows without a button held, it moves to where the X server has
//   it then, and while it is over none of our X windows the root window's moves move it on
//   (X11RootPointerWatch), until it comes back into one. Our windows hear no move outside them,
//   and X lets the pointer through parts of them that the simulated window server still has it
//   over: the clear parts of a shaped window, and all of a palette that passes clicks through (as
//   one does while the pointer is off its content). The tracking areas and monitors must see it
//   leave, move on there and come back, as the window server's do.
// - It observes only: Qt's widgets still get their events, except the button-less moves over a
//   window marked with `leaveButtonlessMovesToBridge`: the bridge takes them and Qt does not look
//   for a widget to hand them to; and a press in one of our windows that a local monitor swallowed
//   or the window kept from its views (a drag it tracked itself, a click it took): no widget gets
//   it, as no view of a window on the Mac gets what the window's sendEvent: keeps.
// Main thread only; construct it after the application object, drop it before the World.

#include "foundation/observation/signal.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace zelmar::platform::sim {
class World;
}

namespace zelmar::platform::qt {

class X11RootPointerWatch;

// The Mac key code of a Qt key, when the system code names it.
std::optional<std::uint16_t> macKeyCodeFromQt(int key);

// Marks a top-level widget whose window follows the pointer only through the simulated window
// server (tracking areas, monitors): none of its widgets tracks the mouse, hovers, sets a cursor of
// its own or shows Qt's tooltips, so Qt's widget delivery of moves without a button would only
// pick a receiver that drops them.
void leaveButtonlessMovesToBridge(QWidget& window);

// Marks a top-level widget that shows the simulated applications' windows (the simulated desktop):
// a press there is theirs, and activates the application whose window it lands on. A press on any
// other window of ours is ours, and activates no application whose window lies beneath it, even
// where the window server does not list our window (Qt's own menus and popovers).
void showOtherApplicationsIn(QWidget& window);

// Marks a top-level widget whose window the simulated window server lists (a panel): where it lets
// the pointer through, a press on it is the window's beneath. A press on a window of ours that is
// neither marked so nor shows other applications reaches nothing beneath it.
void listInWindowServer(QWidget& window);

class QtInputBridge final : public QObject {
public:
    explicit QtInputBridge(sim::World& world);
    ~QtInputBridge() override;
    QtInputBridge(const QtInputBridge&) = delete;
    QtInputBridge& operator=(const QtInputBridge&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint16_t> keyCodeOf(int key) const;
    // Moves the pointer to where the X server has it, out of our windows.
    void followPointerOutside();

    sim::World& world_;
    // Null off X.
    std::unique_ptr<X11RootPointerWatch> rootPointer_;
    Connection rootPointerMoved_;
};

} // namespace zelmar::platform::qt
