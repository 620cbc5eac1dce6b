#include "foundation/coding/retained_elements.h"

#include <algorithm>

namespace zelmar {

PlistArray restoringRetainedElements(PlistArray array, const RetainedElements& retained) {
    for (const RetainedElement& element : retained) {
        const std::size_t position = std::min(element.position, array.size());
        array.insert(array.begin() + static_cast<std::ptrdiff_t>(position), element.rawValue);
    }
    return array;
}

} // namespace zelmar
