/*
 * Switches pointer motion on the X root window on and off for Qt's own connection, and turns the
 * motion events that come back into a signal. `create` registers the watch as a native event
 * filter, `setWatching` edits the root's event mask, and `nativeEventFilter` emits `moved`. They
 * share `watching_`: while it is false, the filter ignores what it is given.
 */
#include "platform/qt/input/x11_root_pointer_watch.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zelmar::platform::qt {

std::unique_ptr<X11RootPointerWatch> X11RootPointerWatch::create() {
    xcb_connection_t* connection = qtX11Connection();
    const xcb_screen_t* screen = connection ? qtX11Screen(connection) : nullptr;
    if (screen == nullptr) {
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique.
    auto watch = std::unique_ptr<X11RootPointerWatch>(new X11RootPointerWatch(connection, screen->root));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

X11RootPointerWatch::X11RootPointerWatch(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root) {}

X11RootPointerWatch::~X11RootPointerWatch() {
    // Takes the motion bit back out of the root's mask, which outlives this object.
    setWatching(false);
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void X11RootPointerWatch::setWatching(bool watching) {
    if (watching == watching_) {
        return;
    }
    // The event mask set here replaces the one Qt's connection chose for the root window: read it
    // first, so that only the pointer's motion comes and goes.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr);
    // `watching_` is still unchanged here, so a later call with the same value tries again.
    if (attributes == nullptr) {
        return;
    }
    watching_ = watching;
    std::uint32_t mask = attributes->your_event_mask;
    std::free(attributes);
    mask = watching ? mask | XCB_EVENT_MASK_POINTER_MOTION : mask & ~std::uint32_t{XCB_EVENT_MASK_POINTER_MOTION};
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

bool X11RootPointerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!watching_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent through SendEvent; with it masked off, 0x86 and 0x06 both
    // read as motion.
    if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY &&
        reinterpret_cast<const xcb_motion_notify_event_t*>(event)->event == root_) {
        moved_.emit();
    }
    // No window of Qt's is the root: Qt drops the event itself.
    return false;
}

} // namespace zelmar::platform::qt
