/*
 * Follows the owner of the screen's compositing selection and signals when compositing starts or
 * stops. The first successful call to ofApplication() reads the present state and installs the one
 * watch as a native event filter; from then on selection events update the state.
 */
#include "platform/qt/windows/compositing_watch.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QCoreApplication>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zelmar::platform::qt {
namespace {

// The caller must free xcb replies with free(); a null reply is held as null.
template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
    return {reply, &std::free};
}

} // namespace

CompositingWatch* CompositingWatch::ofApplication() {
    if (QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    // Goes with the application, which owns it.
    static QPointer<CompositingWatch> made;
    // Only a made watch is remembered: after a null result the next call tries again.
    if (made) {
        return made;
    }
    xcb_connection_t* connection = qtX11Connection();
    // This reply belongs to xcb's own cache and must not be freed, so it does not go through
    // owned().
    const xcb_query_extension_reply_t* xfixes =
        connection ? xcb_get_extension_data(connection, &xcb_xfixes_id) : nullptr;
    if (xfixes == nullptr || !xfixes->present) {
        return nullptr;
    }
    const int number = qtX11ScreenNumber();
    xcb_screen_t* screen = qtX11Screen(connection);
    if (screen == nullptr) {
        return nullptr;
    }
    // The extension serves a client only once it has named the version it speaks.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    // Screen 0 gives "_NET_WM_CM_S0".
    const std::string name = "_NET_WM_CM_S" + std::to_string(number);
    // The 0 for only_if_exists creates the atom if needed, so a manager that starts later is
    // noticed too.
    const auto atom = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom) {
        return nullptr;
    }
    // Selected before the owner is read, so that no change between the two goes unseen.
    xcb_xfixes_select_selection_input(connection, screen->root, atom->atom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    const auto owner =
        owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    // A failed owner query counts as no manager.
    auto* watch = new CompositingWatch(atom->atom, xfixes->first_event, owner && owner->owner != 0);
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installNativeEventFilter(watch);
    made = watch;
    return watch;
}

CompositingWatch::CompositingWatch(std::uint32_t selection, std::uint8_t firstEvent, bool isCompositing)
    : selection_(selection), firstEvent_(firstEvent), isCompositing_(isCompositing) {}

bool CompositingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off: with a first event of 87,
    // both 87 and 215 match.
    if ((event->response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        return false;
    }
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != selection_) {
        return false;
    }
    // A destroyed owner window or a closed client means that the manager has gone, whatever the
    // owner field says.
    const bool isCompositing = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != 0;
    // One manager taking over directly from another leaves the state true and fires nothing.
    if (isCompositing != isCompositing_) {
        isCompositing_ = isCompositing;
        changed_.emit();
    }
    // Qt's clipboard reads selection events too.
    return false;
}

} // namespace zelmar::platform::qt
