#pragma once

// GlobalPointerSample: one pointer event as the global pointer monitor delivers it, with the pointer
// location and buttons of its moment and window-server questions asked lazily: the front window at
// most once per distinct point, the window order at most once per sample. Main thread only; handlers
// borrow it for the length of their call.

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar {

class GlobalPointerSample {
public:
    using WindowNumberAtPoint = std::function<std::int64_t(Point)>;
    using WindowNumbers = std::function<std::optional<std::vector<std::int64_t>>()>;

    GlobalPointerSample(platform::InputEvent event, Point point, std::uint32_t pressedMouseButtons,
                        WindowNumberAtPoint windowNumber, WindowNumbers windowNumbers);

    const platform::InputEvent& event() const { return event_; }
    // Global screen space (y up), where the pointer was when the sample was made.
    Point point() const { return point_; }
    std::uint32_t pressedMouseButtons() const { return pressedMouseButtons_; }

    // The frontmost window of any application at `point`.
    std::int64_t frontWindowNumber(Point point);
    // Every application's windows, front to back; nothing when the window server gave no list.
    const std::optional<std::vector<std::int64_t>>& orderedWindowNumbers();

    // Window frames or ordering changed: the next questions go to the window server again.
    void invalidateWindowQueries() {
        cachedFrontWindow_.reset();
        cachedWindowNumbers_.reset();
        hasReadWindowNumbers_ = false;
    }

    int frontWindowQueryCount() const { return frontWindowQueryCount_; }
    int windowOrderQueryCount() const { return windowOrderQueryCount_; }

private:
    platform::InputEvent event_;
    Point point_;
    std::uint32_t pressedMouseButtons_;
    WindowNumberAtPoint windowNumber_;
    WindowNumbers windowNumbers_;
    std::optional<std::pair<Point, std::int64_t>> cachedFrontWindow_;
    std::optional<std::vector<std::int64_t>> cachedWindowNumbers_;
    bool hasReadWindowNumbers_ = false;
    int frontWindowQueryCount_ = 0;
    int windowOrderQueryCount_ = 0;
};

} // namespace zelmar
