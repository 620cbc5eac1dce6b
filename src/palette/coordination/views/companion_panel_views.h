#pragma once

// The Qt panels beside a palette window: the Done button, the first-launch tip bubble and the
// item-customization popover's bubble. Each is a borderless panel of the program's window stack
// with a widget that draws it; their controllers (panels/) place and order them.
//
// The popover's content is the item's name and a Done row that closes it, until the popover's
// own editing view takes its place. Main thread only.

#include "palette/coordination/panels/done_editing_panel_controller.h"
#include "palette/coordination/panels/first_launch_tip_panel_controller.h"
#include "palette/coordination/panels/item_customization_popover_panel_controller.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include <memory>

namespace zelmar::views {

class DoneEditingButtonWidget;
class FirstLaunchTipWidget;
class ItemCustomizationPopoverWidget;

class QtDoneEditingButtonView final : public DoneEditingButtonView {
public:
    explicit QtDoneEditingButtonView(platform::qt::QtWindowStack& stack);

    platform::OwnWindow& window() override { return *panel_; }
    Size fittingSize(DoneEditingButtonTitle title) override;
    void setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                    std::function<void()> action) override;
    void clearContent() override;

private:
    DoneEditingButtonWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
};

class QtFirstLaunchTipView final : public FirstLaunchTipView {
public:
    explicit QtFirstLaunchTipView(platform::qt::QtWindowStack& stack);

    platform::OwnWindow& window() override { return *panel_; }
    Size fittingSize() override;
    void setArrow(BubbleArrowEdge edge, double offset) override;

private:
    FirstLaunchTipWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
};

class QtItemCustomizationPopoverView final : public ItemCustomizationPopoverView {
public:
    explicit QtItemCustomizationPopoverView(platform::qt::QtWindowStack& stack);

    platform::OwnWindow& window() override { return *panel_; }
    void setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) override;
    void setArrow(BubbleArrowEdge edge, double offset) override;
    void clearContent() override;
    Size fittingSize() override;
    void makeKeyAndOrderFront() override;
    bool isKey() const override;
    Deferral deferral() const override { return {}; }

private:
    ItemCustomizationPopoverWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
};

} // namespace zelmar::views
