#pragma once

// X11StackBottom: keeps one top-level window at the bottom of the X server's stack where no window
// manager does, beneath every shown window, ours and other programs' alike. It watches the root
// window's children on an X connection of its own (Qt would take the root's notices of every
// child for screen changes): whenever a window is mapped, moves in the stack or is reparented, a
// shown window beneath the kept one makes it lower the kept one again, unless that window is a
// desktop too (of the desktop window type, as another instance's is): two desktops leave each other
// where they are. It acts on what the server reports, never on a timer, and does nothing while the
// window is not a child of the root (a window manager framed it and stacks it itself). Main thread
// only.

#include <cstdint>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace zelmar::platform::qt {

class X11StackBottom {
public:
    // None when no X server can be reached.
    static std::unique_ptr<X11StackBottom> keep(std::uint32_t window);
    ~X11StackBottom();
    X11StackBottom(const X11StackBottom&) = delete;
    X11StackBottom& operator=(const X11StackBottom&) = delete;

    // How many times the window was lowered back to the bottom, and how many of the server's
    // notices were read: each lowering answers notices.
    std::uint64_t lowerings() const { return lowerings_; }
    std::uint64_t noticesRead() const { return noticesRead_; }

private:
    X11StackBottom(xcb_connection_t* connection, std::uint32_t window);
    void readEvents();
    void lowerIfCovering();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t root_ = 0;
    std::uint32_t windowType_ = 0;
    std::uint32_t desktopType_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint64_t lowerings_ = 0;
    std::uint64_t noticesRead_ = 0;
};

} // namespace zelmar::platform::qt
