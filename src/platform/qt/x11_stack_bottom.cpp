#include "platform/qt/x11_stack_bottom.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace zelmar::platform::qt {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// Whether the notice can leave a window beneath another: a map, a restack, a reparent.
bool mayRestack(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        return true;
    default:
        return false;
    }
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool holdsAtom(const xcb_get_property_reply_t* property, xcb_atom_t atom) {
    if (property == nullptr || property->type != XCB_ATOM_ATOM || property->format != 32 || atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
    const int count = xcb_get_property_value_length(property) / static_cast<int>(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

} // namespace

std::unique_ptr<X11StackBottom> X11StackBottom::keep(std::uint32_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        return nullptr;
    }
    return std::unique_ptr<X11StackBottom>(new X11StackBottom(connection, window));
}

X11StackBottom::X11StackBottom(xcb_connection_t* connection, std::uint32_t window)
    : connection_(connection), window_(window) {
    if (const auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr))) {
        root_ = tree->root;
    } else {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    windowType_ = atomNamed(connection_, "_NET_WM_WINDOW_TYPE");
    desktopType_ = atomNamed(connection_, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // Other clients may select the root's substructure notices too; only redirection is exclusive.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    lowerIfCovering();
}

X11StackBottom::~X11StackBottom() {
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11StackBottom::readEvents() {
    // The replies read while checking may queue notices that the socket does not announce again.
    for (;;) {
        bool restacked = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            ++noticesRead_;
            restacked = restacked || mayRestack(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection_) != 0) {
            notifier_->setEnabled(false);
            return;
        }
        if (!restacked) {
            return;
        }
        lowerIfCovering();
    }
}

void X11StackBottom::lowerIfCovering() {
    const auto own = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr));
    if (!own || own->parent != root_) {
        return;
    }
    const auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) {
        return;
    }
    // The root's children bottom to top: only those beneath the window matter, and only when shown.
    // Another desktop (a second instance's, a file manager's) is left beneath it: it keeps to the
    // bottom itself, so lowering the window under it would make it lower itself again, and the two
    // would push each other down for as long as both run. Either desktop hides only the other.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    struct Beneath {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t type;
    };
    std::vector<Beneath> beneath;
    for (int index = 0; index < count && children[index] != window_; ++index) {
        beneath.push_back({xcb_get_window_attributes(connection_, children[index]),
                           xcb_get_property(connection_, 0, children[index], windowType_, XCB_ATOM_ATOM, 0, 32)});
    }
    bool covering = false;
    for (const Beneath& cookies : beneath) {
        const auto attributes = owned(xcb_get_window_attributes_reply(connection_, cookies.attributes, nullptr));
        const auto type = owned(xcb_get_property_reply(connection_, cookies.type, nullptr));
        covering = covering || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                                !holdsAtom(type.get(), desktopType_));
    }
    if (!covering) {
        return;
    }
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(connection_);
    ++lowerings_;
}

} // namespace zelmar::platform::qt
