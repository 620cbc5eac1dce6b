#pragma once

// PalettePopovers: the three popovers of a palette window besides its tooltip: the first-launch tip
// bubble of edit mode, the item-customization popover and the folder-contents popup. It keeps what
// each presents (the item being customized with its session, the folder shown with its session)
// and decides, every time it is asked, whether each companion shows and where it is anchored. The
// panels themselves place and draw what they show.
//
// - Every update is idempotent: it recomputes from the window's current state and either (re)shows
//   the companion or hides it.
// - The palette model's `folderContentsItemID` follows the folder presentation: set with it,
//   cleared with it.
// - A customization is presented only in edit mode, and ends (dismissing its session) when its item
//   vanishes or customizes something else; hiding the palette only hides the popover.
// - A folder popup is presented only outside edit mode; entering edit mode, hiding or concealing
//   the palette, or losing the item closes it. A second request for the open folder closes it.
// Main thread only.

#include "palette/window/companions/palette_companion_panels.h"

#include "palette_model/palette_model.h"

#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PalettePopovers {
public:
    // What the window is doing now, read at the start of each operation.
    struct WindowState {
        bool isEditing = false;
        // Not being destroyed, not temporarily ordered out, presentation not hidden, model not suppressed.
        bool isPresentable = false;
        bool isBeingDestroyed = false;
        bool isRevealed = false;
        bool isPanelVisible = false;
        bool hasLayoutSolution = false;
        bool isAutoHideActive = false;
        PaletteEdge edge = PaletteEdge::bottom;
        Rect panelFrame;
        Rect displayFrame;
        Rect visibleFrame;
    };

    struct Environment {
        std::function<WindowState()> windowState;
        std::function<platform::OwnWindow&()> parentWindow;
        // The item's frame in the hosting view's flipped space (`fallback` when none is found).
        std::function<Rect(const PalettePresentationItemID&, bool requireCurrentItems, const Rect& fallback)> itemFrame;
        // The palette's base background frame on screen: what the tip is placed against.
        std::function<Rect()> backgroundScreenFrame;
        std::function<std::optional<Rect>()> doneButtonFrame;
        std::function<void()> updateAutoHidePin;
        std::function<void()> orderOutTooltip;
        std::function<void()> refreshPointerPresence;
    };

    struct ItemCustomizationPresentation {
        PalettePresentationItemID itemID;
        ItemCustomizationTarget target;
        std::shared_ptr<ItemCustomizationPopoverSession> session;
        // The hosting view's flipped space: where the popover stands when no frame of the item is found.
        Rect initialAnchorRect;
    };

    struct FolderContentsPresentation {
        PalettePresentationItemID itemID;
        std::shared_ptr<FolderContentsSession> session;
        FolderContentsStyle style = FolderContentsStyle::list;
        double listMaxHeightPercent = 100;
    };

    // `panels`: the tip, customization and folder panels (the Done button is not the popovers').
    PalettePopovers(std::shared_ptr<PaletteModel> model, PaletteCompanionPanels panels, Environment environment);
    PalettePopovers(const PalettePopovers&) = delete;
    PalettePopovers& operator=(const PalettePopovers&) = delete;

    // The first-launch tip, the customization popover and the folder popup, in that order.
    void update();
    void updateFirstLaunchPopover();
    void updateItemCustomizationPopover();
    void updateFolderContentsPopover();

    // Folder contents.
    void presentFolderContents(const PalettePresentationItemID& itemID, std::shared_ptr<FolderContentsSession> session,
                               FolderContentsStyle style, double listMaxHeightPercent,
                               std::function<void(bool)> filterCaseSensitivityChanged);
    void closeFolderContents();
    // True when the click closed the popup of the folder it landed on.
    bool handleFolderParentMouseDown(const platform::InputEvent& event);

    // Item customization.
    // `anchorRect`: the item's rectangle on screen, as the request carries it.
    void presentItemCustomization(const PalettePresentationItemID& itemID, const ItemCustomizationTarget& target,
                                  std::shared_ptr<ItemCustomizationPopoverSession> session, const Rect& anchorRect);
    void dismissItemCustomization();
    // The session ended on its own: forget it and tear the popover down, leaving the session be.
    void endItemCustomization();
    bool hasUndismissedItemCustomization() const;

    // Concealing the palette hides the customization popover and closes the folder popup;
    // withdrawing it also hides the tip.
    void hideForConcealment();
    void hideForWithdrawal();
    void orderOutFirstLaunchPopover() { panels_.firstLaunchTip->hide(); }
    // Destruction: ends the customization, closes every panel and drops the popup's callbacks.
    void close();

    const std::optional<FolderContentsPresentation>& folderContentsPresentation() const {
        return folderContentsPresentation_;
    }
    const std::optional<ItemCustomizationPresentation>& itemCustomizationPresentation() const {
        return itemCustomizationPresentation_;
    }

private:
    void setFolderContentsPresentation(std::optional<FolderContentsPresentation> presentation);
    Rect screenFromFlipped(const Rect& rect, const Rect& panelFrame) const;
    Rect flippedFromScreen(const Rect& rect, const Rect& panelFrame) const;
    bool customizationTargetHolds(const ItemCustomizationPresentation& presentation) const;

    std::shared_ptr<PaletteModel> model_;
    PaletteCompanionPanels panels_;
    Environment environment_;
    std::optional<FolderContentsPresentation> folderContentsPresentation_;
    std::optional<ItemCustomizationPresentation> itemCustomizationPresentation_;
};

} // namespace zelmar
