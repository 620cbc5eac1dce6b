#pragma once

// PalettesEditorWindowFitting: how the editor windows are sized and placed, one entry per open
// window (keyed by display record id): the column beside the palettes of the display each window
// stands in, the frame heights the user may resize it between, the height that shows its selected
// tab whole, the refits scheduled for it and the scroll correction that follows its content's
// measurements.
//
// - Placing: the window's width is its content's; it stands horizontally centred in the display's
//   visible frame, in the tallest span of its column that the palettes (widened by the editor gap)
//   leave free, hanging from the top edge at which a window of the Appearance tab's height would be
//   centred. A short span is used too (the content scrolls); one shorter than the window's chrome
//   grows down to it, so the title bar and tabs stand in the gap.
// - Refits are scheduled: requests made before the main executor next runs collapse into one (the
//   last generation); a refit waits while a palette of its display is in a live icon-sizing session
//   and runs when sizing ends (`performDeferredWindowRefits`); a move or a resize by the user cancels
//   it; one requested during a live resize is dropped. A tab or content change refits to the height
//   that shows the tab whole (`fitted`); a change of the palette shown keeps the window's top edge,
//   and with it the controls under the pointer, giving up height rather than moving (`hanging`).
// - Clearance: when the palettes of the display the window stands on move or grow
//   (`requestClearanceRefit`), the window moves clear of them and keeps the height the user gave it
//   (else the height its tab wants), until the next tab or content change; it shrinks only where
//   the span is shorter. A tab or content refit scheduled already does the clearance too.
// - Scroll correction: the content's measurements resize the window by the overflow they report
//   (signed or growth only, by policy), framed as the fit they correct; a grown or shrunk content
//   with no correction pending asks for a refit ("content-height").
// Main thread only; the owner outlives the posted refits (they hold a weak reference).

#include "editor/windows/editor_window_geometry.h"
#include "editor/windows/editor_window_port.h"
#include "editor/windows/palettes_editor_selection.h"

#include "foundation/async/executors/executor.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zelmar::editor {

class PalettesEditorWindowFitting : public std::enable_shared_from_this<PalettesEditorWindowFitting> {
public:
    // What the fitting reads of the windows controller and the system.
    // A display an editor window stands on: its record and visible frame.
    struct Display {
        Uuid recordID;
        Rect visibleFrame;
    };
    // How a refit frames the window: held inside the free span, moved up to show more of a tall tab
    // (`fitted`), or hanging from its top edge (`hanging`).
    enum class Framing { fitted, hanging };

    struct Access {
        std::function<EditorWindowPort*(const Uuid& recordID)> window;
        std::function<std::shared_ptr<PalettesEditorTabSelection>(const Uuid& recordID)> tabSelection;
        std::function<bool(const Uuid& recordID)> hasPaletteSelection;
        // The content's fitting height for a tab, at the window's fixed content width.
        std::function<std::optional<double>(const Uuid& recordID, PalettesEditorTab tab)> measureContentHeight;
        // The visible frame of the record's attached display, where a new window opens.
        std::function<std::optional<Rect>(const Uuid& recordID)> visibleFrame;
        // The attached display the window stands on, else the record's; the record's when unset.
        std::function<std::optional<Display>(const Uuid& recordID)> windowDisplay;
        // The frames of the palettes shown on a display.
        std::function<std::vector<Rect>(const Uuid& displayRecordID)> paletteFrames;
        std::function<double()> paletteGap;
        // Whether a palette of the record's display, or of the display its window stands on, is in a
        // live icon-sizing session.
        std::function<bool(const Uuid& recordID)> isIconSizing;
        std::function<PalettesEditorScrollMeasurementRequestState*(const Uuid& recordID)> requestState;
    };

    PalettesEditorWindowFitting(Executor& mainExecutor, PalettesEditorScrollCorrectionPolicy policy, Access access);
    ~PalettesEditorWindowFitting();

    PalettesEditorScrollCorrectionPolicy policy() const { return policy_; }

    // A new window: its fixed content width, content height and reference (Appearance) height.
    void placeWindow(const Uuid& recordID, double contentWidth, double contentHeight, double referenceHeight);
    void setFixedContentWidth(const Uuid& recordID, double width) { fixedContentWidths_[recordID] = width; }
    std::optional<double> fixedContentWidth(const Uuid& recordID) const;
    // Everything kept for a window that closed.
    void forget(const Uuid& recordID);

    void requestWindowRefit(const Uuid& recordID, const std::optional<PalettesEditorScrollMeasurement>& measurement,
                            std::string_view reason, Framing framing = Framing::fitted);
    // The palettes of the display the window stands on moved or grew ("palettes").
    void requestClearanceRefit(const Uuid& recordID);
    void performDeferredWindowRefits();

