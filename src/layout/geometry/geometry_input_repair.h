#pragma once

// GeometryInputRepair: how palette geometry treats values it cannot compute with. Every public
// entry point of the geometry module passes its outside numbers through one repair object, which
// - turns a non-finite length, offset, coordinate or delay into 0;
// - turns a non-finite scale into 1, the scale of a palette that fits;
// - clamps an icon size into its stored range (a non-finite one becomes the default), so that the
//   minimum runtime scale 16 / icon size is always in (0, 1];
// and, when it repaired anything, writes one error line naming the operation and the inputs (each
// name once) when it goes out of scope. Inputs whose non-finite value has a meaning of its own (a
// magnification amount, a transition scale, a body alignment, a gap offset) are handled where they
// are read and never pass through here. Cheap when nothing needs repair: no allocation, no line.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry.h"

namespace zelmar {

bool isFiniteRect(const Rect& rect);

class GeometryInputRepair {
public:
    explicit GeometryInputRepair(std::string_view operation) : operation_(operation) {}
    GeometryInputRepair(const GeometryInputRepair&) = delete;
    GeometryInputRepair& operator=(const GeometryInputRepair&) = delete;
    ~GeometryInputRepair();

    double length(double value, std::string_view name);
    double scale(double value, std::string_view name);
    double iconSize(double value, std::string_view name);
    Point point(Point value, std::string_view name);
    Size size(Size value, std::string_view name);
    Rect rect(const Rect& value, std::string_view name);

    // An input the caller could not use and answered for by a rule of its own (a pointer that
    // means no target, a scale that stretches nothing): it is named in the line all the same.
    void note(std::string_view name);

    bool repairedAny() const { return !names_.empty(); }

private:
    std::string_view operation_;
    // The names of the repaired inputs, in the order met.
    std::vector<std::string> names_;
};

} // namespace zelmar
