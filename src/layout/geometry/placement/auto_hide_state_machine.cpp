/*
 * Decides when an edge palette appears and disappears, and computes the screen rectangle in which
 * the pointer is tracked. `handle` repairs the stored delays, then dispatches on the event type;
 * pointer and poll events go to private methods and the others are decided in place. Handlers
 * update the state themselves and only return effects, so timers and visibility are left to the
 * caller. Instants and the exit location saved by one event steer later ones: they feed the
 * anti-thrash test and filter the next entry. `autoHideTriggerFrame` reads no machine state and is
 * told the mode.
 */
#include "layout/geometry/placement/auto_hide_state_machine.h"

#include <algorithm>
#include <optional>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/placement/edge_geometry.h"

namespace zelmar {
namespace {

// Merges the lambdas into one callable, so `std::visit` picks the handler by event type. An event
// type that no handler accepts fails to compile.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

using Effects = std::vector<AutoHideStateMachine::Effect>;

std::vector<AutoHideStateMachine::Effect> AutoHideStateMachine::handle(const Event& event) {
    // The owner sets the delays before each event, so they are repaired where they are read. A
    // delay that is not finite reveals or conceals at once, as a delay of 0 does.
    GeometryInputRepair repair("AutoHideStateMachine.handle");
    showDelay = repair.length(showDelay, "showDelay");
    hideDelay = repair.length(hideDelay, "hideDelay");
    return std::visit(Overloaded{
                          [&](PointerEntered entered) {
                              // The handler takes its event by value so that the repaired location
                              // can be written into it before `pointerEntered` compares it with
                              // the last exit.
                              entered.location = repair.point(entered.location, "location");
                              return pointerEntered(entered);
                          },
                          [&](PointerExited exited) {
                              exited.location = repair.point(exited.location, "location");
                              return pointerExited(exited);
                          },
                          [this](const ShowDelayFired& fired) -> Effects {
                              // A timer event that arrives after the pointer has left, or after a
                              // drag or pin has taken over, finds another state and is dropped.
                              if (state != State::showDelay) {
                                  return {};
                              }
                              state = State::shown;
                              lastRevealTime = fired.timestamp;
                              return {Reveal{}};
                          },
                          [this](const PollVerified& poll) { return pollVerified(poll.pointerInside); },
                          [this](const DragEntered& drag) -> Effects {
                              // A drag reveals at once, even when Shift suppressed the palette or the show timer runs.
                              if (state != State::hidden && state != State::suppressed && state != State::showDelay) {
                                  return {};
                              }
                              state = State::shown;
                              lastRevealTime = drag.timestamp;
                              // Of the three accepted states only `showDelay` has a timer pending;
                              // cancelling in all of them keeps one answer for every case.
                              return {CancelTimers{}, Reveal{}};
                          },
                          [this](const Unpin& unpin) -> Effects {
                              if (state != State::pinnedVisible) {
                                  return {};
                              }
                              // The palette is already visible, so only the state changes. No
                              // reveal time is recorded, so unpinning does not itself delay a
                              // later exit. With the pointer outside, the conceal skips
                              // `hideDelay`.
                              if (unpin.pointerInside) {
                                  state = State::shown;
                                  return {};
                              }
                              state = State::hidden;
                              return {Conceal{}};
                          },
                          [this](const HideDelayFired&) -> Effects {
                              if (state != State::hideDelay) {
                                  return {};
                              }
                              state = State::hidden;
                              return {Conceal{}};
                          },
                          [this](const Pin&) -> Effects {
                              // Accepted in every state. `lastRevealTime` stays untouched, so a
                              // pin does not open an anti-thrash window.
                              state = State::pinnedVisible;
                              return {CancelTimers{}, Reveal{}};
                          },
                      },
                      event);
}

std::vector<AutoHideStateMachine::Effect> AutoHideStateMachine::pointerEntered(const PointerEntered& event) {
    // The palette has not been concealed yet, so stopping the timer is enough and no `Reveal` is
    // sent. This comes before the location test, so returning at the exact exit point still keeps
    // the palette.
    if (state == State::hideDelay) {
        state = State::shown;
        return {CancelTimers{}};
    }
    // Tracking reports an entry where the pointer just left when the zone moves under it.
    if (state != State::hidden || lastExitLocation == event.location) {
        return {};
    }
    if (event.shiftDown) {
        state = State::suppressed;
        lastSuppressTime = event.timestamp;
        return {};
    }
    if (showDelay > 0) {
        state = State::showDelay;
        return {StartShowTimer{showDelay}};
    }
    state = State::shown;
    lastRevealTime = event.timestamp;
    return {Reveal{}};
}

std::vector<AutoHideStateMachine::Effect> AutoHideStateMachine::pointerExited(const PointerExited& event) {
    // Returns before the exit location is saved, so leaving a pinned palette cannot filter a later
    // entry.
    if (state == State::pinnedVisible) {
        return {};
    }
    // Saved even when the anti-thrash test below then ignores the exit.
    lastExitLocation = event.location;
    switch (state) {
    case State::shown:
        if (withinAntiThrash(lastRevealTime, event.timestamp)) {
            return {};
        }
        if (hideDelay > 0) {
            state = State::hideDelay;
            return {StartHideTimer{hideDelay}};
        }
        state = State::hidden;
        return {Conceal{}};
    case State::showDelay:
        // Nothing has been revealed yet, so the timer is cancelled without a `Conceal`.
        state = State::hidden;
        return {CancelTimers{}};
    case State::suppressed:
        // A late enough exit re-arms the machine; no effect is needed because the palette was not
        // shown.
        if (!withinAntiThrash(lastSuppressTime, event.timestamp)) {
            state = State::hidden;
        }
        return {};
    case State::hidden:
    case State::hideDelay:
    case State::pinnedVisible:
        break;
    }
    return {};
}

// Corrects the state when pointer events and the real pointer position disagree. Unlike an exit, a
// poll that finds the pointer outside a shown palette conceals at once, with neither `hideDelay`
// nor the anti-thrash test.
std::vector<AutoHideStateMachine::Effect> AutoHideStateMachine::pollVerified(bool pointerInside) {
    switch (state) {
    case State::hideDelay:
        // The hide timer is already running and will finish the job.
        if (!pointerInside) {
            return {};
        }
        state = State::shown;
        return {CancelTimers{}};
    case State::shown:
        if (pointerInside) {
            return {};
        }
        state = State::hidden;
        return {Conceal{}};
    case State::suppressed:
        if (!pointerInside) {
            state = State::hidden;
        }
        return {};
    case State::hidden:
    case State::showDelay:
    case State::pinnedVisible:
        break;
    }
    return {};
}

bool AutoHideStateMachine::withinAntiThrash(const std::optional<ContinuousInstant>& since,
                                            ContinuousInstant now) const {
    // False when no instant was recorded. The comparison is strict: at 500 ms, an exit 499 ms
    // after the reveal is ignored and one at 500 ms counts.
    return since && now - *since < antiThrashThreshold;
}

Rect autoHideTriggerFrame(AutoHideTriggerMode mode, PaletteEdge edge, const DisplaySnapshot& display,
                          const Rect& windowFrame) {
    GeometryInputRepair repair("autoHideTriggerFrame");
    std::optional<DisplaySnapshot> storage;
    const DisplaySnapshot& screen = usableDisplay(display, storage, repair);
    const Rect window = repair.rect(windowFrame, "window frame");
    const Rect& frame = screen.frame;
    const Rect& visible = screen.visibleFrame;
    // Y grows upward, so this is the gap above the visible frame less one point, never below 0. A
    // frame top of 900 and a visible top of 875 give 24.
    const double menuBar = std::max(0.0, frame.maxY() - visible.maxY() - 1);

    if (mode == AutoHideTriggerMode::revealed) {
        const Rect grown = window.insetBy(-20, -20);
        // Top and bottom zones reach the full frame, while left and right zones stop at the
        // visible frame.
        switch (edge) {
        case PaletteEdge::top:
            return {grown.minX(), grown.minY(), grown.width(), frame.maxY() - grown.minY()};
        case PaletteEdge::bottom:
            return {grown.minX(), frame.minY(), grown.width(), grown.maxY() - frame.minY()};
        case PaletteEdge::left:
            return {visible.minX(), grown.minY(), grown.maxX() - visible.minX(), grown.height()};
        case PaletteEdge::right:
            break;
        }
        return {grown.minX(), grown.minY(), visible.maxX() - grown.minX(), grown.height()};
    }

    const bool horizontal = isHorizontal(edge);
    // Strips on the top and bottom edges run within the visible width; those on the sides run from
    // the frame's bottom up to the menu bar.
    const double low = horizontal ? visible.minX() : frame.minY();
    const double high = horizontal ? visible.maxX() : frame.maxY() - menuBar;
    // On an edge of 1000, a window of 150 gets a strip of 200 and a window of 600 gets one of 600.
    const double length = std::max(horizontal ? window.width() : window.height(), 0.2 * (high - low));
    const double centre = horizontal ? window.midX() : window.midY();
    // For an edge from 0 to 1000, a strip of 200 centred on 950 would start at 850 and is pulled
    // back to 800. The inner `max` on the upper limit makes a strip longer than the edge start at
    // `low`.
    const double start = std::min(std::max(low, high - length), std::max(low, centre - length / 2));
    Rect strip;
    switch (edge) {
    case PaletteEdge::top:
        // The strip covers the menu bar and the 8 points below it.
        strip = {start, frame.maxY() - menuBar - 8, length, menuBar + 8};
        break;
    case PaletteEdge::bottom:
        strip = {start, frame.minY(), length, 8};
        break;
    case PaletteEdge::left:
        strip = {visible.minX(), start, 8, length};
        break;
    case PaletteEdge::right:
        strip = {visible.maxX() - 8, start, 8, length};
        break;
    }
    // Including the window means that moving from the strip onto the palette's area does not leave
    // the zone and end the suppression.
    return mode == AutoHideTriggerMode::suppressed ? strip.unionWith(window) : strip;
}

} // namespace zelmar
