#pragma once

// WorldDisplays: the simulated Mac's attached displays. The first is the primary display; frames
// are AppKit rectangles (the primary's bottom left is the origin).
//
// - A display keeps its id through moves, resizes, renames and scale changes.
// - `partialIdentity` makes a display report no UUID, unknown vendor, model and serial and a blank
//   name until `settleIdentity`, as displays do while they come up; `withholdNumber` makes it
//   report no display number at all until `settleIdentity`.
// - `burst` plays a sequence of whole configurations, each followed by its own change notice (at
//   `interval` apart on the World's clock, or one main-executor turn apart), so listeners see the
//   intermediate, possibly empty, lists.
// - `changed` is emitted (posted) after each change; the Dock's moves emit it too, since they change
//   the visible frames. `revision` counts the changes as they are made, so that a reader can tell
//   before the notice arrives; it may be read from any thread.

#include "platform/identifiers.h"
#include "platform/sim/scenario.h"
#include "platform/windows/screens.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct SimDisplay : ScenarioDisplay {
    bool identityPending = false;
    bool numberPending = false;

    bool operator==(const SimDisplay&) const = default;
};

// The simulated form of a screen the host reports (the application mirrors the real screens).
SimDisplay simDisplayFrom(const ScreenInfo& screen);

class WorldDisplays {
public:
    explicit WorldDisplays(World& world) : world_(world) {}
    ~WorldDisplays();

    const std::vector<SimDisplay>& list() const { return displays_; }
    const SimDisplay* find(DisplayID id) const;
    // The window-server frame of the display under a window-server point, else of the primary
    // display; empty without displays.
    Rect screenFrameUnder(Point point) const;

    // Adds a display (replacing one with the same id); `asPrimary` puts it first.
    void attach(SimDisplay display, bool asPrimary = false);
    bool detach(DisplayID id);
    bool move(DisplayID id, Point origin);
    bool resize(DisplayID id, Size size);
    bool setScale(DisplayID id, double scale);
    bool rename(DisplayID id, std::string name);
    bool partialIdentity(DisplayID id);
    bool withholdNumber(DisplayID id);
    bool settleIdentity(DisplayID id);
    // Replaces the whole configuration at once.
    void replaceAll(std::vector<SimDisplay> displays);
    void burst(std::vector<std::vector<SimDisplay>> states, Duration interval = Duration::zero());

    const Signal<>& changed() const { return changed_; }
    Signal<>& changed() { return changed_; }
    // Posts a change notice without changing the list (the Dock moved).
    void noteChange();
    std::uint64_t revision() const { return revision_.load(std::memory_order_acquire); }

private:
    SimDisplay* findMutable(DisplayID id);
    template <typename Edit> bool edit(DisplayID id, Edit edit);
    void apply(std::vector<SimDisplay> displays);

    World& world_;
    std::vector<SimDisplay> displays_;
    std::vector<Timer> burstTimers_;
    std::atomic<std::uint64_t> revision_{0};
    Signal<> changed_;
};

} // namespace zelmar::platform::sim
