#pragma once

// Stand-ins for the palette window coordinator and the palettes editor windows controller: they
// keep the state the application controller reads and writes (waiting for the displays, the
// initial presentation held back, withdrawn windows, a layout solution per palette instance, open
// editor windows) and count the requests they get, without showing windows.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "items/interaction/item_customization_popover_session.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

struct LayoutSolution {
    Rect windowFrame;
    Rect backgroundFrame;
};

struct PaletteWindow {
    bool isTemporarilyOrderedOut = false;
    int withdrawals = 0;
    bool isContextMenuOpen = false;
    std::optional<LayoutSolution> currentSolution;
    // The customization popover shown over a cell, with what it edits.
    struct Popover {
        PalettePresentationItemID itemID;
        ItemCustomizationTarget target;
        std::shared_ptr<ItemCustomizationPopoverSession> session;
        Rect anchorRect;
    };
    std::optional<Popover> itemCustomizationPopover;

    void showItemCustomizationPopover(PalettePresentationItemID itemID, ItemCustomizationTarget target,
                                      std::shared_ptr<ItemCustomizationPopoverSession> session, Rect anchorRect) {
        itemCustomizationPopover = Popover{std::move(itemID), std::move(target), std::move(session), anchorRect};
    }
};

class PaletteWindowCoordinator {
public:
    std::function<std::optional<std::string>(platform::DisplayID)> contextMenuReservationDockPosition;
    std::function<void()> onSpaceReservationGeometryChanged;
    std::function<void(const std::vector<Rect>&)> onParavelPaletteFramesChanged;
    std::optional<std::vector<Rect>> lastPublishedPaletteFrames;

    bool isWaitingForDisplayConfiguration = false;
    bool isInitialPresentationDeferred = false;
    std::set<int> initialIconPreparationTasks;
    std::map<PaletteInstanceID, PaletteWindow> windowControllers;
    std::vector<Rect> dockMaskFrames;
    Lifecycle lifecycle;
    int layoutRefreshes = 0;
    int iconSizeInteractionEnds = 0;
    int resumes = 0;
    bool observesDragCompletion = true;

    void start() { lifecycle.start(); }
    void withdrawAllWindows() {
        for (auto& [instance, window] : windowControllers) {
            window.isTemporarilyOrderedOut = true;
            ++window.withdrawals;
        }
    }
    void resumeAfterDisplayConfiguration() {
        isWaitingForDisplayConfiguration = false;
        ++resumes;
        for (auto& [instance, window] : windowControllers) {
            window.isTemporarilyOrderedOut = false;
        }
    }
    void setInitialPresentationDeferred(bool deferred) { isInitialPresentationDeferred = deferred; }
    void refreshLayout(bool) { ++layoutRefreshes; }
    void endIconSizeInteractions() { ++iconSizeInteractionEnds; }
    std::vector<Rect> paletteExclusionFrames(platform::DisplayID) const { return {}; }
    // Closes the palette's customization popover, when it shows one.
    void endItemCustomizationPresentation(const PaletteInstanceID& instance) {
        if (PaletteWindow* window = windowController(instance)) {
            window->itemCustomizationPopover.reset();
        }
    }
    PaletteWindow* windowController(const PaletteInstanceID& instance) {
        const auto found = windowControllers.find(instance);
        return found == windowControllers.end() ? nullptr : &found->second;
    }
};

enum class EditorPresentation { allDisplays, selectedDisplays };

class PalettesEditorWindowsController {
public:
    std::function<void()> onEditorsClosed;
    std::function<std::vector<Rect>(platform::DisplayID)> paletteExclusionFramesForDisplay;
    std::function<std::string(const Uuid& displayRecordID)> makeEditorView;

    std::optional<EditorPresentation> presentation;
    std::set<Uuid> windowsByRecordID;
    int showRequests = 0;
    int refits = 0;
    int raises = 0;
    int closes = 0;
    std::vector<PaletteInstanceID> toggled;
    std::vector<PaletteInstanceID> edited;
    bool lastShowActivated = false;

    void showEditors(EditorPresentation shown, bool activating) {
        presentation = shown;
        lastShowActivated = activating;
        ++showRequests;
    }
    void refitWindows() { ++refits; }
    void closeAllEditors() {
        ++closes;
        windowsByRecordID.clear();
    }
    void toggleEditing(const PaletteInstanceID& instance) { toggled.push_back(instance); }
    void raiseEditors() { ++raises; }
    void editPalette(const PaletteInstanceID& instance) { edited.push_back(instance); }
};

} // namespace zelmar::app::stand_in
