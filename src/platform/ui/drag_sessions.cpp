/*
 * Reduces two operation masks to one bit and passes pasteboard queries on.
 */
#include "platform/ui/drag_sessions.h"

namespace zelmar::platform {

DragOperationMask chosenDragOperation(DragOperationMask answer, DragOperationMask sourceMask) {
    const DragOperationMask shared = answer & sourceMask;
    // Unsigned `~shared + 1` negates, so the AND keeps the lowest set bit: 20 gives 4, and 0 stays
    // 0.
    return shared & (~shared + 1);
}

std::vector<std::string> DraggingInfo::types() const {
    return pasteboardTypes(items);
}

std::vector<Url> DraggingInfo::readFileURLs(bool fileURLsOnly) const {
    return platform::readFileURLs(items, fileURLsOnly);
}

} // namespace zelmar::platform
