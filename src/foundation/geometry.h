#pragma once

// Point, Size, Rect and EdgeInsets in points (doubles), with the rectangle rules of Core Graphics.
//
// - A Rect is an origin and a size; a negative size is allowed and `standardized()` turns it into
//   the same area with a non-negative size. The edge and size accessors read the standardized
//   rectangle, as CGRectGetMinX and friends do.
// - The null rect (`Rect::null()`, origin at +infinity) is "no rectangle": the intersection of
//   disjoint rects, what insetting past nothing leaves. Union ignores it; every other operation
//   keeps it null. An empty rect (zero width or height) is still a place.
// - `contains(point)` is half-open: the min edges are inside, the max edges are not.
// - `==` compares every field exactly, with no tolerance (NaN is never equal); `equalTo` compares
//   the standardized rects.
// - Two global spaces exist. AppKit space has its origin at the bottom left of the primary display
//   with y up (screens, windows); window-server space has its origin at the top left of the primary
//   display with y down (window lists, events, private Dock calls). Converting takes only the
//   primary display's height: y' = H − y − height.

#include <cmath>
#include <limits>
#include <string>

namespace zelmar {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    // The platform's text form: "(x, y)" with each number as Swift prints a Double.
    std::string description() const;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
    std::string description() const;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
    std::string description() const;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // The accessors are defined here: layout and hit tests call them many times per frame.
    static constexpr Rect null() {
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0};
    }
    static constexpr Rect zero() { return {}; }

    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double midX() const { return minX() + width() / 2; }
    double maxX() const { return minX() + width(); }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double midY() const { return minY() + height() / 2; }
    double maxY() const { return minY() + height(); }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }

    bool isNull() const {
        return origin.x == std::numeric_limits<double>::infinity() ||
               origin.y == std::numeric_limits<double>::infinity();
    }
    // Null, or with a zero width or height.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    Rect standardized() const {
        Rect result = *this;
        if (result.size.width < 0) {
            result.origin.x += result.size.width;
            result.size.width = -result.size.width;
        }
        if (result.size.height < 0) {
            result.origin.y += result.size.height;
            result.size.height = -result.size.height;
        }
        return result;
    }
    // Moves every edge inwards by dx and dy (outwards when negative); null when nothing is left.
    Rect insetBy(double dx, double dy) const;
    // Insets in a y-up space: `top` lowers maxY and `bottom` raises minY.
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    // Null when the rects do not meet; rects that only touch meet in an empty rect.
    Rect intersection(const Rect& other) const;
    // True only when the intersection has an area.
    bool intersects(const Rect& other) const;
    bool contains(Point point) const;
    // True when `other` lies inside, edges included; false when either is null.
    bool contains(const Rect& other) const;
    // The smallest rect on whole numbers that holds this one.
    Rect integral() const;
    bool equalTo(const Rect& other) const;

    bool operator==(const Rect&) const = default;
    // "(x, y, width, height)" as the platform prints a CGRect.
    std::string description() const;
};

// Converts between AppKit space and window-server space, given the primary display's height.
// Each is the inverse of the other.
Rect windowServerRectFromAppKit(const Rect& rect, double primaryDisplayHeight);
Rect appKitRectFromWindowServer(const Rect& rect, double primaryDisplayHeight);
Point windowServerPointFromAppKit(Point point, double primaryDisplayHeight);
Point appKitPointFromWindowServer(Point point, double primaryDisplayHeight);

} // namespace zelmar
