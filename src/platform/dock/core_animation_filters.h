#pragma once

// CoreAnimationFilters: the platform's private compositing filter class ("CAFilter"), as far as
// callers can find it at run time: whether the class exists, which class selectors it answers,
// the filter types it advertises, and filter objects built by type.
//
// - `filterTypes()` answers none when the call gives no array of texts.
// - `filterWithType` answers null when nothing (or something that is not a filter) comes back.
// - A filter object answers `respondsTo(selector)`, lists its input keys (none when that is not
//   an array of texts) and takes values for keys.
// Main thread only.

#include "foundation/bytes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

// A boxed value of a struct type: its type encoding and its bytes.
struct EncodedValue {
    std::string objCType;
    Bytes bytes;

    bool operator==(const EncodedValue&) const = default;
};

using FilterValue = std::variant<bool, double, EncodedValue>;

class CAFilterObject {
public:
    virtual ~CAFilterObject() = default;

    virtual const std::string& type() const = 0;
    virtual bool respondsTo(std::string_view selector) const = 0;
    virtual std::optional<std::vector<std::string>> inputKeys() const = 0;
    virtual void setValue(std::string_view key, FilterValue value) = 0;
    virtual std::optional<FilterValue> value(std::string_view key) const = 0;
};

class CoreAnimationFilters {
public:
    virtual ~CoreAnimationFilters() = default;

    // The class named "CAFilter" exists and descends from the root object class.
    virtual bool hasFilterClass() const = 0;
    virtual bool classRespondsTo(std::string_view selector) const = 0;
    virtual std::optional<std::vector<std::string>> filterTypes() const = 0;
    virtual std::shared_ptr<CAFilterObject> filterWithType(std::string_view type) = 0;
};

} // namespace zelmar::platform
