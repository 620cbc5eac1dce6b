#pragma once

// Draws a tree of the platform's compositing layers with QPainter, as the compositor would:
//
// - Each layer, in its superlayer's y-up coordinates, draws its background colour and (for a
//   gradient layer) its axial gradient in its rounded shape, then its sublayers in order of
//   zPosition (stable), then its border inside its bounds along the same shape. A layer that masks
//   to its bounds clips everything to that shape; a mask layer's alpha masks the whole layer; the
//   "plusL" compositing filter adds the layer onto what lies below (plus lighter), any other draws
//   it over. Hidden layers and their sublayers are skipped.
// - Corners: the per-corner radii of the "cornerRadii" value where the layer supports them and its
//   corner radius is 0, else the corner radius; only the masked corners are rounded, circular or
//   continuous as the corner curve says.
// - A "CABackdropLayer" shows what lies behind the root layer (`backdrop`: an image and the part
//   of it behind the root's bounds; mid grey without one), sampled at its "scale" of the painter's
//   pixel density and treated by its filters in order (backdrop_rendering.h).
// - Signed-distance-field layers ("CASDFLayer", "CASDFElementLayer") draw nothing themselves:
//   they are the shapes the glass filter refracts within.
// Main thread only.

#include "platform/dock/core_animation_layers.h"
#include "ui/drawing/materials.h"
#include "ui/drawing/rounded_rectangle.h"

#include <QPainter>
#include <QRectF>

#include <optional>

namespace zelmar::ui {

// `target`: where the root layer's bounds go, in the painter's coordinates. With `backdropStandIn`
// the backdrop layers are filled with that colour instead of what lies behind (ComposedPlate's
// stand-ins).
void renderLayerTree(QPainter& painter, const platform::CALayer& root, const QRectF& target,
                     const std::optional<MaterialBackdrop>& backdrop,
                     const std::optional<QColor>& backdropStandIn = std::nullopt);

// What the backdrop layer `layer` shows over `target` (in the painter's coordinates), as the tree
// draws it for a layer of that size at the root's origin, `backdrop` lying behind `target`.
void renderBackdropLayer(QPainter& painter, const platform::CALayer& layer, const QRectF& target,
                         const std::optional<MaterialBackdrop>& backdrop);

// The radii a layer's corners are drawn with, as seen on screen.
CornerRadii drawnCornerRadii(const platform::CALayer& layer);
CornerStyle drawnCornerStyle(const platform::CALayer& layer);

} // namespace zelmar::ui
