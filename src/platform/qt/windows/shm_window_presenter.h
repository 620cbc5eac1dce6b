#pragma once

// ShmWindowPresenter: presents the frames of a window that paints on screen (Qt::WA_PaintOnScreen)
// through a MIT-SHM segment of its own, instead of Qt's backing store. Qt's store clears every
// repainted region of a translucent window and, because each frame repaints about where the last
// one was put, waits for a round trip to the X server before each; here a frame clears with plain
// row fills and never waits on the server unless it is still reading the last frame.
//
// Ordering: the server reads a segment while it handles the put, and handles one client's requests
// in order, so anything it sends us once past the put proves the put read. A frame writes into the
// segment only once the server is known to have handled the last put, so it never reads a
// half-drawn frame. The events Qt takes anyway (a pointer move stamped at or after the put) mostly
// tell it already (X11RequestProgress); a frame that finds nothing told asks with a GetInputFocus
// and waits for the reply (`blockedWaits` counts those).
//
// The segment matches the window's size in device pixels and is made anew when that changes, or
// after it was given back while the window showed no change (the server keeps what the window
// shows); the first frame into a new segment covers the whole window on screen. What lies off every
// screen is left undrawn until a frame finds it on screen (`undrawnOnScreen`: after a move). It is marked for removal
// as soon as the server has attached it, so nothing outlives the process.
//
// A translucent window on a screen without a compositing manager is shaped from each frame's drawn
// pixels (WindowShape) before the frame is put. Main thread only.

#include "platform/qt/windows/window_shape.h"
#include "platform/qt/windows/x11_request_progress.h"
#include "platform/qt/windows/x11_window_pixels.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace zelmar::platform::qt {

class ShmWindowPresenter {
public:
    // Draws the window's content inside `rect`, in the window's coordinates, with `painter` (open on
    // the segment's image, its device pixel ratio set, in its initial state; leave it so). `rect`
    // reads as transparent: cleared before, or, where the last frame's first drawing settled its
    // UnclearedPixels, left for this frame's first drawing to settle (painted again over a clear
    // when it does not).
    using Paint = std::function<void(QPainter& painter, const QRect& rect)>;

    struct Counters {
        std::uint64_t frames = 0;
        std::uint64_t puts = 0;
        // Frames that could not tell the server had read the last one, asked it and waited.
        std::uint64_t blockedWaits = 0;
        std::uint64_t segments = 0;
        // Frames whose repainted pixels were left uncleared for their first drawing to settle, and
        // those of them it did not settle, painted again over a clear.
        std::uint64_t leftUncleared = 0;
        std::uint64_t repaints = 0;
    };

    // Whether windows may present this way here: on X, with MIT-SHM, unless
    // ZELMAR_PRESENT_THROUGH_QT=1 asks for Qt's backing store.
    static bool isAvailable();
    // Null when the window's pixels are not laid out as a QImage's (see X11WindowPixels) or off X.
    static std::unique_ptr<ShmWindowPresenter> forWindow(QWidget& window);

    ~ShmWindowPresenter();
    ShmWindowPresenter(const ShmWindowPresenter&) = delete;
    ShmWindowPresenter& operator=(const ShmWindowPresenter&) = delete;

    // Paints `region` of the window, within its on-screen part, and what of that part was not drawn
    // since the segment was made, and puts it on screen. False when no segment could be made: the
    // window then has to paint through Qt.
    bool present(const QRegion& region, const Paint& paint);

    // Gives the segment back; the next frame makes a new one. For a window that shows no change for
    // a while: its segment is as large as the window, room for a magnified palette included.
    void releaseSegment();
    bool holdsSegment() const { return segment_ != nullptr; }
    // The part of the window now on screen that no frame into the segment drew (a move brought it
    // on screen); the owner repaints it, since under a compositor X tells of no exposure.
    QRegion undrawnOnScreen() const;

    const Counters& counters() const { return counters_; }
    // The X window it puts into: the window's native window when the presenter was made.
    std::uint32_t nativeWindow() const { return pixels_.window; }

private:
    struct Segment;

    ShmWindowPresenter(QWidget& window, X11WindowPixels pixels);
    // A segment of the window's device size, made anew when that changed; null when none can be made.
    Segment* segmentForWindow();
    // The window's part on the screens' virtual desktop, in its coordinates.
    QRect onScreenRect() const;
    // Returns once the server has read the last frame put.
    void awaitLastPut();

    QWidget& window_;
    X11WindowPixels pixels_;
    std::uint32_t context_ = 0;
    std::unique_ptr<Segment> segment_;
    X11RequestProgress progress_;
    // The sequence number of the last put, while the server is not yet known to have read it.
    std::uint32_t putSequence_ = 0;
    bool putPending_ = false;
    // The last frame's first drawing settled the pixels left uncleared for it.
    bool firstDrawingSettles_ = false;
    Counters counters_;
    WindowShape shape_;
    // What no frame into the segment drew yet, in the window's coordinates.
    QRegion undrawn_;
};

} // namespace zelmar::platform::qt
