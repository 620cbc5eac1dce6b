/*
 * Gives the frame margins Qt holds for one window and tells its owner when they may have changed.
 * The event filter picks out a reparent of that window or a change of its frame extents property,
 * and queues the callback instead of calling it from within the filter. Off X no filter is
 * installed, so the callback never runs.
 */
#include "platform/qt/windows/window_decoration.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace zelmar::platform::qt {

WindowDecoration::WindowDecoration(QWidget& window, std::function<void()> changed)
    : window_(window), changed_(std::move(changed)) {
    if (xcb_connection_t* connection = qtX11Connection()) {
        frameExtentsAtom_ = qtX11Atom(connection, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

WindowDecoration::~WindowDecoration() {
    if (frameExtentsAtom_ != 0 && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

int WindowDecoration::top() const {
    const QWindow* window = window_.windowHandle();
    return window ? window->frameMargins().top() : 0;
}

int WindowDecoration::bottom() const {
    const QWindow* window = window_.windowHandle();
    return window ? window->frameMargins().bottom() : 0;
}

bool WindowDecoration::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Unlike winId(), internalWinId() does not create a native window. While a call is queued
    // further events are passed over, so a burst ends in one call.
    if (eventType != "xcb_generic_event_t" || isQueued_ || window_.internalWinId() == 0) {
        return false;
    }
    const auto window = static_cast<xcb_window_t>(window_.internalWinId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool concernsTheFrame = false;
    // The top bit marks an event another client sent: 0x95 becomes 0x15, which is
    // XCB_REPARENT_NOTIFY (21).
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        concernsTheFrame = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        concernsTheFrame = property->window == window && property->atom == frameExtentsAtom_;
        break;
    }
    default:
        break;
    }
    if (concernsTheFrame) {
        // Qt takes the event in after this filter: the margins it reads are new from the next turn.
        isQueued_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                // Cleared first, so an event that arrives while the callback runs can queue
                // another call.
                isQueued_ = false;
                changed_();
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace zelmar::platform::qt
