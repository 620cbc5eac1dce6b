#pragma once

// ReservationSourcesAdapter: the Dock reservation's sources over the program's palettes: the
// candidates and a palette's displays from the central model's instances, the stored displays and
// the palette windows' laid-out frames; the screenshot demand and the instances being sized or
// edited from the central model; the first layout's readiness from the palette window coordinator.
// The Dock's part owns it and the reservation holds it weakly; the subgraphs it reads outlive it.
// Main thread only.

#include "dock/reservation/reservation_sources.h"

namespace zelmar::app {

struct CentralModelSubgraph;
struct PaletteWindowSubgraph;
struct StoreSubgraph;

class ReservationSourcesAdapter final : public ReservationSources {
public:
    ReservationSourcesAdapter(const StoreSubgraph& store, const CentralModelSubgraph& central,
                              const PaletteWindowSubgraph& paletteWindows)
        : store_(store), central_(central), paletteWindows_(paletteWindows) {}

    // None while the displays are reconfiguring; otherwise each palette instance on an attached
    // display that has a laid-out window, unless the presentation is hidden, Game Mode hides it, or
    // full-screen content hides it.
    std::vector<ReservationCandidate> candidates() override;
    std::vector<platform::DisplayID> maskDisplayIDs(const Uuid& paletteID) override;
    std::vector<DisplaySnapshot> snapshots() override;
    std::optional<bool> screenshotDemand() override;
    // Also ready once the palette windows are gone.
    bool initialLayoutIsReady() override;
    std::set<PaletteInstanceID> liveSizingInstanceIDs() override;
    std::set<PaletteInstanceID> editingInstanceIDs() override;

private:
    const StoreSubgraph& store_;
    const CentralModelSubgraph& central_;
    const PaletteWindowSubgraph& paletteWindows_;
};

} // namespace zelmar::app
