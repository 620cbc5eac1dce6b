#pragma once

// X11RootPointerWatch: the pointer's moves where the X server has it over no window of ours, while
// the watch is on. X tells a window only of the moves over it, and our windows let the pointer
// through where they draw nothing (a magnified palette's shape): moving on from there, or jumping
// away, the pointer is over the root window or another program's, and no window of ours hears it.
// The root window hears the moves over itself and over the windows of programs that do not follow
// the pointer themselves.
//
// - `setWatching(true)` adds pointer motion to what Qt's connection selects on the root window, and
//   `setWatching(false)` takes it away again; what Qt selects there itself is kept. While it is on,
//   `moved` fires once for each move the root window hears (read the position from the server).
// - `create` answers null off X. Main thread only; the application's event loop delivers.

#include "foundation/observation/signal.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace zelmar::platform::qt {

class X11RootPointerWatch final : public QAbstractNativeEventFilter {
public:
    static std::unique_ptr<X11RootPointerWatch> create();
    ~X11RootPointerWatch() override;
    X11RootPointerWatch(const X11RootPointerWatch&) = delete;
    X11RootPointerWatch& operator=(const X11RootPointerWatch&) = delete;

    void setWatching(bool watching);
    bool isWatching() const { return watching_; }
    Signal<>& moved() { return moved_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11RootPointerWatch(xcb_connection_t* connection, std::uint32_t root);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    bool watching_ = false;
    Signal<> moved_;
};

} // namespace zelmar::platform::qt
