#pragma once

// Blend modes the views composite with: normal (source over), plus-lighter and plus-darker, the
// platform's additive modes. On premultiplied colour c and alpha a, per channel, S the source and D
// what is already drawn:
// - plus-lighter: R = min(1, S + D), alpha likewise; Qt's Plus composition mode is exactly this.
// - plus-darker: Rc = max(0, Sc + Dc − Sa·Da), Ra = Sa + Da − Sa·Da. For opaque colours this is the
//   platform's max(0, S + D − 1) (darkens by how far the source falls short of white); a
//   transparent source leaves D, a transparent destination takes S. Qt has no such mode, so it is
//   composed here pixel by pixel.
//
// `blendImage` composites whole images. `paintBlended` runs a drawing with a blend mode on a
// painter: normal and plus-lighter straight on any device, plus-darker through a layer composited
// into the painter's image device, so it needs one (a widget that paints through an image, an
// offscreen image); on another device it draws with normal blending.

#include <QImage>
#include <QPoint>

#include <functional>

class QPainter;

namespace zelmar::ui {

enum class BlendMode { normal, plusLighter, plusDarker };

// Composites `source` onto `destination` with its top left at `origin` (pixels). Both are converted
// to premultiplied ARGB32 as needed; `destination` stays in that format.
void blendImage(QImage& destination, const QImage& source, QPoint origin, BlendMode mode);

void paintBlended(QPainter& painter, BlendMode mode, const std::function<void(QPainter&)>& draw);

} // namespace zelmar::ui
