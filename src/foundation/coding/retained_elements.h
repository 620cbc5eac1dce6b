#pragma once

// RetainedElements: the elements of a stored list that this version could not read, each kept
// as it was stored together with its position in the stored list.
//
// A record that reads a list element by element keeps these beside the readable elements and
// hands them to `restoringRetainedElements` when it writes the list again, so that an element
// written by a newer version, or damaged in a way a later version may repair, is never lost by
// a read and a write of this version. Each element goes back to its stored position, or to the
// end when the list has become shorter; the readable elements keep their own order.

#include <cstddef>
#include <vector>

#include "foundation/plist/plist_value.h"

namespace zelmar {

struct RetainedElement {
    std::size_t position = 0;
    PlistValue rawValue;

    bool operator==(const RetainedElement&) const = default;
};

using RetainedElements = std::vector<RetainedElement>;

// `array` with each retained element inserted at its position (clamped to the end), in order.
PlistArray restoringRetainedElements(PlistArray array, const RetainedElements& retained);

// The readable elements of a list read element by element, and the ones that were not.
template <typename T> struct LenientElements {
    std::vector<T> elements;
    RetainedElements unreadable;

    bool operator==(const LenientElements&) const = default;
};

} // namespace zelmar
