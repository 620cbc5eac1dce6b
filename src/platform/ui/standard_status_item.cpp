#include "platform/ui/standard_status_item.h"

namespace zelmar::platform {

void StandardStatusItem::click(const StatusItemClick& click) {
    if (removed_ || !hasButton_) {
        return;
    }
    if (std::shared_ptr<Menu> menu = menu_) {
        menus_.popUp(*menu, menuLocation());
        return;
    }
    const bool sends = click.button == StatusItemClick::Button::left ? actionButtons_.left : actionButtons_.right;
    if (sends && action_) {
        // A copy: the action may replace itself.
        auto action = action_;
        action(click);
    }
}

void StandardStatusItem::remove() {
    removed_ = true;
    action_ = nullptr;
    menu_.reset();
}

void StandardStatusItem::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    didChangeAppearance();
}

void StandardStatusItem::setAccessibilityLabel(std::string label) {
    label_ = std::move(label);
    didChangeAppearance();
}

void StandardStatusItem::setAction(std::function<void(const StatusItemClick&)> action,
                                   StatusItemActionButtons buttons) {
    action_ = std::move(action);
    actionButtons_ = buttons;
}

} // namespace zelmar::platform
