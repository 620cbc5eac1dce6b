#pragma once

// PaletteWindowEditChrome: what a palette window shows and does in edit mode: the Done button at
// the palette corner nearest the display's middle, the edit and resize rings of the hosting view,
// the edit-mode drags of the panel, and the window's side of quick edit (entering it from the
// hosting view, and ending it half a second after the pointer has left unless something holds it
// open).
//
// - The Done button shows while the palette is edited (not in quick move-and-resize), presentable,
//   revealed and laid out, and not hidden for a while by the coordinator. A change of its visible
//   frame changes the pointer's interest regions.
// - The rings are installed while editing and removed otherwise; they answer nothing once the owner
//   is gone.
// - The pointer is present at the palette while it is over the palette's interactive content (and
//   hover eligible) or over the visible Done button.
// - Every closure handed to the hosting view, the Done button and quick edit holds the owner weakly.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/owner_lifetime.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/companions/palette_companion_panels.h"
#include "palette/window/edit/palette_quick_edit.h"
#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/pointer/pointer_event_memory.h"
#include "palette_model/palette_model.h"

#include "layout/geometry/metrics/edit_button_corner_selection.h"
#include "platform/input/pointer_input.h"
#include "platform/windows/input_event.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowEditChrome {
public:
    struct Facilities {
        Executor& mainExecutor;
        Clock& clock;
        platform::PointerInput& pointerInput;
        // Whether the application's drag is under way; the read is observed. May be empty.
        std::function<bool()> isDragSessionActive;
    };

    struct Environment {
        // The pointer event being judged, if any.
        std::function<const std::optional<PointerHoverSample>&()> hoverSample;
        std::function<bool(Point)> isPointerHoverEligible;
        std::function<void()> resetGlobalPointerState;
        std::function<void()> updateGlobalPointerSubscription;
        // The Done button's visible frame changed: the pointer's interest regions did.
        std::function<void()> pointerInterestDidChange;
        std::function<bool()> hasUndismissedItemCustomization;
        std::function<bool()> isItemFileSelectionPanelShown;
        std::function<void()> updateInteractionMode;
        std::function<void()> updateFirstLaunchPopover;
        std::function<void()> exclusionFrameDidChange;
        // The coordinator's callbacks.
        std::function<void(const platform::InputEvent&)> editRingDrag;
        std::function<void(const platform::InputEvent&)> editRingResize;
        std::function<void()> raiseEditors;
        std::function<void()> doneEditing;
        std::function<void()> editPaletteRequested;
        std::function<void()> quickEditRequested;
    };

    PaletteWindowEditChrome(std::shared_ptr<PaletteModel> model, PalettePanel& panel, PaletteHostingView& hostingView,
                            const PaletteWindowStatus& status, const PaletteWindowGeometryServices& geometry,
                            std::unique_ptr<DoneEditingButtonPanel> doneButton, Facilities facilities,
                            OwnerLifetime lifetime, Environment environment);
    PaletteWindowEditChrome(const PaletteWindowEditChrome&) = delete;
    PaletteWindowEditChrome& operator=(const PaletteWindowEditChrome&) = delete;

    // The Done button.
    void updateDoneButton(std::optional<ui::Animation> animation = std::nullopt);
    void hideDoneButton() { doneButton_->hide(); }
    // Leaving edit mode: the next placement starts from the nearest corner again.
    void dismissDoneButton();
    void setDoneButtonTemporarilyHidden(bool hidden) { isDoneButtonTemporarilyHidden_ = hidden; }
    // Screen space.
    std::optional<Rect> visibleDoneButtonFrame() const;
    std::optional<Rect> doneButtonFrame() const { return doneButton_->buttonFrame(); }
    // Teardown: the rings go and the Done button closes.
    void close();

    // The edit and resize rings (and the move-modifier drag) of the hosting view.
    void installEditRings();
    void removeEditRings();

    // What the hosting view and the panel report.
    void pointerInsideChanged(bool inside);
    void requestQuickEdit();
    void quickEditClicked();
    void setQuickEditInteracting(bool interacting);
    // True when the press starts an edit-mode drag.
    bool editDragMouseDown(const platform::InputEvent& event);

    // Re-checks whether the pointer is still at the palette, for quick edit's exit.
    void refreshPointerPresence();
    // Quick edit follows the pointer only while the palette is quick-edited and presentable.
    void updateQuickEditMonitoring() { quickEdit_->updateMonitoring(); }
    // The windows leave the screen: a quick edit ends and stops following the pointer.
    void leaveQuickEdit();

    const PaletteQuickEdit& quickEdit() const { return *quickEdit_; }
    const DoneEditingButtonPanel& doneButton() const { return *doneButton_; }
    const EditButtonCornerSelection& doneButtonCornerSelection() const { return cornerSelection_; }

private:
    void doneButtonFrameDidChange(const std::optional<Rect>& previous);
    void performDone();
    bool isQuickEditHeldOpen() const;
    void endQuickEdit();
    Point judgedPointer() const;

    std::shared_ptr<PaletteModel> model_;
    PalettePanel& panel_;
    PaletteHostingView& hostingView_;
    const PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    std::unique_ptr<DoneEditingButtonPanel> doneButton_;
    OwnerLifetime lifetime_;
    Environment environment_;
    std::shared_ptr<PaletteQuickEdit> quickEdit_;
    EditButtonCornerSelection cornerSelection_;
    bool isDoneButtonTemporarilyHidden_ = false;
};

} // namespace zelmar
