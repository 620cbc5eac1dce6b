#pragma once

// UnclearedPixels: the rectangle of an image's pixels that a frame drawn into it repaints, which
// reads as transparent when the frame starts but may be left holding what an earlier frame drew
// there, for the frame's first drawing to settle: a palette's plate, which covers most of it and
// writes each of its pixels whole, writes them once instead of over a clear of them. Settling
// clears whatever the drawing does not write whole, before anything else draws. Whoever draws the
// frame holds it open while the frame is drawn and sees afterwards whether the first drawing
// settled it; until then `in` finds it for the image. One frame at a time, main thread only.

#include <QImage>
#include <QRect>

#include <span>

namespace zelmar::platform::qt {

class UnclearedPixels {
public:
    // `pixels` of `image` (within it), left as they are.
    UnclearedPixels(QImage& image, const QRect& pixels);
    ~UnclearedPixels();
    UnclearedPixels(const UnclearedPixels&) = delete;
    UnclearedPixels& operator=(const UnclearedPixels&) = delete;

    // Those of the frame being drawn into `image`, until a drawing settles them.
    static UnclearedPixels* in(const QImage& image);

    const QRect& pixels() const { return pixels_; }
    // Clears them all now, by whoever draws the frame; the first drawing may still settle them.
    void clear();
    // Tells that they read as transparent already (an image just made, zeroed by the system):
    // clearing them costs nothing then, and the first drawing may still settle them.
    void knownClear() { clear_ = true; }
    // By the frame's first drawing: clears them but for `written` (rectangles within them that do
    // not overlap), which the drawing writes whole before anything else draws.
    void settle(std::span<const QRect> written = {});
    bool settledByDrawing() const { return settled_; }

private:
    void clearAllBut(std::span<const QRect> written);

    QImage& image_;
    QRect pixels_;
    bool clear_ = false;
    bool settled_ = false;
};

// How one frame was drawn by `drawFrame`.
struct FrameDrawing {
    bool leftUncleared = false; // the pixels were left for its first drawing to settle
    bool drawnAgain = false;    // that drawing did not settle them: drawn again over a clear
    bool settled = false;       // its first drawing settled them, so the next frame may leave them
};

// One frame drawn by `paint` into `pixels` of `image`, whose pixels stay between frames: left for
// the frame's first drawing to settle when the last frame's did (`lastSettled`), else cleared
// first; and when left but not settled, drawn again over a clear, so nothing of the last frame shows.
// Pixels that read as transparent already (`isClear`: a new image the system zeroed) are neither
// cleared nor drawn again: a clear of a new segment of shared memory touched every page of it.
template <class Paint>
FrameDrawing drawFrame(QImage& image, const QRect& pixels, bool lastSettled, Paint&& paint, bool isClear = false) {
    UnclearedPixels uncleared(image, pixels);
    FrameDrawing drawing;
    if (isClear) {
        uncleared.knownClear();
        paint();
        drawing.settled = uncleared.settledByDrawing();
        return drawing;
    }
    drawing.leftUncleared = lastSettled;
    if (!lastSettled) {
        uncleared.clear();
    }
    paint();
    if (lastSettled && !uncleared.settledByDrawing()) {
        uncleared.clear();
        paint();
        drawing.drawnAgain = true;
    }
    drawing.settled = uncleared.settledByDrawing();
    return drawing;
}

} // namespace zelmar::platform::qt
