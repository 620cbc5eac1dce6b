#pragma once

// StatusBar and StatusItem: the application's item in the system menu bar (the desktop's tray).
//
// - `addItem` makes an item of variable length. Its button may be missing (no tray, or the system
//   made none); the caller then removes the item again.
// - A button shows an image and carries an accessibility label. Clicking it opens the item's menu
//   when one is attached; otherwise it sends its action for the mouse buttons it was told to, with
//   the click's button and modifier flags. `performClick` clicks it as a plain left click.
// - An attached menu is popped up through the Menus facility below the button, so its delegate
//   may rebuild it when it opens.
// Main thread only.

#include "platform/ui/menu.h"

#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar::platform {

struct StatusItemClick {
    enum class Button { left, right };
    Button button = Button::left;
    // The platform's modifier flags of the click.
    std::uint64_t modifierFlags = 0;

    bool operator==(const StatusItemClick&) const = default;
};

// Which mouse buttons send the action.
struct StatusItemActionButtons {
    bool left = true;
    bool right = false;
};

class StatusItemButton {
public:
    virtual ~StatusItemButton() = default;

    virtual void setImage(std::optional<Image> image) = 0;
    virtual const std::optional<Image>& image() const = 0;
    virtual void setAccessibilityLabel(std::string label) = 0;
    virtual const std::string& accessibilityLabel() const = 0;
    virtual void setAction(std::function<void(const StatusItemClick&)> action, StatusItemActionButtons buttons) = 0;
    virtual void performClick() = 0;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;

    // Null when the item has no button.
    virtual StatusItemButton* button() = 0;
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
    virtual const std::shared_ptr<Menu>& menu() const = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;

    virtual std::shared_ptr<StatusItem> addItem() = 0;
    // Takes the item out of the bar; it shows nothing afterwards.
    virtual void removeItem(StatusItem& item) = 0;
};

} // namespace zelmar::platform
