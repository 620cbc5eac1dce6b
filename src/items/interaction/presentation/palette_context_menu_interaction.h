#pragma once

// PaletteContextMenuInteraction: opens the context menu of one area of a palette (an item cell or
// the palette's free space) beside the palette and tracks it until it closes.
//
// - `presentContextMenu` blocks while the menu is tracked. It asks `menuProvider` for the menu,
//   places it (contextMenuLocation), pops it up through the platform's menus and ends the
//   presentation; no menu: nothing happens.
// - Callbacks, in order: `willOpenMenu` → the window layout gates the menu's window (bottom
//   palettes reaching into the Dock's strip) → `onMenuTracking(true)` → tracking →
//   `onMenuTracking(false)` → `didCloseMenu`. Without a positioning or a window the menu opens
//   where the event happened, with the platform's own confinement.
// - It is the delegate of every menu it presents, from the pop-up until the presentation ends; the
//   confinement and the window layout live exactly that long.
// Main thread only; the menus and screens outlive it.

#include "items/interaction/context_menu_window_layout.h"
#include "items/interaction/item_press_machine.h"
#include "items/interaction/placement/context_menu_placement.h"

#include "platform/ui/menus.h"
#include "platform/windows/screens.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// Where the menu's source is, as the host knows it at the event (screen coordinates, y up).
struct ContextMenuSource {
    // None when the view has no window.
    std::optional<ContextMenuSourceWindow> window;
    Point pointer;
    Point sourceViewCentre;
};

class PaletteContextMenuInteraction final : public platform::MenuDelegate {
public:
    PaletteContextMenuInteraction(platform::Menus& menus, const platform::Screens& screens);
    ~PaletteContextMenuInteraction() override;
    PaletteContextMenuInteraction(const PaletteContextMenuInteraction&) = delete;
    PaletteContextMenuInteraction& operator=(const PaletteContextMenuInteraction&) = delete;

    std::function<std::shared_ptr<platform::Menu>(const ItemPressEvent&)> menuProvider;
    std::optional<PaletteContextMenuPositioning> contextMenuPositioning;
    std::function<void(bool isTracking)> onMenuTracking;
    // Around a menu placed beside the palette: the item cell's pressed state.
    std::function<void(const ItemPressEvent& source)> willOpenMenu;
    std::function<void()> didCloseMenu;

    void presentContextMenu(const ItemPressEvent& event, const ContextMenuSource& source);

    // Of the presentation running now.
    const std::optional<ItemPressEvent>& contextMenuSourceEvent() const { return sourceEvent_; }
    const std::optional<ContextMenuConfinement>& menuConfinement() const { return confinement_; }
    const ZelmarVekContextMenuWindowLayout* menuWindowLayout() const { return layout_.get(); }

    void menuWillOpen(platform::Menu& menu) override;
    void menuDidClose(platform::Menu& menu) override;
    Rect confinementRect(platform::Menu& menu, std::optional<platform::DisplayID> displayID) override;

private:
    class FirstTrackingPass;

    void dropLayout();
    void finishContextMenuPresentation();

    platform::Menus& menus_;
    const platform::Screens& screens_;
    std::optional<ItemPressEvent> sourceEvent_;
    std::optional<ContextMenuConfinement> confinement_;
    std::vector<platform::ScreenInfo> placementScreens_;
    // The layout runs its check at the menu's first tracking pass, through this executor.
    std::unique_ptr<FirstTrackingPass> firstPass_;
    std::unique_ptr<ZelmarVekContextMenuWindowLayout> layout_;
    // The open menu's window, which the layout reaches weakly.
    std::shared_ptr<MenuWindowAccess> windowAccess_;
    std::shared_ptr<platform::Menu> menu_;
};

} // namespace zelmar
