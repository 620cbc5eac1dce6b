#pragma once

// What the X server holds of a window's bounding shape, and a compositing manager (xcompmgr) a test
// starts and stops on its display.

#include "platform/qt/windows/x11_window_pixels.h"

#include <QProcess>
#include <QRegion>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zelmar::test_support {

// Null when the window has no bounding shape (it shows all of itself).
inline std::optional<QRegion> xBoundingShape(std::uint32_t window) {
    xcb_connection_t* connection = platform::qt::qtX11Connection();
    if (!connection) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_shape_query_extents_reply_t, decltype(&std::free)> extents(
        xcb_shape_query_extents_reply(connection, xcb_shape_query_extents(connection, window), nullptr), &std::free);
    if (!extents || !extents->bounding_shaped) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING),
                                       nullptr),
        &std::free);
    QRegion region;
    if (reply) {
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
            region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        }
    }
    return region;
}

// xcompmgr on the test's display, for as long as it lives; ended at once when it goes.
class TestCompositor {
public:
    TestCompositor() { process_.start("xcompmgr", {}); }
    ~TestCompositor() { stop(); }
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    bool isStarted() { return process_.waitForStarted(); }
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
};

} // namespace zelmar::test_support
