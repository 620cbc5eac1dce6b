/*
 * Looks up compositing classes by name before using them, and turns a size, radius and corner mask
 * into radii that fit the layer. The computed geometry carries both the four encoded radii and one
 * fallback radius; applying it probes the layer to choose between them. The mask table, the index
 * enum and the radii arrays share one corner order and must change together.
 */
#include "palette/material/ca_private_support.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {
namespace {

// The corners in the order of CornerGeometry's radii.
constexpr std::array<platform::CACornerMask, 4> kCornerOrder = {
    platform::kCALayerMinXMaxYCorner, platform::kCALayerMaxXMaxYCorner, platform::kCALayerMaxXMinYCorner,
    platform::kCALayerMinXMinYCorner};
// Indices into kCornerOrder and the radii arrays, so the order must be the same as there.
enum Corner : std::size_t { minXMaxY, maxXMaxY, maxXMinY, minXMinY };

bool isValidLength(double length) {
    // NaN and infinity fail; zero passes.
    return std::isfinite(length) && length >= 0;
}

} // namespace

std::shared_ptr<platform::CALayer> CAPrivateSupport::makeBackdropLayer() const {
    const std::shared_ptr<const platform::CAClass> backdrop = coreAnimation_.classNamed("CABackdropLayer");
    // A class of this name that is not a layer counts as absent.
    if (!backdrop || !backdrop->isKindOfLayer()) {
        return nullptr;
    }
    return coreAnimation_.makeLayerOfClass("CABackdropLayer");
}

std::shared_ptr<platform::CAFilterObject> CAPrivateSupport::makeFilter(std::string_view type) const {
    if (!coreAnimation_.hasFilterClass() || !coreAnimation_.classRespondsTo("filterWithType:")) {
        return nullptr;
    }
    return coreAnimation_.filterWithType(type);
}

CornerGeometry CAPrivateSupport::cornerGeometry(Size size, double radius, platform::CACornerMask corners) {
    const bool valid = isValidLength(size.width) && isValidLength(size.height) && isValidLength(radius);
    if (!valid) {
        Loggers::tamberlinGeometry.error(
            "Invalid corner geometry size %{public}s, radius %{public}f, corners %{public}lu, using square corners",
            size.description(), radius, static_cast<unsigned long>(corners));
    }
    std::array<double, 4> requested{};
    for (std::size_t corner = 0; corner < kCornerOrder.size(); ++corner) {
        // One invalid length squares all four corners. A corner outside the mask asks for 0 and so
        // takes no share of its edges.
        requested[corner] = valid && (corners & kCornerOrder[corner]) != 0 ? radius : 0;
    }
    std::array<double, 4> clamped = requested;
    // Each edge is shared by two corners: together they may not exceed its length.
    const auto clampEdge = [&](Corner first, Corner second, double length) {
        // Counts the requested radii, not the clamped ones, so the order of the four calls does
        // not matter. For 100 by 40 with radius 30, four rounded corners get limits 50 and 20 and
        // end at 20; with only the two MaxY corners, each has its 40 edge to itself and keeps 30.
        const int rounded = (requested[first] > 0 ? 1 : 0) + (requested[second] > 0 ? 1 : 0);
        if (rounded > 0) {
            const double limit = length / rounded;
            clamped[first] = std::min(clamped[first], limit);
            clamped[second] = std::min(clamped[second], limit);
        }
    };
    if (valid) {
        clampEdge(minXMaxY, maxXMaxY, size.width);
        clampEdge(maxXMinY, minXMinY, size.width);
        clampEdge(minXMaxY, minXMinY, size.height);
        clampEdge(maxXMaxY, maxXMinY, size.height);
    }
    CornerGeometry geometry;
    geometry.maskedCorners = corners;
    double smallest = 0;
    for (std::size_t corner = 0; corner < clamped.size(); ++corner) {
        geometry.radii[corner] = {clamped[corner], clamped[corner]};
        // Here 0 means none found yet. Square corners are skipped, or a single one would bring the
        // uniform radius down to 0.
        if (clamped[corner] > 0 && (smallest == 0 || clamped[corner] < smallest)) {
            smallest = clamped[corner];
        }
    }
    geometry.radiiValue = platform::encodeCornerRadii(clamped);
    geometry.uniformRadius = smallest;
    return geometry;
}

bool CAPrivateSupport::supportsExplicitCornerRadii(const platform::CALayer& layer) {
    if (!layer.respondsTo("cornerRadii") || !layer.respondsTo("setCornerRadii:")) {
        return false;
    }
    // Having the selectors is not enough: the present value must be boxed in the encoding that
    // radiiValue is written in. A layer that returns no value, or another kind, counts as
    // unsupported.
    const std::optional<platform::CAValue> current = layer.value("cornerRadii");
    const auto* boxed = current ? std::get_if<platform::EncodedValue>(&*current) : nullptr;
    return boxed && boxed->objCType == platform::kCACornerRadiiEncoding;
}

void CAPrivateSupport::applyCornerGeometry(const CornerGeometry& geometry, platform::CALayer& layer,
                                           platform::CALayerCornerCurve curve) {
    layer.setCornerCurve(curve);
    layer.setMaskedCorners(geometry.maskedCorners);
    if (supportsExplicitCornerRadii(layer)) {
        // Clears a uniform radius left from before, such as by the fallback below, so that only
        // the per-corner radii are set.
        layer.setCornerRadius(0);
        layer.setValue("cornerRadii", geometry.radiiValue);
        return;
    }
    Loggers::tamberlinGeometry.error("Explicit corner radii are unavailable for %{public}s, using uniform radius "
                                     "%{public}f",
                                     layer.className(), geometry.uniformRadius);
    // The mask set above still keeps unselected corners square, and the smallest radius exceeds no
    // rounded corner's own limit.
    layer.setCornerRadius(geometry.uniformRadius);
}

} // namespace zelmar