    void receiveScrollMeasurement(const PalettesEditorScrollMeasurement& measurement, const Uuid& recordID);
    void prepareScrollCorrection(const Uuid& recordID, PalettesEditorTab tab);
    void clearPendingScrollCorrection(const Uuid& recordID);

    // The window's own events.
    Size windowWillResize(const Uuid& recordID, Size proposed);
    void windowWillStartLiveResize(const Uuid& recordID);
    void windowDidEndLiveResize(const Uuid& recordID);
    void cancelPendingWindowAdjustments(const Uuid& recordID);

    // For tests and diagnostics.
    std::optional<FrameHeightLimits> frameHeightLimits(const Uuid& recordID) const;
    std::optional<Rect> availableFrame(const Uuid& recordID) const;
    std::optional<std::uint64_t> scheduledRefitGeneration(const Uuid& recordID) const;
    // The height the user resized the window to, kept until the next tab or content change.
    std::optional<double> userFrameHeight(const Uuid& recordID) const;
    std::uint64_t nextScrollMeasurementGeneration() const { return nextScrollMeasurementGeneration_; }

private:
    struct DisplayedContentSizing {
        PalettesEditorTab tab;
        std::optional<PalettesEditorScrollMeasurementRequest> request;
        double idealFrameHeight = 0;
    };
    struct ScheduledRefit {
        std::uint64_t generation = 0;
        std::shared_ptr<bool> cancelled;
        std::optional<DisplayedContentSizing> sizing;
        Framing framing = Framing::fitted;
        // Moves the window clear of the palettes only: no tab or content changed.
        bool clearanceOnly = false;
        // A clearance was asked for meanwhile: it is done even when the sizing turns out stale.
        bool clearsPalettes = false;
    };

    void schedule(const Uuid& recordID, ScheduledRefit refit);
    Display displayOfWindow(const Uuid& recordID, const Rect& fallbackVisibleFrame) const;
    Rect fittingAvailableFrame(const Uuid& displayRecordID, const Rect& visible, const Rect& proposed,
                               double chromeHeight) const;
    // The free span beside the palettes of the display the window stands on.
    Rect availableWhereItStands(const Uuid& recordID, const Rect& current, double chromeHeight) const;
    // The window a refit may resize now: none while a frame is being set here, or while the window is
    // gone, miniaturized, resized by the user, or its selection or display is missing.
    EditorWindowPort* refittableWindow(const Uuid& recordID) const;
    void applyFrameHeightLimits(const Uuid& recordID, double currentFrameHeight, double idealFrameHeight);
    Rect framed(const Uuid& recordID, const Rect& current, double wantedHeight, const Rect& available,
                double minimumHeight) const;
    void performScheduledWindowRefit(const Uuid& recordID, std::uint64_t generation);
    void refitWindowForSelectedTab(const Uuid& recordID, Framing framing);
    void refitWindow(PalettesEditorTab tab, const Uuid& recordID, std::optional<double> idealFrameHeight,
                     Framing framing);
    void refitClearOfPalettes(const Uuid& recordID);
    void dropScheduledRefit(const Uuid& recordID);
    void requestScrollMeasurement(PalettesEditorTab tab, const Uuid& recordID);
    void applyScrollCorrection(const Uuid& recordID);
    void finishScrollCorrection(const Uuid& recordID, const PalettesEditorScrollMeasurement& used);
    bool isLiveResizing(const Uuid& recordID) const;
    PalettesEditorScrollCorrectionState& correctionState(const Uuid& recordID);

    Executor& mainExecutor_;
    const PalettesEditorScrollCorrectionPolicy policy_;
    Access access_;
    std::map<Uuid, double> fixedContentWidths_;
    std::map<Uuid, Rect> availableFrames_;
    std::map<Uuid, FrameHeightLimits> frameHeightLimits_;
    std::map<Uuid, double> idealFrameHeights_;
    std::map<Uuid, double> pendingCorrectionBaseFrameHeights_;
    std::map<Uuid, double> userFrameHeights_;
    // The records whose last fit hangs from its top edge; their corrections hang too.
    std::set<Uuid> hangingRecords_;
    std::map<Uuid, PalettesEditorScrollCorrectionState> correctionStates_;
    std::uint64_t nextScrollMeasurementGeneration_ = 0;
    std::map<Uuid, ScheduledRefit> scheduledRefits_;
    std::set<Uuid> liveResizing_;
    std::uint64_t nextScheduledRefitGeneration_ = 0;
    bool isAdjustingWindowFrames_ = false;
};

} // namespace zelmar::editor
