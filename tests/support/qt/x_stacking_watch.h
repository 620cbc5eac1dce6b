#pragma once

// What the X server reports of its top-level windows' stacking, seen through a connection of its
// own, as a compositing manager sees it: which windows were restacked (raised or lowered without
// moving or resizing) since the watch began. Also the window manager's close of a window, as its
// title bar's close button asks for it. For whole-screen tests; main thread only.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace zelmar::test_support {

class XStackingWatch {
public:
    XStackingWatch() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // Where every window stands now, so that a first report of one tells a restack from a move.
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!tree) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[index]), nullptr),
                &std::free);
            if (geometry) {
                geometries_[children[index]] = {geometry->x, geometry->y, geometry->width, geometry->height};
            }
        }
        isOpen_ = true;
    }
    ~XStackingWatch() { xcb_disconnect(connection_); }
    XStackingWatch(const XStackingWatch&) = delete;
    XStackingWatch& operator=(const XStackingWatch&) = delete;

    bool isOpen() const { return isOpen_; }

    // Whether the server reported a restack of `window` since the watch began; reads what it
    // reported up to now (a round trip makes sure of that).
    bool wasRestacked(std::uint32_t window) {
        read();
        return restacked_.contains(window);
    }

    // Asks the window manager to close `window` (a client window it manages), as its close button
    // does: it sends the window's program the request to delete it.
    void askWindowManagerToClose(std::uint32_t window) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 17, "_NET_CLOSE_WINDOW"), nullptr);
        if (!atom) {
            return;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom->atom;
        std::free(atom);
        message.data.data32[0] = XCB_CURRENT_TIME;
        // From a pager or the user's own tool, which a window manager obeys at once.
        message.data.data32[1] = 2;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
    using Geometry = std::tuple<int, int, int, int>;

    void read() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                geometries_[created->window] = {created->x, created->y, created->width, created->height};
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                const Geometry now{configured->x, configured->y, configured->width, configured->height};
                const auto known = geometries_.find(configured->window);
                if (known != geometries_.end() && known->second == now) {
                    restacked_[configured->window] = configured->above_sibling;
                }
                geometries_[configured->window] = now;
            }
            std::free(event);
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    bool isOpen_ = false;
    std::map<xcb_window_t, Geometry> geometries_;
    // Each restacked window, with the window it was last stacked right above.
    std::map<xcb_window_t, xcb_window_t> restacked_;
};

} // namespace zelmar::test_support
