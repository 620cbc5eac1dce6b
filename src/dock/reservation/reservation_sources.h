#pragma once

// ReservationSources: what the Dock reservation coordinator reads of the palettes and the displays
// they stand on. The program joins it to its palettes; the coordinator holds it weakly, since the
// palettes may go first when the program quits, and reads it in every pass and under observation
// tracking, so each answer is an observed read.
//
// What the coordinator is answered once the palettes are gone is `AbsentReservationSources` below:
// nothing asks for space, and a release gives the screenshot protection up.
// Main thread only.

#include "dock/reservation/reservation_values.h"

#include "display/display_identity.h"

#include "model/placement/palette_instance_id.h"

#include "foundation/locked_port.h"
#include "foundation/uuid.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zelmar {

class ReservationSources {
public:
    // The palette instances that may hold the reservation, as they are laid out now.
    virtual std::vector<ReservationCandidate> candidates() = 0;
    // The attached displays on which the palette has an instance; the reservation's mask covers them.
    virtual std::vector<platform::DisplayID> maskDisplayIDs(const Uuid& paletteID) = 0;
    // The attached displays.
    virtual std::vector<DisplaySnapshot> snapshots() = 0;
    // Whether the palettes want screenshot protection. None when the sources have no say on it (a
    // reservation run without the program's palettes), and a release then leaves the protection as
    // it is; the palettes of a program that quits say no, so a release gives it up.
    virtual std::optional<bool> screenshotDemand() = 0;
    // Whether the palettes' first layout is done: the displays have settled and the icons of their
    // first presentation are prepared.
    virtual bool initialLayoutIsReady() = 0;
    // The instances whose icon size is being changed live, and those being edited.
    virtual std::set<PaletteInstanceID> liveSizingInstanceIDs() = 0;
    virtual std::set<PaletteInstanceID> editingInstanceIDs() = 0;

protected:
    ~ReservationSources() = default;
};

// The palettes of a program that quits: no candidate, display or sizing, no screenshot demand, and
// a first layout that waits for nothing.
class AbsentReservationSources final : public ReservationSources {
public:
    std::vector<ReservationCandidate> candidates() override { return {}; }
    std::vector<platform::DisplayID> maskDisplayIDs(const Uuid&) override { return {}; }
    std::vector<DisplaySnapshot> snapshots() override { return {}; }
    std::optional<bool> screenshotDemand() override { return false; }
    bool initialLayoutIsReady() override { return true; }
    std::set<PaletteInstanceID> liveSizingInstanceIDs() override { return {}; }
    std::set<PaletteInstanceID> editingInstanceIDs() override { return {}; }
};

// The coordinator's hold on its sources: `->` asks the live sources, held for that one call, or
// the absent ones once they are gone.
class HeldReservationSources {
public:
    explicit HeldReservationSources(std::weak_ptr<ReservationSources> sources) : sources_(std::move(sources)) {}

    LockedPort<ReservationSources> operator->() const { return {sources_.lock(), absent_}; }

private:
    std::weak_ptr<ReservationSources> sources_;
    mutable AbsentReservationSources absent_;
};

} // namespace zelmar
