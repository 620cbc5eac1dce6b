#pragma once

// ZelmarVekMinimizationFlights: the engine's window images in flight, at most one per window, with
// what each needs of the palettes: the cell a minimize flies into and the palette whose artwork is
// hidden under the image.
// - `end` closes a window's flight and shows its artwork again; every way a minimize or a restore
//   ends goes through it, so no artwork stays hidden and no panel stays on screen.
// - `followDestinations` moves each minimize's image to its cell's new place, and ends the flight
//   when the cell is gone (and not about to be laid out), its palette may no longer take it, its
//   display was detached, or it has moved to another palette, display or edge: the window then
//   minimizes without it. A restore's flight ends when its window has moved or lost its frame, so
//   no image lands where the window no longer is.
// It reads the engine's records and asks the palettes through the engine's hooks; main thread only.

#include "minimize/engine/minimized_windows_state.h"
#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/engine/zelmar_vek_minimized_windows_hooks.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationFlights {
public:
    // One flying window image.
    class Flight {
    public:
        virtual ~Flight() = default;
        virtual Task<void> animate(double duration) = 0;
        virtual void update(Rect destinationFrame, std::optional<Rect> displayFrame) = 0;
        virtual void close() = 0;
        // Calls `shown` once, on the main thread: when the flight's first frame is on screen, or
        // when it has closed without showing one. It may call it before it returns.
        virtual void whenFirstFrameShown(std::function<void()> shown) = 0;
    };

    ZelmarVekMinimizationFlights(const ZelmarVekMinimizedWindowsHooks& hooks, const MinimizedWindowsState& state)
        : hooks_(hooks), state_(state) {}
    // Closes the flights still under way; the palettes are gone or going with the engine.
    ~ZelmarVekMinimizationFlights();
    ZelmarVekMinimizationFlights(const ZelmarVekMinimizationFlights&) = delete;
    ZelmarVekMinimizationFlights& operator=(const ZelmarVekMinimizationFlights&) = delete;

    // What flights are checked against: the attached displays, and each window's frame on screen
    // now (none when it has no usable one).
    struct Surroundings {
        std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays;
        std::function<std::optional<Rect>(const ZelmarVekMinimizedWindowID&)> windowFrame;
    };

    // The window's flight from now on; a minimize's with the cell it flies into, a restore's with
    // the window frame it lands on (screen space).
    void add(const ZelmarVekMinimizedWindowID& window, std::shared_ptr<Flight> flight,
             std::optional<ZelmarVekMinimizedWindowDestination> inbound = std::nullopt,
             std::optional<Rect> landing = std::nullopt);
    // The window's flight, or null.
    std::shared_ptr<Flight> flight(const ZelmarVekMinimizedWindowID& window) const;
    std::size_t count() const { return flights_.size(); }
    // Hides the window's artwork in the palette while its image flies.
    void hideArtwork(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette);
    void end(const ZelmarVekMinimizedWindowID& window);
    void endAll();
    void followDestinations(const Surroundings& now);
    // Runs the flight for `duration`; the flight stays alive until it has landed.
    static Task<void> fly(std::shared_ptr<Flight> flight, double duration);

private:
    void followInbound(const ZelmarVekMinimizedWindowID& window, const Surroundings& now);

    const ZelmarVekMinimizedWindowsHooks& hooks_;
    const MinimizedWindowsState& state_;
    std::unordered_map<ZelmarVekMinimizedWindowID, std::shared_ptr<Flight>> flights_;
    std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizedWindowDestination> inbound_;
    std::unordered_map<ZelmarVekMinimizedWindowID, Rect> outbound_;
    std::unordered_map<ZelmarVekMinimizedWindowID, PaletteInstanceID> hiddenArtwork_;
};

} // namespace zelmar
