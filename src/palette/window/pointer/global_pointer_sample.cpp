/*
 * Puts the window questions of one pointer event to the functions it was given and keeps the
 * answers, so handlers sharing the sample share the queries too.
 */
#include "palette/window/pointer/global_pointer_sample.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

GlobalPointerSample::GlobalPointerSample(platform::InputEvent event, Point point, std::uint32_t pressedMouseButtons,
                                         WindowNumberAtPoint windowNumber, WindowNumbers windowNumbers)
    : event_(std::move(event)), point_(point), pressedMouseButtons_(pressedMouseButtons),
      windowNumber_(std::move(windowNumber)), windowNumbers_(std::move(windowNumbers)) {}

std::int64_t GlobalPointerSample::frontWindowNumber(Point point) {
    // One point is remembered at a time: asking for A, B, then A runs three queries.
    if (cachedFrontWindow_ && cachedFrontWindow_->first == point) {
        return cachedFrontWindow_->second;
    }
    const std::int64_t number = windowNumber_ ? windowNumber_(point) : 0;
    ++frontWindowQueryCount_;
    cachedFrontWindow_ = std::pair{point, number};
    return number;
}

// The result refers to the member itself, so invalidateWindowQueries empties it for a caller still
// holding the reference.
const std::optional<std::vector<std::int64_t>>& GlobalPointerSample::orderedWindowNumbers() {
    if (hasReadWindowNumbers_) {
        return cachedWindowNumbers_;
    }
    // A separate flag is needed because nothing is also an answer: after a failed read, later
    // calls neither ask nor log again until invalidation.
    hasReadWindowNumbers_ = true;
    ++windowOrderQueryCount_;
    cachedWindowNumbers_ = windowNumbers_ ? windowNumbers_() : std::nullopt;
    if (!cachedWindowNumbers_) {
        Loggers::windows.error("Unable to inspect window order for shared pointer delivery at (%{public}f, %{public}f)",
                               point_.x, point_.y);
    }
    return cachedWindowNumbers_;
}

} // namespace zelmar
