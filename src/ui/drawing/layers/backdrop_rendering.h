#pragma once

// What a backdrop layer shows: the part of the backdrop image behind it, sampled (bilinear, edges
// clamped) at a chosen pixel density and treated by the layer's filters in order:
//
// | filter            | inputs                         | effect                                       |
// |-------------------|--------------------------------|----------------------------------------------|
// | colorSaturate     | inputAmount                    | saturation (image_filters.h)                 |
// | colorBrightness   | inputAmount                    | brightness added                             |
// | luminanceCurveMap | inputAmount, inputValues       | luminance mapped through the curve           |
// | gaussianBlur      | inputRadius (points)           | Gaussian blur of that deviation              |
// | glassBackground   | inputBlurRadius, inputInner-   | blur, then refraction within the field named |
// |                   | RefractionAmount and -Height   | by inputSourceSublayerName                   |
//
// Refraction: inside the field's element shapes, a point closer than the refraction height to the
// edge shows what lies `amount × profile` points away along the edge's outward normal (negative
// amounts look outwards), the profile falling from 1 at the edge to 0 at the height along a
// quarter circle, as a glass bevel bends light. Unknown filter types change nothing.
// The sampled area reaches three blur deviations beyond the layer, so the blur draws in what lies
// around it, as a live backdrop does.
//
// Colour filters and blurs treat every point alike, so the whole backdrop image is treated once
// per chain, density and image, kept (the last few, process-wide) and cut for each layer: a layer
// that moves or changes size over the same backdrop, as a magnified palette does on every frame,
// costs a cut and its refraction only. Treatments larger than a few million pixels are not kept.

#include "platform/dock/core_animation_layers.h"
#include "ui/drawing/materials.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace zelmar::ui {

struct BackdropPlacement {
    // The backdrop layer's bounds in the root layer's coordinates (points, y down).
    QRectF rectInRoot;
    QSizeF rootSize;
    // Pixels per point of the result.
    double density = 1;
};

// An image of the layer's bounds at the placement's density (its size rounded up).
QImage renderBackdrop(const platform::CALayer& layer, const BackdropPlacement& placement,
                      const std::optional<MaterialBackdrop>& backdrop);

} // namespace zelmar::ui
