#pragma once

// PaletteGeometryPublication: what the palette window coordinator tells others about where its
// palettes are: the minimization geometry, the Dock mask frames its windows take, the space
// reservation, the companion switcher's palette frames and the frames a display's palettes keep
// clear. Owned by the coordinator, which calls it after every refresh and window change and gives
// it the listeners it installs.
//
// - A window counts as presented while it is visible, not being destroyed, not temporarily
//   ordered out, not suppressed and not hidden with the whole presentation; an auto-hide
//   transition counts by its target frame.
// - While a palette drag defers updates (the gate), only the minimization geometry is published;
//   the rest follows once when the gate opens.
// - The companion switcher hears of the frames only when they changed since the last time, and
//   so does the composition root of each display whose palettes' frames changed.
// - Exclusion frames are none while the displays are unsettled; a palette that auto-hides outside
//   edit mode keeps nothing clear, and one without a window yet keeps its solved frame.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"
#include "model/placement/palette_instance_id.h"
#include "palette/coordination/publication/palette_geometry_update_gate.h"
#include "palette/coordination/publication/paravel_palette_frame.h"

namespace zelmar {

class DisplayDirectory;
class PaletteWindowController;
class ZelmarModel;
struct PaletteWindowCoordinatorServices;

class PaletteGeometryPublication {
public:
    // What the publication reads; each lives as long as the coordinator.
    struct Parts {
        const PaletteWindowCoordinatorServices& services;
        const std::map<PaletteInstanceID, std::shared_ptr<PaletteWindowController>>& controllers;
        ZelmarModel& model;
        DisplayDirectory& displayDirectory;
        // While the displays are unsettled no palette keeps anything clear.
        const bool& isWaitingForDisplayConfiguration;
        // Lays the palettes out now, not animated, so that exclusion frames are current.
        std::function<void()> refreshLayout;
    };
    // Who hears of the geometry: the owner's Signals, which may be connected after the publication
    // was made. The frames of the companion switcher and of the displays are compared with those last
    // told only while someone listens.
    struct Listeners {
        Signal<>& minimizationGeometryChanged;
        Signal<>& spaceReservationGeometryChanged;
        Signal<const std::vector<ParavelPaletteFrame>&>& paravelPaletteFramesChanged;
        // With the display's record id.
        Signal<const Uuid&>& displayPaletteFramesChanged;
    };

    PaletteGeometryPublication(Parts parts, Listeners listeners);

    // While one is held, a publication waits: the last one let go publishes once for all that were
    // asked for meanwhile. A batch of window changes (a refresh of every window, windows made or
    // restored together) so publishes once, not once per window.
    class [[nodiscard]] Deferral {
    public:
        explicit Deferral(PaletteGeometryPublication& publication) : publication_(&publication) {
            ++publication_->deferrals_;
        }
        Deferral(Deferral&& other) noexcept : publication_(std::exchange(other.publication_, nullptr)) {}
        Deferral(const Deferral&) = delete;
        Deferral& operator=(const Deferral&) = delete;
        Deferral& operator=(Deferral&&) = delete;
        ~Deferral();

    private:
        PaletteGeometryPublication* publication_;
    };
    Deferral deferPublication() { return Deferral(*this); }
    bool isDeferring() const { return deferrals_ > 0; }
    bool hasDeferredPublication() const { return hasDeferredPublication_; }

    PaletteGeometryPublication(const PaletteGeometryPublication&) = delete;
    PaletteGeometryPublication& operator=(const PaletteGeometryPublication&) = delete;

    void publishPaletteGeometry();
    void setDockMaskFrames(std::vector<Rect> frames);
    std::map<PaletteInstanceID, Rect> presentedPaletteFrames() const;
    std::vector<Rect> paletteExclusionFrames(const Uuid& displayRecordID);
    void resetPublishedPaletteFrames() { lastPublishedPaletteFrames_.reset(); }

    const std::vector<Rect>& dockMaskFrames() const { return dockMaskFrames_; }
    PaletteGeometryUpdateGate& updateGate() { return paletteGeometryUpdateGate_; }

private:
    bool isPresentationHidden() const;
    void announceChangedDisplays(const std::map<PaletteInstanceID, Rect>& frames);
    std::optional<Rect> presentedFrame(const PaletteWindowController& controller) const;

    Parts parts_;
    Listeners listeners_;
    std::vector<Rect> dockMaskFrames_;
    PaletteGeometryUpdateGate paletteGeometryUpdateGate_;
    std::optional<std::map<PaletteInstanceID, Rect>> lastPublishedPaletteFrames_;
    // The presented frames of each display's palettes as last announced.
    std::map<Uuid, std::vector<Rect>> lastAnnouncedDisplayFrames_;
    int deferrals_ = 0;
    bool hasDeferredPublication_ = false;
};

} // namespace zelmar
