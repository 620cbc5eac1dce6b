#pragma once

// X11RequestProgress: how far the X server has handled the requests of Qt's connection, learnt
// without asking it. Every event carries the sequence number of the last request the server had
// handled from us when it sent the event; and xcb knows a request done once it has read a response
// to a later one. A request the server is not yet known to have handled may still be in its hands.
//
// It watches the events Qt dispatches (a native event filter, installed while it lives), so what
// it knows is as fresh as the events the main thread has taken. Main thread only.

#include <QAbstractNativeEventFilter>

#include <cstdint>

struct xcb_connection_t;

namespace zelmar::platform::qt {

// Whether request `sequence` comes at or after request `request`, both in xcb's 32-bit numbering,
// which wraps.
constexpr bool isAtOrAfter(std::uint32_t sequence, std::uint32_t request) {
    return static_cast<std::int32_t>(sequence - request) >= 0;
}

class X11RequestProgress final : public QAbstractNativeEventFilter {
public:
    explicit X11RequestProgress(xcb_connection_t* connection);
    X11RequestProgress(const X11RequestProgress&) = delete;
    X11RequestProgress& operator=(const X11RequestProgress&) = delete;

    // Whether the server has handled request `sequence` (as xcb numbers it) to its end.
    bool hasHandled(std::uint32_t sequence);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* connection_;
    // The sequence of the latest event seen, once one was.
    std::uint32_t latestEvent_ = 0;
    bool sawEvent_ = false;
};

} // namespace zelmar::platform::qt
