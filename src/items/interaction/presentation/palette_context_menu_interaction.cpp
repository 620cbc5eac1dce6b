#include "items/interaction/presentation/palette_context_menu_interaction.h"

#include "items/interaction/presentation/menu_window_access.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zelmar {

// Runs what the window layout posts at the first pass of the open menu's tracking loop, when the
// menu's window has its final frame and nothing of it has been drawn.
class PaletteContextMenuInteraction::FirstTrackingPass final : public Executor {
public:
    FirstTrackingPass(platform::Menus& menus, const platform::Menu& menu) : menus_(menus), menu_(menu) {}

    void post(Job job) override { menus_.performOnFirstTrackingPass(menu_, std::move(job)); }
    bool isCurrent() const override { return true; }
    const std::string& name() const override { return name_; }

private:
    platform::Menus& menus_;
    const platform::Menu& menu_;
    std::string name_ = "menu tracking";
};

PaletteContextMenuInteraction::PaletteContextMenuInteraction(platform::Menus& menus, const platform::Screens& screens)
    : menus_(menus), screens_(screens) {}

PaletteContextMenuInteraction::~PaletteContextMenuInteraction() {
    finishContextMenuPresentation();
}

void PaletteContextMenuInteraction::presentContextMenu(const ItemPressEvent& event, const ContextMenuSource& source) {
    std::shared_ptr<platform::Menu> menu = menuProvider ? menuProvider(event) : nullptr;
    if (!menu) {
        return;
    }
    menu->setDelegate(this);
    menu_ = menu;
    sourceEvent_ = event;

    dropLayout();
    confinement_.reset();
    placementScreens_ = screens_.screens();
    const ContextMenuPlacement placement =
        contextMenuLocation({contextMenuPositioning, source.window, source.pointer, source.sourceViewCentre,
                             menus_.size(*menu), placementScreens_});
    confinement_ = placement.confinement;
    if (placement.windowPlacement) {
        firstPass_ = std::make_unique<FirstTrackingPass>(menus_, *menu);
        layout_ = std::make_unique<ZelmarVekContextMenuWindowLayout>(*firstPass_);
        layout_->placement = placement.windowPlacement;
    }

    // The standard presentation opens the menu where the event happened, with the platform's own
    // confinement; like the platform's own context-menu call, it still tells the view around it.
    if (willOpenMenu) {
        willOpenMenu(event);
    }
    menus_.popUp(*menu, placement.usesStandardPresentation ? source.pointer : placement.location);
    if (didCloseMenu) {
        didCloseMenu();
    }
    finishContextMenuPresentation();
}

void PaletteContextMenuInteraction::menuWillOpen(platform::Menu& menu) {
    if (layout_) {
        layout_->gateMenuWindow([this, &menu] {
            windowAccess_ = PlatformMenuWindowAccess::lookUp(menus_, menu);
            return windowAccess_;
        });
    }
    if (onMenuTracking) {
        onMenuTracking(true);
    }
}

void PaletteContextMenuInteraction::menuDidClose(platform::Menu&) {
    dropLayout();
    confinement_.reset();
    if (onMenuTracking) {
        onMenuTracking(false);
    }
}

Rect PaletteContextMenuInteraction::confinementRect(platform::Menu&, std::optional<platform::DisplayID> displayID) {
    // The platform names a screen by its number only; a screen without one is no screen we know.
    std::size_t index = std::numeric_limits<std::size_t>::max();
    if (displayID) {
        const auto found =
            std::find_if(placementScreens_.begin(), placementScreens_.end(),
                         [&](const platform::ScreenInfo& screen) { return screen.displayID == displayID; });
        if (found != placementScreens_.end()) {
            index = static_cast<std::size_t>(found - placementScreens_.begin());
        }
    }
    return zelmar::confinementRect(confinement_, index, displayID);
}

void PaletteContextMenuInteraction::dropLayout() {
    if (layout_) {
        layout_->reset();
    }
    layout_.reset();
    firstPass_.reset();
    windowAccess_.reset();
}

void PaletteContextMenuInteraction::finishContextMenuPresentation() {
    sourceEvent_.reset();
    dropLayout();
    confinement_.reset();
    if (menu_ && menu_->delegate() == this) {
        menu_->setDelegate(nullptr);
    }
    menu_.reset();
}

} // namespace zelmar
