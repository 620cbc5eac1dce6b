#pragma once

// Our own scaler for the draw icon views make most: a premultiplied image scaled by a factor from
// 1/2 to 8 (magnified icons lie between the bitmaps prepared for them) into a rectangle, laid
// source-over onto the raster image the painter draws on. It gives the pixels of Qt's smooth
// drawImage with unsmoothed edges (the device pixels Qt fills, the point each samples, the
// bilinear weights and roundings of Qt's raster engine, its source-over), but writes the device's
// pixels itself: no spans, no fetch buffer, no hand-off to Qt's thread pool, and only where the
// image's visible part reaches.
//
// It draws when the painter allows writing its device straight (`plateDevice`: a raster image, a
// scale of 1 or 2, normal composition at full opacity), its clip is a rectangle whose edges either
// lie a pixel clear of the draw or on whole device pixels, and the draw is one Qt makes with its
// two-step bilinear sampling; otherwise it draws nothing and answers false, and the caller draws
// through Qt.

#include <QImage>
#include <QRect>

class QPainter;
class QRectF;

namespace zelmar::ui {

// Whether our own drawing reads `image`'s pixels: premultiplied ARGB32, or premultiplied RGBA8888
// (the layout of our own bitmaps, which Qt draws over without a copy).
bool isPremultipliedSource(const QImage& image);
// Draws `image` (as above, fully transparent outside `visible`) into `rect` as above; false when
// it cannot.
bool drawScaledOntoDevice(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible);

} // namespace zelmar::ui
