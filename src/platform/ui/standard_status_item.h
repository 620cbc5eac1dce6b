#pragma once

// StandardStatusItem: the status item's behaviour that every host shares (the button's state, and
// a click that opens the attached menu or sends the action). A host derives from it to show the
// item and says where its menu opens; it calls `click` for each real or simulated mouse-down.
// The Menus facility is borrowed and outlives the item. Main thread only.

#include "platform/ui/menus.h"
#include "platform/ui/status_item.h"

namespace zelmar::platform {

class StandardStatusItem : public StatusItem, private StatusItemButton {
public:
    StandardStatusItem(Menus& menus, bool hasButton) : menus_(menus), hasButton_(hasButton) {}

    StatusItemButton* button() override { return hasButton_ && !removed_ ? this : nullptr; }
    void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
    const std::shared_ptr<Menu>& menu() const override { return menu_; }

    // A mouse-down on the button; nothing once removed.
    void click(const StatusItemClick& click);
    void remove();
    bool isRemoved() const { return removed_; }

protected:
    // The image or label changed.
    virtual void didChangeAppearance() {}
    // The top-left corner of the menu (AppKit space): below the button.
    virtual Point menuLocation() const = 0;

private:
    void setImage(std::optional<Image> image) override;
    const std::optional<Image>& image() const override { return image_; }
    void setAccessibilityLabel(std::string label) override;
    const std::string& accessibilityLabel() const override { return label_; }
    void setAction(std::function<void(const StatusItemClick&)> action, StatusItemActionButtons buttons) override;
    void performClick() override { click({}); }

    Menus& menus_;
    bool hasButton_;
    bool removed_ = false;
    std::optional<Image> image_;
    std::string label_;
    std::function<void(const StatusItemClick&)> action_;
    StatusItemActionButtons actionButtons_;
    std::shared_ptr<Menu> menu_;
};

} // namespace zelmar::platform
