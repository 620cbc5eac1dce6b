#pragma once

// DockRefractionLayer: the compositor objects that refract what lies behind the material near its
// edges, like glass: a signed-distance-field layer ("CASDFLayer", named "Tamberlin.refraction",
// with a "CASDFOutputEffect" as its effect) holding one element layer ("CASDFElementLayer",
// "Tamberlin.refraction.shape") in the view's rounded shape, and the "glassBackground" filter that
// draws the refraction from that field. The material view attaches the field to its backdrop and
// appends the filter to the backdrop's filters; its layout frames the shape and sets the inner
// refraction amount and height.
//
// `create` gives none when the system lacks a class, the filter, per-corner radii on the shape or
// one of the filter's required inputs, after one error line on "Tamberlin", "Refraction" saying
// which; nothing is retried here. The three objects never change once made.
// Main thread only.

#include "palette/material/ca_private_support.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace zelmar {

class DockRefractionLayer {
public:
    // The values construction sets on the filter.
    static const std::array<std::pair<std::string_view, double>, 35> fixedInputs;
    // The fixed inputs plus "inputSourceSublayerName" and "inputFaceColorMatrixFillColor".
    static std::array<std::string_view, 37> requiredInputKeys();

    static std::unique_ptr<DockRefractionLayer> create(const CAPrivateSupport& support);

    const std::shared_ptr<platform::CALayer>& field() const { return field_; }
    const std::shared_ptr<platform::CALayer>& shape() const { return shape_; }
    const std::shared_ptr<platform::CAFilterObject>& filter() const { return filter_; }

private:
    DockRefractionLayer(std::shared_ptr<platform::CALayer> field, std::shared_ptr<platform::CALayer> shape,
                        std::shared_ptr<platform::CAFilterObject> filter)
        : field_(std::move(field)), shape_(std::move(shape)), filter_(std::move(filter)) {}

    std::shared_ptr<platform::CALayer> field_;
    std::shared_ptr<platform::CALayer> shape_;
    std::shared_ptr<platform::CAFilterObject> filter_;
};

} // namespace zelmar
