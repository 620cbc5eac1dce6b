#pragma once

// The coordination's companion panels as palette windows drive them: the Done button, the
// first-launch tip, the item-customization popover and the folder-contents popup, each made from
// the views it is given (Qt panels in the program, registry-only windows in tests).
//
// `FolderContentsPopupPanels` makes the folder-contents popups and keeps track of them, so that a
// setting the user changes in one popup (the filter's case sensitivity) reaches every open one. The
// icon style's grid, when given a way to measure it, is measured once, as the first popup is made
// (with the first palette window): measuring sets text, which loads the system's fonts, and a start
// needs them no sooner.
// Main thread only.

#include "palette/coordination/panels/done_editing_panel_controller.h"
#include "palette/coordination/panels/first_launch_tip_panel_controller.h"
#include "palette/coordination/panels/folder_contents_panel_controller.h"
#include "palette/coordination/panels/item_customization_popover_panel_controller.h"

#include "palette/window/companions/palette_companion_panels.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

// `animator`: what moves the button with its palette's animations; none moves it at once.
std::unique_ptr<DoneEditingButtonPanel> makeDoneEditingButtonPanel(Executor& mainExecutor,
                                                                   DoneEditingButtonViewFactory makeView,
                                                                   ui::Animator* animator = nullptr);
std::unique_ptr<FirstLaunchTipPanel> makeFirstLaunchTipPanel(FirstLaunchTipViewFactory makeView);
std::unique_ptr<ItemCustomizationPopoverPanel>
makeItemCustomizationPopoverPanel(ItemCustomizationPopoverPanelController::Services services);

class FolderContentsPopupPanels {
public:
    using MeasureIconGrid = std::function<FolderContentsIconGridMetrics()>;

    explicit FolderContentsPopupPanels(FolderContentsPanelController::Services services,
                                       MeasureIconGrid measureIconGrid = nullptr)
        : controllers_(std::make_shared<Controllers>(std::move(services), std::move(measureIconGrid))) {}

    // A palette window's popup. Its controller, and the icon grid's measurement with the first one,
    // are made when it first shows: the measurement reads the fonts, which a palette needs for its
    // first frame only when it shows names.
    std::unique_ptr<FolderContentsPopupPanel> make();
    // Every open popup's levels (and their navigation histories) filter with this case sensitivity.
    void applyFilterCaseSensitivity(bool caseSensitive);
    // The popup whose root level shows `session`; none when no open popup does.
    std::shared_ptr<FolderContentsPanelController> popupShowing(const FolderContentsSession& session) const;

    // What the popups share; they hold it, so it lasts as long as the last of them.
    struct Controllers {
        Controllers(FolderContentsPanelController::Services services, MeasureIconGrid measureIconGrid)
            : services(std::move(services)), measureIconGrid(std::move(measureIconGrid)) {}
        std::shared_ptr<FolderContentsPanelController> make();

        FolderContentsPanelController::Services services;
        MeasureIconGrid measureIconGrid;
        std::vector<std::weak_ptr<FolderContentsPanelController>> made;
    };

private:
    std::shared_ptr<Controllers> controllers_;
};

} // namespace zelmar
