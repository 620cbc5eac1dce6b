#pragma once

// CoreAnimationFilters: the platform's compositing classes as far as callers can find them at run
// time: the private filter class ("CAFilter") with whether it exists, which class selectors it
// answers, the filter types it advertises and filter objects built by type; the public layer
// classes; and the private layer and object classes found by name ("CABackdropLayer",
// "CASDFLayer", "CASDFElementLayer", "CASDFOutputEffect").
//
// - `filterTypes()` answers none when the call gives no array of texts.
// - `filterWithType` answers null when nothing (or something that is not a filter) comes back.
// - A filter object answers `respondsTo(selector)`, lists its input keys (none when that is not
//   an array of texts) and takes values for keys; every value set moves its change stamp on.
// - `classNamed` answers none for a class the system lacks; `makeLayerOfClass` and
//   `makeObjectOfClass` answer null unless the class exists and is of the needed kind. The public
//   classes always exist.
// Main thread only.

#include "platform/dock/core_animation_layers.h"

#include "foundation/bytes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

using FilterValue = CAValue;

class CAFilterObject {
public:
    virtual ~CAFilterObject() = default;

    virtual const std::string& type() const = 0;
    virtual bool respondsTo(std::string_view selector) const = 0;
    virtual std::optional<std::vector<std::string>> inputKeys() const = 0;
    virtual void setValue(std::string_view key, FilterValue value) = 0;
    virtual std::optional<FilterValue> value(std::string_view key) const = 0;

    std::uint64_t changeStamp() const { return stamp_; }

protected:
    void didChangeValue() { stamp_ = nextCAChangeStamp(); }

private:
    std::uint64_t stamp_ = nextCAChangeStamp();
};

class CoreAnimationFilters {
public:
    virtual ~CoreAnimationFilters() = default;

    // The class named "CAFilter" exists and descends from the root object class.
    virtual bool hasFilterClass() const = 0;
    virtual bool classRespondsTo(std::string_view selector) const = 0;
    virtual std::optional<std::vector<std::string>> filterTypes() const = 0;
    virtual std::shared_ptr<CAFilterObject> filterWithType(std::string_view type) = 0;

    virtual std::shared_ptr<CALayer> makeLayer() = 0;
    virtual std::shared_ptr<CAGradientLayer> makeGradientLayer() = 0;

    virtual std::shared_ptr<const CAClass> classNamed(std::string_view name) const = 0;
    // A new instance made with the class's plain initialiser.
    virtual std::shared_ptr<CALayer> makeLayerOfClass(std::string_view name) = 0;
    virtual std::shared_ptr<CAObject> makeObjectOfClass(std::string_view name) = 0;
};

} // namespace zelmar::platform
