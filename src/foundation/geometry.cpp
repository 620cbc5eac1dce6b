/*
 * Implements the rectangle arithmetic, the text forms and the conversion between the two global
 * coordinate spaces. Most rectangle operations deal with null first, then standardize, so that the
 * edge arithmetic can assume non-negative sizes. Their results are new values; no operation
 * changes its operands.
 */
#include "foundation/geometry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "foundation/double_description.h"

namespace zelmar {

namespace {

// Mirrors a rect across the horizontal middle of the primary display; the map is its own inverse.
Rect flipped(const Rect& rect, double primaryDisplayHeight) {
    // Subtracting an infinite y would give minus infinity, which isNull() does not recognise, so
    // null is passed through untouched.
    if (rect.isNull()) {
        return rect;
    }
    const Rect area = rect.standardized();
    // The height is subtracted too because the origin moves to the opposite horizontal edge. With
    // a display height of 1000, y 100 and height 200 give 700, and 1000 - 700 - 200 gives 100
    // again.
    return {area.origin.x, primaryDisplayHeight - area.origin.y - area.size.height, area.size.width, area.size.height};
}

} // namespace

std::string Point::description() const {
    return fmt::format("({}, {})", doubleDescription(x), doubleDescription(y));
}

std::string Size::description() const {
    return fmt::format("({}, {})", doubleDescription(width), doubleDescription(height));
}

std::string EdgeInsets::description() const {
    return fmt::format("NSEdgeInsets(top: {}, left: {}, bottom: {}, right: {})", doubleDescription(top),
                       doubleDescription(left), doubleDescription(bottom), doubleDescription(right));
}

Rect Rect::insetBy(double dx, double dy) const {
    // EdgeInsets lists top, left, bottom, right, hence dy and dx in turn.
    return insetBy(EdgeInsets{dy, dx, dy, dx});
}

Rect Rect::insetBy(const EdgeInsets& insets) const {
    if (isNull()) {
        return *this;
    }
    const Rect area = standardized();
    const Rect result(area.origin.x + insets.left, area.origin.y + insets.bottom,
                      area.size.width - insets.left - insets.right, area.size.height - insets.top - insets.bottom);
    // Tested on the raw result, since a negative size would otherwise be read as a valid rect
    // extending the other way. A width of 10 inset by 5 on each side leaves an empty rect of width
    // 0; inset by 6 it would be -2, so the result is null.
    return result.size.width < 0 || result.size.height < 0 ? null() : result;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) {
        return *this;
    }
    const Rect area = standardized();
    return {area.origin.x + dx, area.origin.y + dy, area.size.width, area.size.height};
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) {
        return other;
    }
    if (other.isNull()) {
        return *this;
    }
    // Each rectangle standardized once; the edges are what minX() and maxX() give.
    const Rect a = standardized();
    const Rect b = other.standardized();
    // Empty rects take part: (0, 0, 10, 10) joined with (20, 20, 0, 0) gives (0, 0, 20, 20).
    const double x = std::min(a.origin.x, b.origin.x);
    const double y = std::min(a.origin.y, b.origin.y);
    // Standardizing changes only the sign of a size, so fabs of the original sizes matches the
    // widths and heights of a and b.
    return {x, y, std::max(a.origin.x + std::fabs(size.width), b.origin.x + std::fabs(other.size.width)) - x,
            std::max(a.origin.y + std::fabs(size.height), b.origin.y + std::fabs(other.size.height)) - y};
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return null();
    }
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x1 = std::max(a.origin.x, b.origin.x);
    const double x2 = std::min(a.origin.x + std::fabs(size.width), b.origin.x + std::fabs(other.size.width));
    const double y1 = std::max(a.origin.y, b.origin.y);
    const double y2 = std::min(a.origin.y + std::fabs(size.height), b.origin.y + std::fabs(other.size.height));
    // The comparison is strict so that touching rects are kept: spans 0 to 10 and 10 to 20 give x1
    // = x2 = 10 and a width of 0. A gap on either axis is enough for null.
    if (x1 > x2 || y1 > y2) {
        return null();
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

bool Rect::intersects(const Rect& other) const {
    // isEmpty() covers both null and zero-area results, so rects that share just an edge do not
    // intersect.
    return !intersection(other).isEmpty();
}

// Hit tests run for every pointer move over many rects: each rect is standardized once.
bool Rect::contains(Point point) const {
    if (isNull()) {
        return false;
    }
    const Rect area = standardized();
    // Because the max edges are excluded, a point on the border between two adjacent rects belongs
    // to only one of them, and an empty rect contains no point.
    return point.x >= area.origin.x && point.x < area.origin.x + area.size.width && point.y >= area.origin.y &&
           point.y < area.origin.y + area.size.height;
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) {
        return false;
    }
    const Rect area = standardized();
    const Rect inner = other.standardized();
    // Unlike the point test, the max edges are inclusive here, so a rect contains itself.
    return inner.origin.x >= area.origin.x && inner.origin.x + inner.size.width <= area.origin.x + area.size.width &&
           inner.origin.y >= area.origin.y && inner.origin.y + inner.size.height <= area.origin.y + area.size.height;
}

Rect Rect::integral() const {
    if (isNull()) {
        return *this;
    }
    // The edges are rounded outwards and the size is derived from them. (0.5, 0.5, 1, 1) spans 0.5
    // to 1.5 and becomes (0, 0, 2, 2); rounding the size by itself would give 1 and cut off part
    // of the area.
    const double x = std::floor(minX());
    const double y = std::floor(minY());
    return {x, y, std::ceil(maxX()) - x, std::ceil(maxY()) - y};
}

bool Rect::equalTo(const Rect& other) const {
    // Null rects count as equal whatever their other fields hold, so they are settled before the
    // fields are compared.
    if (isNull() || other.isNull()) {
        return isNull() && other.isNull();
    }
    // Two spellings of one area match: (10, 10, -10, -10) equals (0, 0, 10, 10).
    return standardized() == other.standardized();
}

std::string Rect::description() const {
    // Prints the stored fields without standardizing, so a negative size stays visible.
    return fmt::format("({}, {}, {}, {})", doubleDescription(origin.x), doubleDescription(origin.y),
                       doubleDescription(size.width), doubleDescription(size.height));
}

// Both directions share one formula; the two names let a call show which space its argument is in.
Rect windowServerRectFromAppKit(const Rect& rect, double primaryDisplayHeight) {
    return flipped(rect, primaryDisplayHeight);
}

Rect appKitRectFromWindowServer(const Rect& rect, double primaryDisplayHeight) {
    return flipped(rect, primaryDisplayHeight);
}

// Not for the origin of a rect: a point has no height to subtract. At display height 1000, a rect
// with y 100 and height 200 converts to y 700, while its origin taken as a point gives 900.
Point windowServerPointFromAppKit(Point point, double primaryDisplayHeight) {
    return {point.x, primaryDisplayHeight - point.y};
}

Point appKitPointFromWindowServer(Point point, double primaryDisplayHeight) {
    return {point.x, primaryDisplayHeight - point.y};
}

} // namespace zelmar
