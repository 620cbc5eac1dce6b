#pragma once

// X11WindowPixels: how a Qt window's pixels are laid out in the X server, when a QImage can fill
// them directly: 32-bit little-endian words of 0xAARRGGBB (depth 32, premultiplied alpha) or
// 0x..RRGGBB (depth 24).

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string_view>

class QWidget;
struct xcb_connection_t;
struct xcb_screen_t;

namespace zelmar::platform::qt {

struct X11WindowPixels {
    xcb_connection_t* connection = nullptr;
    std::uint32_t window = 0;
    std::uint8_t depth = 0;

    bool hasAlpha() const { return depth == 32; }
    QImage::Format imageFormat() const {
        return hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }

    // Null when the application does not run on X or the window's pixels are laid out otherwise.
    // Creates the window's native window.
    static std::optional<X11WindowPixels> of(QWidget& window);
};

// The device pixels that cover `rect` of a window at `ratio`.
QRect devicePixels(const QRect& rect, qreal ratio);

// Qt's own connection to the X server; null off X.
xcb_connection_t* qtX11Connection();

// The number of the X screen Qt shows its windows on: the one the display's name chooses (":1.0",
// "host:0.1"), 0 when it names none.
int qtX11ScreenNumber();
// That screen; null when the server has no such screen.
xcb_screen_t* qtX11Screen(xcb_connection_t* connection);
// The atom of `name`, made when the server has none yet; none (0) when the server does not answer.
std::uint32_t qtX11Atom(xcb_connection_t* connection, std::string_view name);

} // namespace zelmar::platform::qt
