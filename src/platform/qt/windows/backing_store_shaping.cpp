/*
 * Collects what Qt paints in a translucent window and passes the finished pixels to the window's
 * shape. An event filter sits on both the widget and its native window: paint events add to the
 * drawn region, and shapeDrawn() consumes it after the flush. Paints inside an update request or
 * exposure are shaped at once, others through a queued call.
 */
#include "platform/qt/windows/backing_store_shaping.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zelmar::platform::qt {

void BackingStoreShaping::attach(QWidget& window) {
    if (qtX11Connection() == nullptr || !window.testAttribute(Qt::WA_TranslucentBackground)) {
        return;
    }
    const QObjectList& children = window.children();
    // A second filter would shape the window twice for each paint, so attaching again does
    // nothing.
    if (std::any_of(children.begin(), children.end(),
                    [](const QObject* child) { return dynamic_cast<const BackingStoreShaping*>(child) != nullptr; })) {
        return;
    }
    // Owned by the window as its child, and destroyed with it.
    new BackingStoreShaping(window);
}

BackingStoreShaping::BackingStoreShaping(QWidget& window)
    : QObject(&window), window_(window), shape_(window, [&window] { window.update(); }) {
    window_.installEventFilter(this);
    watchNativeWindow();
}

// The filter must follow the widget's current native window, which may not exist yet at
// construction and may be replaced later.
void BackingStoreShaping::watchNativeWindow() {
    QWindow* handle = window_.windowHandle();
    if (handle == nativeWindow_) {
        return;
    }
    if (nativeWindow_) {
        nativeWindow_->removeEventFilter(this);
    }
    nativeWindow_ = handle;
    if (handle != nullptr) {
        handle->installEventFilter(this);
    }
}

bool BackingStoreShaping::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
        watchNativeWindow();
        return false;
    }
    if (!shape_.isShaping() || window_.testAttribute(Qt::WA_PaintOnScreen)) {
        return false;
    }
    if (watched == &window_ && event->type() == QEvent::Paint) {
        drawn_ += static_cast<QPaintEvent*>(event)->region();
        if (!isPainting_ && !isShapingQueued_) {
            // Painted outside an update request (an exposure): shaped once Qt has flushed it.
            isShapingQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { shapeDrawn(); }, Qt::QueuedConnection);
        }
        return false;
    }
    const bool paints =
        event->type() == QEvent::UpdateRequest || (watched == nativeWindow_ && event->type() == QEvent::Expose);
    if (paints && !isPainting_) {
        // Qt paints and flushes inside these events; the shape follows at once rather than a turn
        // later, so a window just shown never shows its clear parts black.
        isPainting_ = true;
        // The event is sent again from here, so it re-enters this filter with isPainting_ set and
        // passes through to Qt. Returning true afterwards keeps Qt from handling it a second time.
        QCoreApplication::sendEvent(watched, event);
        isPainting_ = false;
        shapeDrawn();
        return true;
    }
    return false;
}

void BackingStoreShaping::shapeDrawn() {
    isShapingQueued_ = false;
    // A queued call may come after an update request has already shaped the same region.
    if (drawn_.isEmpty()) {
        return;
    }
    QBackingStore* store = window_.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    const QRect drawn = drawn_.boundingRect();
    // Cleared before the device check, so a region that cannot be shaped is not carried into the
    // next frame.
    drawn_ = QRegion();
    // Only an image device can be cast to QImage and have its pixels read.
    if (device == nullptr || device->devType() != QInternal::Image) {
        return;
    }
    const auto& image = *static_cast<const QImage*>(device);
    shape_.frameDrawn(image, devicePixels(drawn, window_.devicePixelRatioF()));
}

} // namespace zelmar::platform::qt
