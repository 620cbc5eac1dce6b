#pragma once

// The companion panels of a palette window as its controller drives them: the Done button of edit
// mode, the first-launch tip bubble, the item-customization popover and the folder-contents popup.
// The controller decides when each shows and where it is anchored; the panels own their windows,
// views, measurement and placement inside those anchors. The coordination layer implements them,
// and the composition root gives the controller a factory for each (inert ones stand in when it
// gives none: they keep the state the controller reads and show nothing).
//
// Parent windows are the palette's panel. Frames are screen rectangles (AppKit space).
// Main thread only; each panel belongs to one palette window controller, which closes it when it is
// destroyed.

#include "items/folder_contents/folder_contents_session.h"
#include "items/interaction/item_customization_popover_session.h"
#include "layout/geometry/metrics/edit_button_corner_selection.h"
#include "model/items/folder_contents_settings.h"
#include "model/placement/palette_enumerations.h"
#include "platform/windows/input_event.h"
#include "platform/windows/own_window.h"
#include "ui/animation/animation.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class DoneEditingButtonPanel {
public:
    virtual ~DoneEditingButtonPanel() = default;

    // What the button does after it hid itself.
    virtual void setOnDone(std::function<void()> action) = 0;
    // The button's own size for a title (its panel is this size grown by 4 on every side).
    virtual Size buttonSize(DoneEditingButtonTitle title) = 0;
    // Shows or moves the button; `animation` animates a move of a visible button.
    virtual void show(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation, const Rect& buttonFrame,
                      platform::OwnWindow& parent, std::optional<ui::Animation> animation) = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
    virtual bool shouldBeVisible() const = 0;
    virtual std::optional<Rect> buttonFrame() const = 0;
    // The panel's frame while the button should be visible and its panel exists.
    virtual std::optional<Rect> visibleFrame() const = 0;
};

class FirstLaunchTipPanel {
public:
    virtual ~FirstLaunchTipPanel() = default;

    // Places the bubble beside the Done button, its arrow pointing at it, and orders it front.
    virtual void show(const Rect& paletteFrame, const Rect& doneButtonFrame, const Rect& displayFrame,
                      platform::OwnWindow& parent) = 0;
    virtual void hide() = 0;
    virtual void close() = 0;
};

class ItemCustomizationPopoverPanel {
public:
    virtual ~ItemCustomizationPopoverPanel() = default;

    // Shows or re-places the popover for `session` beside `anchor`, inside `bounds`; a dismissed
    // session is torn down instead.
    virtual void show(const std::shared_ptr<ItemCustomizationPopoverSession>& session, PaletteEdge edge,
                      platform::OwnWindow& parent, const Rect& anchor, const Rect& bounds) = 0;
    // Orders the popover out and keeps the session, so showing it again brings it back.
    virtual void hide() = 0;
    // Forgets the session without dismissing it.
    virtual void tearDown() = 0;
    virtual void close() = 0;
};

class FolderContentsPopupPanel {
public:
    struct Callbacks {
        // The popup closed itself because of the user.
        std::function<void()> onDismiss;
        // A mouse-down in the palette window while the popup is open; true when the palette took it.
        std::function<bool(const platform::InputEvent&)> onParentMouseDown;
        std::function<void(bool caseSensitive)> onFilterCaseSensitivityChanged;
    };

    virtual ~FolderContentsPopupPanel() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Shows the folder beside `anchor` (the item's cell), or refreshes the open popup of the same
    // session in place (its style follows `style`). `listMaxHeightPercent` is already normalised.
    virtual void show(const std::shared_ptr<FolderContentsSession>& session, FolderContentsStyle style,
                      platform::OwnWindow& parent, PaletteEdge edge, const Rect& anchor, const Rect& visibleFrame,
                      double listMaxHeightPercent) = 0;
    // Closes the popup without calling `onDismiss`.
    virtual void close() = 0;
};

// How a palette window controller gets its companion panels; an empty factory gives an inert panel.
struct PaletteCompanionPanelFactories {
    std::function<std::unique_ptr<DoneEditingButtonPanel>()> makeDoneEditingButton;
    std::function<std::unique_ptr<FirstLaunchTipPanel>()> makeFirstLaunchTip;
    std::function<std::unique_ptr<ItemCustomizationPopoverPanel>()> makeItemCustomizationPopover;
    std::function<std::unique_ptr<FolderContentsPopupPanel>()> makeFolderContentsPopup;
};

struct PaletteCompanionPanels {
    std::unique_ptr<DoneEditingButtonPanel> doneButton;
    std::unique_ptr<FirstLaunchTipPanel> firstLaunchTip;
    std::unique_ptr<ItemCustomizationPopoverPanel> itemCustomizationPopover;
    std::unique_ptr<FolderContentsPopupPanel> folderContentsPopup;

    static PaletteCompanionPanels make(const PaletteCompanionPanelFactories& factories);
};

} // namespace zelmar
