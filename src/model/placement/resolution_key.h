#pragma once

// ResolutionKey: the text that names one screen resolution ("1440x900@2x": width, "x", height,
// "@", scale, "x", each number as "%g" prints it). Placements are filed per resolution under it.
//
// A key is never empty; `make` refuses the empty text and takes any other text unchanged without
// checking its form, because stored data may hold keys written by other versions. It is stored as
// its bare text, and as the key itself where it keys a stored dictionary.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "foundation/coding/coding_key.h"
#include "foundation/coding/coding_traits.h"
#include "foundation/geometry.h"

namespace zelmar {

class PlistValue;

class ResolutionKey {
public:
    ResolutionKey(double width, double height, double scale);
    static std::optional<ResolutionKey> make(std::string rawValue);

    const std::string& rawValue() const { return rawValue_; }
    // Width and height read back from the text; none unless it has the form "<w>x<h>@<scale>"
    // (empty pieces dropped, the scale not examined) with decimal numbers for width and height.
    std::optional<Size> pointSize() const;

    auto operator<=>(const ResolutionKey&) const = default;
    bool operator==(const ResolutionKey&) const = default;

private:
    explicit ResolutionKey(std::string rawValue) : rawValue_(std::move(rawValue)) {}

    std::string rawValue_;
};

template <> struct PlistCoding<ResolutionKey> {
    static ResolutionKey decode(const PlistValue& value, const CodingPath& path);
    static PlistValue encode(const ResolutionKey& key);
};

} // namespace zelmar

template <> struct std::hash<zelmar::ResolutionKey> {
    std::size_t operator()(const zelmar::ResolutionKey& key) const noexcept {
        return std::hash<std::string>()(key.rawValue());
    }
};
