#pragma once

// PaletteGhostView: the pointer side of a concealed palette's ghost window. The ghost ignores mouse
// events so clicks reach what lies below it; it still notices the pointer arriving over its frame,
// leaving it, and a drag carried onto it, and reports each through its callbacks. It watches the
// pointer through the platform's local and global monitors (events for our windows and for other
// applications alike), so it sees the pointer whichever window is under it.
// - Entry reports whether Shift was held at that moment; a drag (a dragged event with a button held)
//   that enters reports `onDragEntered` once per entry.
// - The monitors live exactly as long as the view. Main thread only; handlers hold it weakly.

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteGhostView : public std::enable_shared_from_this<PaletteGhostView> {
public:
    static std::shared_ptr<PaletteGhostView> create(const platform::OwnWindow& window, platform::PointerInput& pointer);
    ~PaletteGhostView();
    PaletteGhostView(const PaletteGhostView&) = delete;
    PaletteGhostView& operator=(const PaletteGhostView&) = delete;

    std::function<void(Point, bool shiftDown)> onPointerEntered;
    std::function<void(Point)> onPointerExited;
    std::function<void()> onDragEntered;

    bool isPointerInside() const { return inside_; }
    // Judges the pointer against the window's current frame (after the frame moved).
    void handlePointer(const platform::InputEvent& event);

private:
    PaletteGhostView(const platform::OwnWindow& window, platform::PointerInput& pointer)
        : window_(window), pointer_(pointer) {}
    void install();

    const platform::OwnWindow& window_;
    platform::PointerInput& pointer_;
    std::optional<platform::MonitorToken> localMonitor_;
    std::optional<platform::MonitorToken> globalMonitor_;
    bool inside_ = false;
};

} // namespace zelmar
