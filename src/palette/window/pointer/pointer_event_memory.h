#pragma once

// PointerEventMemory: how a palette window judges one physical pointer event once. The same motion
// event often reaches the window twice, through the local monitor and then through the hosting
// view's tracking area; the first arrival's hover sample (with its cached hover answer and window
// queries) is kept under the event's key, and the second arrival reuses it.
//
// - Only motion events (moved and the three dragged types) have a key; other events never become
//   pending and never reuse anything.
// - A local-monitor motion event becomes pending; a tracking-area event consumes it; a global
//   monitor event clears it.
// Main thread only.

#include "palette/window/auto_hide/palette_hover_eligibility.h"
#include "palette/window/pointer/global_pointer_sample.h"

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelmar {

enum class PointerEventSource { localMonitor, globalMonitor, trackingArea };

// "local monitor", "global monitor", "tracking area".
std::string_view pointerEventSourceName(PointerEventSource source);

struct PointerEventKey {
    std::int64_t number = 0;
    double timestamp = 0;
    platform::EventType type = platform::EventType::mouseMoved;
    std::int64_t windowNumber = 0;
    Point location;
    platform::ModifierFlags modifiers;

    bool operator==(const PointerEventKey&) const = default;

    static std::optional<PointerEventKey> of(const platform::InputEvent& event);
};

// The pressed-button rule: a whole-palette drag or any pressed button holds; with none pressed, only
// a dragged event type does. `type` is the event's, else the hover sample's; `pressedMouseButtons`
// the global sample's, else the platform's.
bool isPointerButtonHeld(std::optional<platform::EventType> type, bool isDraggingPalette,
                         std::uint32_t pressedMouseButtons);

class PointerEventMemory {
public:
    struct Arrival {
        PointerHoverSample sample;
        bool reused = false;
    };

    // Steps on arrival: the sample to judge the event with, reused or new. `pointerLocation` is the
    // hosting view's current pointer location, used when there is no global sample.
    Arrival arrive(const platform::InputEvent& event, PointerEventSource source, GlobalPointerSample* global,
                   Point pointerLocation);
    // After the event was handled: `current` is the window's hover sample as it stands now.
    void finish(const platform::InputEvent& event, PointerEventSource source,
                const std::optional<PointerHoverSample>& current, const PointerHoverSample& arrived);
    void forget() { pending_.reset(); }

    bool hasPending() const { return pending_.has_value(); }

private:
    struct Pending {
        PointerEventKey key;
        PointerHoverSample sample;
    };
    std::optional<Pending> pending_;
};

} // namespace zelmar
