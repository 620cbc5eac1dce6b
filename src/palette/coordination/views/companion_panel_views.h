#pragma once

// The Qt panels beside a palette window: the Done button, the first-launch tip bubble and the
// item-customization popover's bubble. Each is a borderless panel of the program's window stack
// with a widget that draws it; their controllers (panels/) place and order them.
//
// The popover's bubble holds the session's editing content (items/interaction/views); its
// deferral of dismissal is the session's, and the session's ends of transient presentations reach
// the panel controller through the view. Its colour scheme follows the system's appearance (dark
// in the dark appearance, light without an appearance), also while it shows. Main thread only.

#include "palette/coordination/panels/done_editing_panel_controller.h"
#include "palette/coordination/panels/first_launch_tip_panel_controller.h"
#include "palette/coordination/panels/item_customization_popover_panel_controller.h"

#include "items/interaction/views/item_customization_popover_widget.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/system/system_appearance.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::views {

class DoneEditingButtonWidget;
class FirstLaunchTipWidget;
class ItemCustomizationPopoverBubble;

// The button is filled with the system's control accent colour (`appearance`, which outlives the
// view; without it the default accent), redrawn when that colour changes.
class QtDoneEditingButtonView final : public DoneEditingButtonView {
public:
    explicit QtDoneEditingButtonView(platform::qt::QtWindowStack& stack,
                                     platform::SystemAppearance* appearance = nullptr);

    platform::OwnWindow& window() override { return *panel_; }
    Size fittingSize(DoneEditingButtonTitle title) override;
    void setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                    std::function<void()> action) override;
    void clearContent() override;

private:
    DoneEditingButtonWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
    Connection colorsChanged_;
    Connection appearanceChanged_;
};

// Where the tip's last line sends the user to edit again: the menu-bar item's menu, or, where the
// program could make no menu-bar item (no tray), the menu that starting the program again opens.
enum class FirstLaunchTipEditingPath { menuBarItem, startingAgain };

class QtFirstLaunchTipView final : public FirstLaunchTipView {
public:
    explicit QtFirstLaunchTipView(platform::qt::QtWindowStack& stack,
                                  FirstLaunchTipEditingPath path = FirstLaunchTipEditingPath::menuBarItem);

    platform::OwnWindow& window() override { return *panel_; }
    Size fittingSize() override;
    void setArrow(BubbleArrowEdge edge, double offset) override;

private:
    FirstLaunchTipWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
};

class QtItemCustomizationPopoverView final : public ItemCustomizationPopoverView {
public:
    QtItemCustomizationPopoverView(platform::qt::QtWindowStack& stack, Executor& mainExecutor,
                                   platform::FilePanels* filePanels, platform::Alerts* alerts,
                                   platform::SystemAppearance* appearance = nullptr);
    ~QtItemCustomizationPopoverView() override;

    platform::OwnWindow& window() override { return *panel_; }
    void setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) override;
    void setArrow(BubbleArrowEdge edge, double offset) override;
    void clearContent() override;
    Size fittingSize() override;
    void makeKeyAndOrderFront() override;
    bool isKey() const override;
    Deferral deferral() const override;
    // The session's editing content while one shows.
    ItemCustomizationPopoverWidget* content() const;
    ui::ColorScheme colorScheme() const;

private:
    void followAppearance();

    platform::SystemAppearance* appearance_ = nullptr;
    ItemCustomizationPopoverBubble* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
    Connection appearanceChange_;
};

} // namespace zelmar::views
