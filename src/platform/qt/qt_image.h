#pragma once

// Images and Qt: our Image as a QImage for painting, menus and drag images, and back. The largest
// representation is taken, with a device pixel ratio that keeps the image's point size. The QImage
// shares that representation's pixels instead of copying them (a write to it copies them first).

#include "foundation/image/image.h"

#include <QImage>

#include <optional>

namespace zelmar::platform::qt {

QImage toQImage(const Image& image);
// One bitmap over its own pixels, one image pixel to a device pixel; null for a drawing.
QImage toQImage(const ImageRepresentation& bitmap);
// Nothing for a null or oversized image.
std::optional<Image> imageFromQImage(const QImage& image);

} // namespace zelmar::platform::qt
