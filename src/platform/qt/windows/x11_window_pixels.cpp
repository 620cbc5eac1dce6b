/*
 * Finds Qt's X connection, screen and atoms for the other X code, and checks whether a QImage's
 * 32-bit words can go to a window unconverted. That check joins three answers: the window's visual
 * and depth, asked from the server, and the pixel formats and byte order in the connection's setup
 * data. Callers get an empty result off X or on a mismatch, so they need another way to draw.
 */
#include "platform/qt/windows/x11_window_pixels.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace zelmar::platform::qt {

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves them to the caller to free. A null reply gives an
// empty pointer, which callers test.
template <typename Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

// The result points into the setup data, which belongs to the connection: it must not be freed or
// outlive it.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

// Depth counts the meaningful bits, not the storage: a pixel of depth 24 may take 24 or 32 bits. 0
// means the server lists no format for the depth.
std::uint8_t bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            return formats.data->bits_per_pixel;
        }
    }
    return 0;
}

} // namespace

// Rounds outwards, so partly covered pixels count. QRect's right() is the last column inside,
// hence the + 1: left 1 and width 3 at ratio 1.5 span 1.5 to 6, giving left 1 and width 5.
QRect devicePixels(const QRect& rect, qreal ratio) {
    const int left = static_cast<int>(std::floor(rect.left() * ratio));
    const int top = static_cast<int>(std::floor(rect.top() * ratio));
    const int right = static_cast<int>(std::ceil((rect.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) * ratio));
    return {left, top, right - left, bottom - top};
}

xcb_connection_t* qtX11Connection() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

int qtX11ScreenNumber() {
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    const auto colon = display.rfind(':');
    // Searching from the last colon skips dots in a host name: "a.b:0.1" gives 1 and "a.b:0" gives
    // 0.
    const auto dot = display.find('.', colon == std::string::npos ? 0 : colon);
    return dot == std::string::npos ? 0 : std::atoi(display.c_str() + dot + 1);
}

xcb_screen_t* qtX11Screen(xcb_connection_t* connection) {
    const int number = qtX11ScreenNumber();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0; xcb_screen_next(&screens), ++index) {
        if (index == number) {
            return screens.data;
        }
    }
    return nullptr;
}

std::uint32_t qtX11Atom(xcb_connection_t* connection, std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::optional<X11WindowPixels> X11WindowPixels::of(QWidget& window) {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection) {
        return std::nullopt;
    }
    // Qt creates the window over this same connection, so the server handles that request before
    // the two below.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Both asked before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t askedAttributes = xcb_get_window_attributes(connection, id);
    const xcb_get_geometry_cookie_t askedGeometry = xcb_get_geometry(connection, id);
    const auto attributes = owned(xcb_get_window_attributes_reply(connection, askedAttributes, nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(connection, askedGeometry, nullptr));
    if (!attributes || !geometry) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* visual = findVisual(setup, attributes->visual);
    // QImage's 32-bit formats are 0xAARRGGBB words, which an LSB-first server reads as they are.
    const bool matches = visual && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                         bitsPerPixel(setup, geometry->depth) == 32 && visual->red_mask == 0xff0000 &&
                         visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff &&
                         (geometry->depth == 24 || geometry->depth == 32);
    if (!matches) {
        return std::nullopt;
    }
    return X11WindowPixels{connection, id, geometry->depth};
}

} // namespace zelmar::platform::qt
