#pragma once

// The Dock badge monitor's access to the Dock: whether Accessibility may be used, a snapshot of the
// Dock's badge labels and Handoff item, the press of that item, and the reporting of Dock changes.
// The monitor decides when to read; an access only answers. Main thread only; change handlers are
// called on the main thread.

#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/palettes/dock_accessibility_demand.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

// What changed in the Dock since the last snapshot: the values or titles of some elements, the
// values of any element, or the element tree itself (which must then be read again).
struct ZelmarVekDockChange {
    enum class Kind { elements, values, topology };
    Kind kind = Kind::values;
    // The hashes of the changed elements, for `elements` only.
    std::set<std::uint64_t> elements;

    static ZelmarVekDockChange topology() { return {Kind::topology, {}}; }
    static ZelmarVekDockChange values() { return {Kind::values, {}}; }

    // Two waiting changes as one: the wider of the two, element sets joined.
    static ZelmarVekDockChange merged(const ZelmarVekDockChange& a, const ZelmarVekDockChange& b) {
        if (a.kind == Kind::topology || b.kind == Kind::topology) {
            return topology();
        }
        if (a.kind == Kind::elements && b.kind == Kind::elements) {
            ZelmarVekDockChange both = a;
            both.elements.insert(b.elements.begin(), b.elements.end());
            return both;
        }
        return values();
    }

    bool operator==(const ZelmarVekDockChange&) const = default;
};

// The mirrored state of the Dock; every path with nothing to show yields the empty one.
struct ZelmarVekDockSnapshot {
    std::map<std::string, std::string> badgeLabelsByBundleIdentifier;
    std::optional<HandoffActivityDescriptor> handoffActivity;

    static const ZelmarVekDockSnapshot& empty() {
        static const ZelmarVekDockSnapshot none;
        return none;
    }

    bool operator==(const ZelmarVekDockSnapshot&) const = default;
};

class ZelmarVekDockBadgeAccessing {
public:
    using ChangeHandler = std::function<void(ZelmarVekDockChange)>;

    virtual ~ZelmarVekDockBadgeAccessing() = default;
    // Read afresh each time: permission can be granted or revoked at any moment.
    virtual bool isTrusted() const = 0;
    // Reads what the demand asks for; never fails (the empty snapshot when nothing can be read).
    virtual Task<ZelmarVekDockSnapshot> snapshot(DockAccessibilityDemand demand, ZelmarVekDockChange change) = 0;
    // Reads what `change` asks for and calls `changed` on the main thread only when the snapshot
    // differs from `shown`, the last snapshot read: an access that reads off the main thread then
    // wakes it for nothing else. Without such a thread, every check counts as a change.
    virtual void check(DockAccessibilityDemand demand, ZelmarVekDockChange change, ZelmarVekDockSnapshot shown,
                       std::function<void()> changed) {
        (void)demand;
        (void)change;
        (void)shown;
        changed();
    }
    // The reconciliations' checks, standing where the access reads: what each tick's change asks for
    // is compared with `shown` at every one of its intervals on the access's own thread, without the
    // main thread, and `changed` runs on the main thread with the change of a tick that found a
    // difference (that tick then ends). The returned operation ends them. None when the access
    // cannot stand them (the default): the monitor then checks at ticks of its own.
    using Cancel = std::function<void()>;
    struct CheckTick {
        Duration interval;
        ZelmarVekDockChange change;
    };
    virtual std::optional<Cancel> standChecks(DockAccessibilityDemand demand, ZelmarVekDockSnapshot shown,
                                              std::vector<CheckTick> ticks,
                                              std::function<void(ZelmarVekDockChange)> changed) {
        (void)demand;
        (void)shown;
        (void)ticks;
        (void)changed;
        return std::nullopt;
    }
    // True when the Dock's own action on its Handoff item was performed.
    virtual bool pressHandoffItem() = 0;
    virtual void startObserving(DockAccessibilityDemand demand, ChangeHandler onChange) = 0;
    // Safe when not observing.
    virtual void stopObserving() = 0;
};

} // namespace zelmar
