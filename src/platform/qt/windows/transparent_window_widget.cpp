#include "platform/qt/windows/transparent_window_widget.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <xcb/xcb.h>

namespace zelmar::platform::qt {

TransparentWindowWidget::TransparentWindowWidget() : shape_(*this, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (qtX11Connection() != nullptr) {
        setAttribute(Qt::WA_PaintOnScreen);
    }
}

QPaintEngine* TransparentWindowWidget::paintEngine() const {
    // Painted on screen, nothing is drawn: the server fills the window with its background.
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void TransparentWindowWidget::paintEvent(QPaintEvent*) {
    if (!testAttribute(Qt::WA_PaintOnScreen)) {
        // Qt's store has cleared the region already.
        return;
    }
    if (clearedWindow_ != 0 && internalWinId() == clearedWindow_) {
        // Cleared once, the server keeps it so; asking again how its pixels lie took two round trips
        // a paint.
        shape_.showNothing();
        return;
    }
    const auto pixels = X11WindowPixels::of(*this);
    if (!pixels) {
        // Not laid out as the server can clear for us: Qt's store clears it from now on.
        setAttribute(Qt::WA_PaintOnScreen, false);
        update();
        return;
    }
    shape_.showNothing();
    if (pixels->window == clearedWindow_) {
        return;
    }
    // Pixel 0 is transparent in a 32-bit window and black in a 24-bit one, as Qt's clear would be.
    const std::uint32_t transparent = 0;
    xcb_change_window_attributes(pixels->connection, pixels->window, XCB_CW_BACK_PIXEL, &transparent);
    xcb_clear_area(pixels->connection, 0, pixels->window, 0, 0, 0, 0);
    xcb_flush(pixels->connection);
    clearedWindow_ = pixels->window;
}

} // namespace zelmar::platform::qt
