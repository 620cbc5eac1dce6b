#pragma once

// VectorArithmetic: what a type needs to be animated, as the declarative framework asks of its
// animatable data: `a + b`, `a - b`, `scaled(a, factor)`, `magnitudeSquared(a)` and `==`, with a
// default-constructed value as zero. The last two are free functions found by argument-dependent
// lookup, so a record of the system (say, a palette's animation values) makes itself animatable by
// declaring them beside it.
//
// Provided here: double, Point, Size and Rect (component-wise), and KeyedVector<K>, the arithmetic
// of a map from identifiers to numbers in which a missing key stands for 0:
// - `a + b`, `a - b`: the result starts as a's entries; every key of b is added to or subtracted
//   from the result's entry (0 when a lacks it). A key only b has thus appears with b's value or its
//   negation.
// - `scaled`: every value times the factor; the keys stay.
// - `==`: every key of either side has an equal value on the other, a missing key counting as 0,
//   so {A: 0} equals {}. NaN is never equal.
// Animating from {A: 1} to {A: 1, B: 1} therefore grows B from 0, and animating back shrinks it to
// 0; the animation ends on the exact target, where B is gone again.

#include "foundation/geometry.h"

#include <concepts>
#include <map>

namespace zelmar {

// The geometry values are animatable component by component. They live beside the types, where
// argument-dependent lookup finds them.
inline Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point scaled(Point value, double factor) {
    return {value.x * factor, value.y * factor};
}
inline double magnitudeSquared(Point value) {
    return value.x * value.x + value.y * value.y;
}

inline Size operator+(Size a, Size b) {
    return {a.width + b.width, a.height + b.height};
}
inline Size operator-(Size a, Size b) {
    return {a.width - b.width, a.height - b.height};
}
inline Size scaled(Size value, double factor) {
    return {value.width * factor, value.height * factor};
}
inline double magnitudeSquared(Size value) {
    return value.width * value.width + value.height * value.height;
}

inline Rect operator+(const Rect& a, const Rect& b) {
    return {a.origin + b.origin, a.size + b.size};
}
inline Rect operator-(const Rect& a, const Rect& b) {
    return {a.origin - b.origin, a.size - b.size};
}
inline Rect scaled(const Rect& value, double factor) {
    return {scaled(value.origin, factor), scaled(value.size, factor)};
}
inline double magnitudeSquared(const Rect& value) {
    return magnitudeSquared(value.origin) + magnitudeSquared(value.size);
}

} // namespace zelmar

namespace zelmar::ui {

// Numbers have no namespace for lookup to search, so these come before the concept that uses them.
inline double scaled(double value, double factor) {
    return value * factor;
}
inline double magnitudeSquared(double value) {
    return value * value;
}

template <class T>
concept VectorArithmetic = std::default_initializable<T> && std::copyable<T> && std::equality_comparable<T> &&
    requires(const T& a, const T& b, double factor) {
    { a + b } -> std::convertible_to<T>;
    { a - b } -> std::convertible_to<T>;
    { scaled(a, factor) } -> std::convertible_to<T>;
    { magnitudeSquared(a) } -> std::convertible_to<double>;
};

template <class Key> struct KeyedVector {
    std::map<Key, double> values;

    friend KeyedVector operator+(const KeyedVector& a, const KeyedVector& b) { return combine(a, b, 1); }
    friend KeyedVector operator-(const KeyedVector& a, const KeyedVector& b) { return combine(a, b, -1); }
    friend KeyedVector scaled(const KeyedVector& value, double factor) {
        KeyedVector result = value;
        for (auto& [key, number] : result.values) {
            number *= factor;
        }
        return result;
    }
    friend double magnitudeSquared(const KeyedVector& value) {
        double sum = 0;
        for (const auto& [key, number] : value.values) {
            sum += number * number;
        }
        return sum;
    }
    friend bool operator==(const KeyedVector& a, const KeyedVector& b) { return covers(a, b) && covers(b, a); }

    // The entry of `key`, 0 when there is none.
    double operator[](const Key& key) const {
        const auto found = values.find(key);
        return found == values.end() ? 0 : found->second;
    }

private:
    static KeyedVector combine(const KeyedVector& a, const KeyedVector& b, double sign) {
        KeyedVector result = a;
        for (const auto& [key, number] : b.values) {
            result.values[key] += sign * number;
        }
        return result;
    }
    // Every entry of `a` equals b's entry for its key (0 when b has none).
    static bool covers(const KeyedVector& a, const KeyedVector& b) {
        for (const auto& [key, number] : a.values) {
            if (!(number == b[key])) {
                return false;
            }
        }
        return true;
    }
};

} // namespace zelmar::ui
