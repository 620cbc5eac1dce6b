/*
 * Replaces numbers that geometry cannot compute with and remembers the name of each input it
 * replaced. The value methods return a usable number at once and record the name through note, and
 * the destructor writes the collected names as one line. The object must therefore live until the
 * last input has been passed through it.
 */
#include "layout/geometry/geometry_input_repair.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"
#include "model/palettes/palette_appearance.h"

namespace zelmar {

GeometryInputRepair::~GeometryInputRepair() {
    if (names_.empty()) {
        return;
    }
    std::string names;
    for (const std::string& name : names_) {
        names += names.empty() ? name : ", " + name;
    }
    // The operation is held only as a view, so the text given to the constructor must still exist
    // when the object is destroyed.
    Loggers::coordination.error("Palette geometry (%{public}s) replaced unusable inputs: %{public}s",
                                std::string(operation_), names);
}

void GeometryInputRepair::note(std::string_view name) {
    // A list of values (cell frames, item scales) names its field once, however many it repaired.
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
        names_.emplace_back(name);
    }
}

double GeometryInputRepair::length(double value, std::string_view name) {
    if (std::isfinite(value)) {
        return value;
    }
    note(name);
    return 0;
}

double GeometryInputRepair::scale(double value, std::string_view name) {
    if (std::isfinite(value)) {
        return value;
    }
    note(name);
    return 1;
}

// A non-finite size is only noted here; the range function supplies the value in either case.
double GeometryInputRepair::iconSize(double value, std::string_view name) {
    if (!std::isfinite(value)) {
        note(name);
    }
    // Out-of-range sizes are clamped silently, as reading a stored appearance does.
    return PaletteAppearance::iconSizeRange(value);
}

// Each coordinate is repaired on its own, so (NaN, 12) becomes (0, 12) and the finite part
// survives.
Point GeometryInputRepair::point(Point value, std::string_view name) {
    if (std::isfinite(value.x) && std::isfinite(value.y)) {
        return value;
    }
    note(name);
    return {std::isfinite(value.x) ? value.x : 0, std::isfinite(value.y) ? value.y : 0};
}

Size GeometryInputRepair::size(Size value, std::string_view name) {
    const Point repaired = point({value.width, value.height}, name);
    return {repaired.x, repaired.y};
}

// Checks only that the four numbers are finite; a negative or zero size passes.
bool isFiniteRect(const Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

Rect GeometryInputRepair::rect(const Rect& value, std::string_view name) {
    if (isFiniteRect(value)) {
        return value;
    }
    note(name);
    const auto zeroed = [](double part) { return std::isfinite(part) ? part : 0.0; };
    return {zeroed(value.origin.x), zeroed(value.origin.y), zeroed(value.size.width), zeroed(value.size.height)};
}

} // namespace zelmar
