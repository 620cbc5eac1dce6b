#pragma once

// Drawing an image that comes in several pixel sizes (an icon's representations) into a rectangle
// of any size, as icon views do on every frame of a magnification.
//
// - The representation drawn is the smallest one that has at least as many pixels across as the
//   rectangle covers on the device (its width in points times the painter's scale), else the
//   largest: scaling down from far larger artwork costs Qt's smooth scaling time in proportion to
//   the source, and scaling up loses detail.
// - The image is scaled smoothly, but its rectangle's own edges are not anti-aliased, which makes
//   the draw several times cheaper: icon artwork has transparent margins, so the edges never show.
// - An image the rectangle covers within half a device pixel each way is copied one to one onto
//   the nearest whole device pixels (as a layer of its own would be), without filtering: a plain
//   blend of its pixels instead of a filtered scale, made by our own code where it can be
//   (`blendOntoDevice`).
// - Null representations are skipped; with none left nothing is drawn.
// - Given the image's visible bounds, a filtered draw fills only the device rows those reach: the
//   rest is fully transparent and would blend nothing, so the pixels are those of a whole draw.
// - Draws that cover Qt's parallel row count are made in bands below it (the pixels of one draw),
//   each within the caller's clip, so that Qt does not hand them to its thread pool.

#include <QImage>
#include <QRect>

#include <cstddef>
#include <optional>
#include <span>

class QPainter;
class QRectF;

namespace zelmar::ui {

// The representation `drawImageRepresentation` would draw for `devicePixels` across; null when
// there is none.
const QImage* bestRepresentation(std::span<const QImage> representations, double devicePixels);
// The same choice among representations of `widths` pixels across (0 for a null one): its index,
// none when all are null.
std::optional<std::size_t> bestRepresentationIndex(std::span<const int> widths, double devicePixels);

void drawImageRepresentation(QPainter& painter, const QRectF& rect, std::span<const QImage> representations);
// One image in `rect`, as above.
void drawImage(QPainter& painter, const QRectF& rect, const QImage& image);
// The same, for an image whose pixels outside `visible` are all zero (fully transparent).
void drawImage(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible);
// Draws `image` (premultiplied ARGB32 or RGBA8888, fully transparent outside `visible`) into `rect` where that
// covers exactly its pixels at whole device pixels, laid source-over straight into the device the
// painter draws on (`plateDevice`: a raster image, a scale of 1 or 2, normal composition at full
// opacity, a clip Qt cuts at whole pixels there), with the pixels of Qt's own draw; false when it
// cannot, and the caller draws through Qt.
bool blendOntoDevice(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible);
// The smallest rectangle holding every pixel of a premultiplied `image` (ARGB32 or RGBA8888) that
// is not zero; empty when all are; the whole image for other formats.
QRect visibleBounds(const QImage& image);

} // namespace zelmar::ui
