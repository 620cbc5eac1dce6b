/*
 * Keeps the ordered list of simulated displays, whose front element is the primary, and tells the
 * Dock and listeners when it changes. Edits to one display go through `edit`, which alters the
 * entry in place. Changes to the list itself build a new vector and hand it to `apply`. Both end
 * in `noteChange`, which raises the revision at once and posts the notice for later, while the
 * jobs of `burst` emit theirs directly.
 */
#include "platform/sim/windows/world_displays.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <memory>

namespace zelmar::platform::sim {

// A screen without a display number gets id 0, and `numberPending` tells that 0 apart from a
// reported id.
SimDisplay simDisplayFrom(const ScreenInfo& screen) {
    SimDisplay display;
    display.id = screen.displayID.value_or(0);
    display.numberPending = !screen.displayID.has_value();
    display.name = screen.localizedName;
    display.frame = screen.frame;
    display.scale = screen.backingScale;
    display.builtIn = screen.isBuiltIn;
    display.vendor = screen.vendor;
    display.model = screen.model;
    display.serial = screen.serial;
    display.uuid = screen.uuidText;
    display.physicalWidthMM = screen.physicalWidthMM;
    return display;
}

WorldDisplays::~WorldDisplays() = default;

const SimDisplay* WorldDisplays::find(DisplayID id) const {
    const auto found =
        std::find_if(displays_.begin(), displays_.end(), [id](const SimDisplay& display) { return display.id == id; });
    return found == displays_.end() ? nullptr : &*found;
}

Rect WorldDisplays::screenFrameUnder(Point point) const {
    if (displays_.empty()) {
        return {};
    }
    // The primary's height is what turns AppKit rectangles, measured upwards, into window-server
    // ones, measured downwards, so it applies to each display and not just to the first.
    const double height = displays_.front().frame.size.height;
    for (const SimDisplay& display : displays_) {
        if (const Rect frame = windowServerRectFromAppKit(display.frame, height); frame.contains(point)) {
            return frame;
        }
    }
    return windowServerRectFromAppKit(displays_.front().frame, height);
}

SimDisplay* WorldDisplays::findMutable(DisplayID id) {
    return const_cast<SimDisplay*>(find(id));
}

// An unknown id returns false with no notice. A known one raises the revision even when the edit
// writes the value already there.
template <typename Edit> bool WorldDisplays::edit(DisplayID id, Edit edit) {
    SimDisplay* display = findMutable(id);
    if (display == nullptr) {
        return false;
    }
    edit(*display);
    noteChange();
    return true;
}

void WorldDisplays::attach(SimDisplay display, bool asPrimary) {
    std::vector<SimDisplay> next = displays_;
    // The old entry goes before the new one is placed, so attaching again can change the order:
    // with displays 1 and 2, attaching 1 without `asPrimary` gives 2, 1 and makes 2 the primary.
    std::erase_if(next, [&](const SimDisplay& existing) { return existing.id == display.id; });
    next.insert(asPrimary ? next.begin() : next.end(), std::move(display));
    apply(std::move(next));
}

bool WorldDisplays::detach(DisplayID id) {
    if (find(id) == nullptr) {
        return false;
    }
    // Removing the first display makes the next one the primary.
    std::vector<SimDisplay> next = displays_;
    std::erase_if(next, [id](const SimDisplay& display) { return display.id == id; });
    apply(std::move(next));
    return true;
}

bool WorldDisplays::move(DisplayID id, Point origin) {
    return edit(id, [origin](SimDisplay& display) { display.frame.origin = origin; });
}

bool WorldDisplays::resize(DisplayID id, Size size) {
    return edit(id, [size](SimDisplay& display) { display.frame.size = size; });
}

bool WorldDisplays::setScale(DisplayID id, double scale) {
    return edit(id, [scale](SimDisplay& display) { display.scale = scale; });
}

bool WorldDisplays::rename(DisplayID id, std::string name) {
    return edit(id, [&name](SimDisplay& display) { display.name = std::move(name); });
}

bool WorldDisplays::partialIdentity(DisplayID id) {
    // Only the flag is set; the real name and identity stay stored, so `settleIdentity` has just
    // to clear it.
    return edit(id, [](SimDisplay& display) { display.identityPending = true; });
}

bool WorldDisplays::withholdNumber(DisplayID id) {
    return edit(id, [](SimDisplay& display) { display.numberPending = true; });
}

bool WorldDisplays::settleIdentity(DisplayID id) {
    return edit(id, [](SimDisplay& display) {
        display.identityPending = false;
        display.numberPending = false;
    });
}

void WorldDisplays::replaceAll(std::vector<SimDisplay> displays) {
    apply(std::move(displays));
}

void WorldDisplays::burst(std::vector<std::vector<SimDisplay>> states, Duration interval) {
    // Each configuration is applied by its own job that also emits its notice, so listeners see
    // every intermediate list.
    for (std::size_t index = 0; index < states.size(); ++index) {
        auto job = [this, state = std::move(states[index])]() mutable {
            displays_ = std::move(state);
            ++revision_;
            world_.dock().displaysChanged();
            // Emitted here rather than posted, so that listeners run while this state is still the
            // list; a posted notice could arrive after a later job had replaced it.
            changed_.emit();
        };
        if (interval == Duration::zero()) {
            world_.mainExecutor().post(world_.guarded(std::move(job)));
        } else {
            // The first state waits one interval too: three states at 100 ms are applied 100, 200
            // and 300 ms from now.
            burstTimers_.push_back(
                world_.clock().schedule(world_.clock().now() + interval * static_cast<Duration::rep>(index + 1),
                                        world_.mainExecutor(), world_.guarded(std::move(job))));
        }
    }
    std::erase_if(burstTimers_, [](const Timer& timer) { return !timer.isPending(); });
}

void WorldDisplays::apply(std::vector<SimDisplay> displays) {
    displays_ = std::move(displays);
    // The Dock hears of the new list before the notice is posted, so listeners find it already
    // told.
    world_.dock().displaysChanged();
    noteChange();
}

void WorldDisplays::noteChange() {
    ++revision_;
    world_.post(changed_);
}

} // namespace zelmar::platform::sim
