#include "platform/qt/windows/shm_window_presenter.h"

#include "platform/qt/windows/uncleared_pixels.h"

#include <QScreen>
#include <QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace zelmar::platform::qt {

struct ShmWindowPresenter::Segment {
    xcb_connection_t* connection = nullptr;
    xcb_shm_seg_t id = 0;
    void* memory = nullptr;
    QSize pixels;
    qreal ratio = 1;
    QImage image;
    // Open for the segment's life: opening a painter on every frame costs more than its drawing.
    QPainter painter;
    // Nothing of the window was drawn into it yet.
    bool isFresh = true;

    ~Segment() {
        painter.end();
        if (id != 0) {
            // Handled after every put sent before: the server keeps its mapping until then.
            xcb_shm_detach(connection, id);
        }
        if (memory != nullptr) {
            shmdt(memory);
        }
    }
};

bool ShmWindowPresenter::isAvailable() {
    if (qEnvironmentVariableIntValue("ZELMAR_PRESENT_THROUGH_QT") == 1) {
        return false;
    }
    xcb_connection_t* connection = qtX11Connection();
    // The extension's data is asked of the server once, then kept by the connection.
    const xcb_query_extension_reply_t* shm = connection ? xcb_get_extension_data(connection, &xcb_shm_id) : nullptr;
    return shm != nullptr && shm->present;
}

std::unique_ptr<ShmWindowPresenter> ShmWindowPresenter::forWindow(QWidget& window) {
    if (!isAvailable()) {
        return nullptr;
    }
    const auto pixels = X11WindowPixels::of(window);
    if (!pixels) {
        return nullptr;
    }
    return std::unique_ptr<ShmWindowPresenter>(new ShmWindowPresenter(window, *pixels));
}

ShmWindowPresenter::ShmWindowPresenter(QWidget& window, X11WindowPixels pixels)
    : window_(window), pixels_(pixels), progress_(pixels.connection), shape_(window, [&window] { window.update(); }) {
    context_ = xcb_generate_id(pixels_.connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(pixels_.connection, context_, pixels_.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

ShmWindowPresenter::~ShmWindowPresenter() {
    segment_.reset();
    xcb_free_gc(pixels_.connection, context_);
    xcb_flush(pixels_.connection);
}

void ShmWindowPresenter::awaitLastPut() {
    if (!putPending_) {
        return;
    }
    putPending_ = false;
    if (progress_.hasHandled(putSequence_)) {
        return;
    }
    ++counters_.blockedWaits;
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(pixels_.connection, xcb_get_input_focus(pixels_.connection), &error));
    std::free(error);
}

ShmWindowPresenter::Segment* ShmWindowPresenter::segmentForWindow() {
    const qreal ratio = window_.devicePixelRatioF();
    const QSize pixels = (QSizeF(window_.size()) * ratio).toSize();
    if (segment_ && segment_->pixels == pixels && segment_->ratio == ratio) {
        return segment_.get();
    }
    segment_.reset();
    // X gives drawables 16-bit sides.
    if (pixels.isEmpty() || pixels.width() > 0x7fff || pixels.height() > 0x7fff) {
        return nullptr;
    }
    auto segment = std::make_unique<Segment>();
    segment->connection = pixels_.connection;
    segment->pixels = pixels;
    segment->ratio = ratio;
    const std::size_t bytes = static_cast<std::size_t>(pixels.width()) * pixels.height() * 4;
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) {
        return nullptr;
    }
    void* memory = shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    segment->memory = memory;
    const xcb_shm_seg_t id = xcb_generate_id(pixels_.connection);
    xcb_generic_error_t* error =
        xcb_request_check(pixels_.connection, xcb_shm_attach_checked(pixels_.connection, id, shmId, 1));
    // Both sides are attached (or the server refused): the segment goes when both detach.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        return nullptr;
    }
    segment->id = id;
    segment->image =
        QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(), pixels.width() * 4, pixels_.imageFormat());
    segment->image.setDevicePixelRatio(ratio);
    segment->painter.begin(&segment->image);
    ++counters_.segments;
    segment_ = std::move(segment);
    return segment_.get();
}

QRect ShmWindowPresenter::onScreenRect() const {
    const QScreen* screen = window_.screen();
    if (!screen) {
        return window_.rect();
    }
    return screen->virtualGeometry().translated(-window_.mapToGlobal(QPoint())) & window_.rect();
}

QRegion ShmWindowPresenter::undrawnOnScreen() const {
    return segment_ ? undrawn_ & onScreenRect() : QRegion();
}

void ShmWindowPresenter::releaseSegment() {
    if (!segment_) {
        return;
    }
    // The detach is handled after the last put, so the server has read the frame by then; the next
    // frame writes into memory of its own and need not wait for it.
    segment_.reset();
    putPending_ = false;
    xcb_flush(pixels_.connection);
}

bool ShmWindowPresenter::present(const QRegion& region, const Paint& paint) {
    Segment* segment = segmentForWindow();
    if (!segment) {
        return false;
    }
    if (segment->isFresh) {
        undrawn_ = window_.rect();
    }
    // What lies off every screen is not drawn: a palette far longer than its display would otherwise
    // draw all of its cells on each whole frame. It is drawn once a frame finds it on screen. A
    // window shaped from its frames draws whole: its shape follows every pixel it drew.
    const QRect onScreen = shape_.isShaping() ? window_.rect() : onScreenRect();
    const QRect rect = (region.boundingRect() | (undrawn_ & onScreen).boundingRect()) & onScreen;
    if (rect.isEmpty()) {
        return true;
    }
    undrawn_ -= rect;
    awaitLastPut();
    const QRect pixels = devicePixels(rect, segment->ratio) & QRect(QPoint(), segment->pixels);
    // Left for the frame's first drawing to settle where the last frame's did: that one writes most
    // of them whole (see UnclearedPixels).
    // A new segment's memory reads as transparent: the system gives it zeroed.
    const FrameDrawing drawing = drawFrame(
        segment->image, pixels, firstDrawingSettles_, [&] { paint(segment->painter, rect); }, segment->isFresh);
    counters_.leftUncleared += drawing.leftUncleared ? 1 : 0;
    counters_.repaints += drawing.drawnAgain ? 1 : 0;
    firstDrawingSettles_ = drawing.settled;
    segment->isFresh = false;
    if (pixels_.hasAlpha()) {
        shape_.frameDrawn(segment->image, pixels);
    }
    ++counters_.frames;

    const xcb_void_cookie_t put = xcb_shm_put_image(
        pixels_.connection, pixels_.window, context_, static_cast<std::uint16_t>(segment->pixels.width()),
        static_cast<std::uint16_t>(segment->pixels.height()), static_cast<std::uint16_t>(pixels.left()),
        static_cast<std::uint16_t>(pixels.top()), static_cast<std::uint16_t>(pixels.width()),
        static_cast<std::uint16_t>(pixels.height()), static_cast<std::int16_t>(pixels.left()),
        static_cast<std::int16_t>(pixels.top()), pixels_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->id, 0);
    putSequence_ = put.sequence;
    ++counters_.puts;
    putPending_ = true;
    xcb_flush(pixels_.connection);
    return true;
}

} // namespace zelmar::platform::qt
