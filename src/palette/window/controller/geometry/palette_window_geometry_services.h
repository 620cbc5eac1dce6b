#pragma once

// PaletteWindowGeometryServices: where one palette window stands and the geometric answers other
// parts and subsystems ask of it. It keeps the window's display and the layout solution last
// applied, and answers from them, the panel and its presented geometry: interaction and edit
// frames, item frames, the resize cursor, whether a window point is off the palette's content and
// where a minimized window lands.
//
// - Window points and frames are relative to the panel's frame (y up) unless said otherwise; item
//   frames are in the hosting view's flipped space (top left, y down).
// - While an auto-hide slide runs, the palette's frame is the slide's target frame.
// - Before the views report their geometry, item frames come from the strip's own layout over the
//   displayed cells (with transition scales, the drop gap and the item dragged out).
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/auto_hide/auto_hide_transition.h"
#include "palette/window/panel/palette_panel.h"
#include "palette_model/palette_model.h"

#include "display/display_identity.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/presentation/gapped_layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// What a palette's drop session shows: the drop gap opening among its cells (how far open) and the
// item being dragged out of it.
struct PaletteDropLayout {
    std::optional<GapState> gap;
    double gapScale = 0;
    std::optional<PalettePresentationItemID> hiddenItem;
};

class PaletteWindowGeometryServices {
public:
    struct Environment {
        // The running auto-hide slide, if any.
        std::function<const std::optional<AutoHideTransition>&()> autoHideTransition;
        // The drop layout of a palette model's drop state; no gap and no hidden item without it.
        std::function<PaletteDropLayout(const PaletteModel&)> dropLayout;
    };

    PaletteWindowGeometryServices(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                                  const PaletteWindowStatus& status, DisplaySnapshot screen, Environment environment);
    PaletteWindowGeometryServices(const PaletteWindowGeometryServices&) = delete;
    PaletteWindowGeometryServices& operator=(const PaletteWindowGeometryServices&) = delete;

    const DisplaySnapshot& screen() const { return screen_; }
    void setScreen(DisplaySnapshot screen) { screen_ = std::move(screen); }
    const std::optional<PaletteFrameSolution>& solution() const { return solution_; }
    void setSolution(PaletteFrameSolution solution) {
        solution_ = std::move(solution);
        ++solutionGeneration_;
    }

    // Screen space: the panel's presented frame, or the target of a running slide.
    Rect presentedFrameOrTransitionTarget() const;
    // Screen space: the base background frame.
    Rect backgroundScreenFrame() const;
    // The presented geometry's metrics when there is one, else the model's layout metrics. A
    // reference to the metrics where they are kept (the presented geometry's or the model's
    // rendered ones), else to `storage` holding the model's layout metrics: the pointer asks for
    // them on every move, and a copy holds every item's name.
    const PaletteMetrics& presentedMetrics(std::optional<PaletteMetrics>& storage) const;
    bool usesCurrentItems(const PalettePresentedWindowGeometry& geometry) const;
    Rect flippedFromScreen(const Rect& rect) const;
    Rect screenFromFlipped(const Rect& rect) const;
    // Not revealed, not presentable or the panel not visible.
    bool isConcealed() const;

    // Kept for the inputs last seen (their values are still read on every call, so observation
    // scopes see the same reads): the pointer asks for them on every move.
    PaletteInteractionFrames baseInteractionFrames() const;
    PaletteInteractionFrames interactionFrames() const;
    // Screen space: what edit mode outlines.
    Rect editFrame() const;
    platform::Cursor resizeCursor(PaletteEdge edge) const;
    Rect itemFrame(const PalettePresentationItemID& item, bool requireCurrentItems, const Rect& fallback) const;
    // Whether a window point (flipped) lies in the edit frame but off the palette's content.
    bool pointIsOutsidePresentedContent(Point windowPoint) const;
    // Whether a window point (y up) lies in the clickable margin band, or in its magnified frame.
    bool clickableMarginContains(Point windowPoint) const;
    // Screen space: where a window of `contentSize` minimized into `item` lands.
    std::optional<Rect> minimizationDestinationFrame(const PalettePresentationItemID& item, bool preferTargetGeometry,
                                                     Size contentSize) const;

private:
    // What the base interaction frames are made of, the edit move tab's inset by the thickness it
    // follows from; doubles compare by their bits.
    struct BaseFramesKey {
        PaletteEdge edge = PaletteEdge::bottom;
        double margin = 0;
        double thickness = 0;
        bool hasPresentedGeometry = false;
        std::uint64_t solutionGeneration = 0;
        Rect presentedFrame;
        Rect panelFrame;

        bool sameAs(const BaseFramesKey& other) const;
    };
    struct BaseFramesMemo {
        BaseFramesKey key;
        PaletteInteractionFrames frames;
    };

    std::optional<Rect> layoutItemFrame(std::size_t index, const PalettePresentedWindowGeometry* geometry) const;

    std::shared_ptr<PaletteModel> model_;
    const PalettePanel& panel_;
    const PaletteWindowStatus& status_;
    DisplaySnapshot screen_;
    Environment environment_;
    std::optional<PaletteFrameSolution> solution_;
    // Counts the solutions set, so that the memo tells a new one without comparing it.
    std::uint64_t solutionGeneration_ = 0;
    mutable std::optional<BaseFramesMemo> baseFrames_;
};

} // namespace zelmar
