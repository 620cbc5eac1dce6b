#pragma once

// CAPrivateSupport: the one place that reaches the private compositing classes by name: the
// backdrop layer that samples what lies behind the window and the filter objects that treat it.
// Each answers nothing (never an error, never a log line) when the system lacks the class, the
// selector or the filter type, so that callers fall back instead of failing.
//
// It also computes the rounded-corner geometry of a layer (each requested radius clamped so that
// the two corners sharing an edge never exceed it) and applies it, with the system's per-corner
// radii when the layer supports them and otherwise one uniform radius. Invalid input and a layer
// without per-corner radii are logged on every call ("Tamberlin", "Geometry"), and the
// computation continues with square corners or the uniform radius.
// Creation and application on the main thread; the computation is pure.

#include "foundation/geometry.h"
#include "platform/dock/core_animation_filters.h"
#include "platform/dock/core_animation_layers.h"

#include <array>
#include <memory>
#include <string_view>

namespace zelmar {

struct CornerGeometry {
    // Each corner's clamped radius as a square size: minXMaxY, maxXMaxY, maxXMinY, minXMinY.
    std::array<Size, 4> radii;
    platform::CACornerMask maskedCorners = 0;
    // The four sizes boxed with the per-corner radii encoding.
    platform::EncodedValue radiiValue;
    // The smallest clamped radius above zero, or 0.
    double uniformRadius = 0;

    bool operator==(const CornerGeometry&) const = default;
};

class CAPrivateSupport {
public:
    explicit CAPrivateSupport(platform::CoreAnimationFilters& coreAnimation) : coreAnimation_(coreAnimation) {}

    platform::CoreAnimationFilters& coreAnimation() const { return coreAnimation_; }

    // A new "CABackdropLayer", or null.
    std::shared_ptr<platform::CALayer> makeBackdropLayer() const;
    // A filter of `type` from "CAFilter"'s "filterWithType:", or null.
    std::shared_ptr<platform::CAFilterObject> makeFilter(std::string_view type) const;

    static CornerGeometry cornerGeometry(Size size, double radius, platform::CACornerMask corners);
    static bool supportsExplicitCornerRadii(const platform::CALayer& layer);
    static void applyCornerGeometry(const CornerGeometry& geometry, platform::CALayer& layer,
                                    platform::CALayerCornerCurve curve);

private:
    platform::CoreAnimationFilters& coreAnimation_;
};

} // namespace zelmar
