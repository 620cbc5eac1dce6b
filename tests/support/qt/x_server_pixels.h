#pragma once

// The pixels the X server holds for a window: 32-bit words, as a QImage of `format` (RGB32 or
// premultiplied ARGB32) lays them out. Null when the server gives none of that size.

#include "platform/qt/windows/x11_window_pixels.h"

#include <QImage>
#include <QSize>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelmar::test_support {

inline QImage xServerPixels(std::uint32_t window, QSize size, QImage::Format format) {
    xcb_connection_t* connection = platform::qt::qtX11Connection();
    if (!connection) {
        return {};
    }
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          static_cast<std::uint16_t>(size.width()),
                                          static_cast<std::uint16_t>(size.height()), ~0u),
                            nullptr),
        &std::free);
    QImage image(size, format);
    if (!reply || xcb_get_image_data_length(reply.get()) != image.sizeInBytes()) {
        return {};
    }
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), static_cast<std::size_t>(image.sizeInBytes()));
    return image;
}

} // namespace zelmar::test_support
