#pragma once

// AutoHideStateMachine: the decisions of a palette that hides at its screen edge. It takes pointer,
// drag, timer, poll and pin events and answers with the effects to carry out (start or cancel a
// timer, reveal, conceal); its owner performs them (the timers as tasks on the monotonic clock) and
// feeds the results back as events. Every event is handled in constant time and never fails; an
// event that does not apply to the current state changes nothing and yields nothing.
//
// Non-finite delays are stored as 0 and non-finite event locations read as 0, with one log line per
// event (see GeometryInputRepair).
//
// Anti-thrash: a reveal caused by the pointer or a drag records its instant, and a pointer exit less
// than `antiThrashThreshold` later is ignored (the palette stays until the poll finds the pointer
// outside); likewise an exit soon after a Shift suppression keeps the machine suppressed.
//
// `autoHideTriggerFrame` gives the invisible zone whose pointer tracking produces the pointer
// events, for the state the machine is in.

#include <optional>
#include <variant>
#include <vector>

#include "display/display_identity.h"
#include "foundation/async/clocks/clock.h"
#include "foundation/geometry.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

struct AutoHideStateMachine {
    enum class State { hidden, suppressed, showDelay, shown, hideDelay, pinnedVisible };

    struct PointerEntered {
        Point location;
        ContinuousInstant timestamp;
        bool shiftDown = false;
        bool operator==(const PointerEntered&) const = default;
    };
    struct PointerExited {
        Point location;
        ContinuousInstant timestamp;
        bool operator==(const PointerExited&) const = default;
    };
    struct ShowDelayFired {
        ContinuousInstant timestamp;
        bool operator==(const ShowDelayFired&) const = default;
    };
    struct PollVerified {
        bool pointerInside = false;
        bool operator==(const PollVerified&) const = default;
    };
    struct DragEntered {
        ContinuousInstant timestamp;
        bool operator==(const DragEntered&) const = default;
    };
    struct Unpin {
        bool pointerInside = false;
        bool operator==(const Unpin&) const = default;
    };
    struct HideDelayFired {
        bool operator==(const HideDelayFired&) const = default;
    };
    struct Pin {
        bool operator==(const Pin&) const = default;
    };
    using Event = std::variant<PointerEntered, PointerExited, ShowDelayFired, PollVerified, DragEntered, Unpin,
                               HideDelayFired, Pin>;

    struct StartShowTimer {
        double seconds = 0;
        bool operator==(const StartShowTimer&) const = default;
    };
    struct StartHideTimer {
        double seconds = 0;
        bool operator==(const StartHideTimer&) const = default;
    };
    struct CancelTimers {
        bool operator==(const CancelTimers&) const = default;
    };
    struct Reveal {
        bool operator==(const Reveal&) const = default;
    };
    struct Conceal {
        bool operator==(const Conceal&) const = default;
    };
    using Effect = std::variant<StartShowTimer, StartHideTimer, CancelTimers, Reveal, Conceal>;

    State state = State::hidden;
    // Seconds between the pointer's arrival and the reveal; 0 or less reveals at once.
    double showDelay = 0;
    // Seconds between the pointer's departure and the conceal; 0 or less conceals at once.
    double hideDelay = 0;
    Duration antiThrashThreshold = std::chrono::milliseconds(500);
    std::optional<Point> lastExitLocation;
    // The last reveal caused by the pointer or a drag.
    std::optional<ContinuousInstant> lastRevealTime;
    std::optional<ContinuousInstant> lastSuppressTime;

    // Updates the machine and returns the effects to perform, in order.
    std::vector<Effect> handle(const Event& event);

    bool operator==(const AutoHideStateMachine&) const = default;

private:
    std::vector<Effect> pointerEntered(const PointerEntered& event);
    std::vector<Effect> pointerExited(const PointerExited& event);
    std::vector<Effect> pollVerified(bool pointerInside);
    bool withinAntiThrash(const std::optional<ContinuousInstant>& since, ContinuousInstant now) const;
};

// Which trigger zone the owner needs: `revealed` while the palette is shown, `suppressed` while the
// machine is suppressed, `concealed` otherwise.
enum class AutoHideTriggerMode { concealed, revealed, suppressed };

// The trigger zone in screen coordinates, for a palette window at `windowFrame`:
// - concealed: an 8-point strip at the screen edge, as long as the palette or a fifth of the edge,
//   centred on the palette and kept inside the edge (on the top edge it covers the menu bar too);
// - revealed: the window grown by 20 points and stretched to the screen edge;
// - suppressed: the smallest rectangle holding the concealed strip and the window.
Rect autoHideTriggerFrame(AutoHideTriggerMode mode, PaletteEdge edge, const DisplaySnapshot& display,
                          const Rect& windowFrame);

} // namespace zelmar
