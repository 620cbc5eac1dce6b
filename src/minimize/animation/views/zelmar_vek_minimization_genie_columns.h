#pragma once

// ZelmarVekMinimizationGenieColumns: puts a side palette's genie strips together device column
// by device column and draws them. A strip whose cuts lie along the device's columns sends every
// device column to one column of its slice, affinely, so each pixel is that column's sample at one
// row, by nearest sample as the line copies of top and bottom palettes take it.
//
// - `add` takes one strip at a time and says whether it can draw it; a strip mirrored across the
//   flight, or whose map has no inverse, is left to the caller. `draw` draws what was added since
//   the last `draw` and forgets it.
// - Coordinates are device pixels: `draw` needs a painter whose whole transform is the identity.
//   It draws only inside the painter's clip and its device's, and where the painter draws into
//   an image with its plain blend, straight into that image's pixels.
// - The image is one of 32 bits a pixel (`canDraw`), read straight from its bits.
// - Keeps its buffers from frame to frame, so that a flight allocates them once. Main thread only.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationGenieColumns {
public:
    // The strip's two cuts in device pixels, each from its top to its bottom.
    struct Cuts {
        QPointF nearTop, nearBottom, farTop, farBottom;
    };

    static bool canDraw(const QImage& image);

    // `slice` is the strip's part of `image` (image pixels), `toDevice` its projective map from
    // there into device pixels.
    bool add(const QImage& image, const QRectF& slice, const QTransform& toDevice, const Cuts& cuts);
    void draw(QPainter& painter, const QImage& image);

private:
    // One device column: its pixels from `top` up to `bottom` show source column `source`, at the
    // source row `row` (16.16 fixed point) for `top` and `step` more for each pixel below it.
    struct Column {
        int x = 0;
        int top = 0;
        int bottom = 0;
        std::int32_t source = 0;
        std::int32_t row = 0;
        std::int32_t step = 0;
    };

    // The columns' part inside `part` (device pixels), one entry per device column from its left.
    void fillTable(const QRect& part);

    std::vector<Column> columns_;
    // The columns of a part of a frame, one entry per device column from the part's left edge (a
    // column without pixels has no span), in arrays of their own so that a row reads each contiguously.
    // `rows_` advances as rows are copied.
    std::vector<std::int32_t> tops_;
    std::vector<std::int32_t> spans_;
    std::vector<std::int32_t> sources_;
    std::vector<std::int32_t> rows_;
    std::vector<std::int32_t> steps_;
    QImage band_;
};

} // namespace zelmar
