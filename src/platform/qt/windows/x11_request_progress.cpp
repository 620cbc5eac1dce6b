#include "platform/qt/windows/x11_request_progress.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace zelmar::platform::qt {

X11RequestProgress::X11RequestProgress(xcb_connection_t* connection) : connection_(connection) {
    // Removed again by the base class's destructor.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool X11RequestProgress::hasHandled(std::uint32_t sequence) {
    // An event stamped with the request itself was sent once the server had handled it: the requests
    // this is asked about make no events for us while being handled.
    if (sawEvent_ && isAtOrAfter(latestEvent_, sequence)) {
        return true;
    }
    // For a request without a reply xcb answers at once: done once it has read past it (a reply
    // to a later request, say), not known otherwise. It never waits here, and reads the socket
    // only when Qt's reader thread is not already doing so.
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool known = xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0;
    std::free(reply);
    std::free(error);
    return known;
}

bool X11RequestProgress::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    // Errors and events, generic (XInput 2) ones included, keep the full sequence at the same
    // place, and Qt hands them over before it moves the data of a generic event onto it.
    const std::uint32_t sequence = static_cast<const xcb_generic_event_t*>(message)->full_sequence;
    if (!sawEvent_ || isAtOrAfter(sequence, latestEvent_)) {
        latestEvent_ = sequence;
        sawEvent_ = true;
    }
    return false;
}

} // namespace zelmar::platform::qt
