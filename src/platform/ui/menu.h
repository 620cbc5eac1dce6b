#pragma once

// Menu and MenuItem: the menu model that every menu of the system is built from, shown through the
// Menus facility (menus.h) or a status item.
//
// - A menu holds its items in order; items are shared, so the item a pop-up answers is the very
//   item in the menu. An item is an action item, a separator or a section header, with a title,
//   enabled flag (no auto-enabling: what is set is what shows), state, indentation, an optional
//   image, tag, represented object and submenu. A hidden item is not shown at all.
// - `didChangeItems` tells that an item was added or removed, or, through `itemDidChange`, that
//   one was changed in place (its fields are plain, so whoever changes one says so).
// - A chosen item's action runs after its menu has closed, never while it is tracked.
// - The delegate is borrowed and must outlive the menu's presentations; it hears, in this order,
//   `menuNeedsUpdate` (rebuild the items now), `menuWillOpen` (the menu's window exists and is not
//   yet visible), `confinementRect` (where the menu must stay; zero leaves the platform's area)
//   and `menuDidClose`.
// Main thread only.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/observation/signal.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

class Menu;

enum class MenuItemState { off, on, mixed };

struct MenuItem {
    enum class Kind { action, separator, sectionHeader };

    static std::shared_ptr<MenuItem> make(std::string title, std::function<void()> action = {});
    static std::shared_ptr<MenuItem> separator();
    static std::shared_ptr<MenuItem> sectionHeader(std::string title);

    Kind kind = Kind::action;
    std::string title;
    bool enabled = true;
    MenuItemState state = MenuItemState::off;
    // 0…15 steps in from the leading edge.
    int indentationLevel = 0;
    std::optional<Image> image;
    std::int64_t tag = 0;
    std::any representedObject;
    std::shared_ptr<Menu> submenu;
    std::function<void()> action;
    // The standard command the item stands for, when it is one (`kToggleFullScreenAction`).
    std::string actionName;
    bool isHidden = false;
    // Shown while the pointer rests on the item, also when it is disabled.
    std::string toolTip;

    bool isSeparator() const { return kind == Kind::separator; }
    bool isSectionHeader() const { return kind == Kind::sectionHeader; }
    // Whether choosing it means anything: an enabled action item without a submenu.
    bool isChoosable() const { return kind == Kind::action && enabled && !submenu; }
};

// The window's full-screen command, which the window toolkit adds to a program's View menu.
inline constexpr std::string_view kToggleFullScreenAction = "toggleFullScreen:";

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;

    virtual void menuNeedsUpdate(Menu&) {}
    virtual void menuWillOpen(Menu&) {}
    virtual void menuDidClose(Menu&) {}
    // In AppKit space; the zero rectangle leaves the platform's own area in force.
    virtual Rect confinementRect(Menu&, std::optional<DisplayID>) { return Rect::zero(); }
};

class Menu {
public:
    explicit Menu(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    MenuDelegate* delegate() const { return delegate_; }
    void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    std::size_t numberOfItems() const { return items_.size(); }
    std::shared_ptr<MenuItem> item(std::size_t index) const;
    std::shared_ptr<MenuItem> itemWithTag(std::int64_t tag) const;
    std::shared_ptr<MenuItem> itemWithTitle(std::string_view title) const;
    std::optional<std::size_t> indexOf(const MenuItem& item) const;

    // Returns the item, for chaining its set-up.
    MenuItem& addItem(std::shared_ptr<MenuItem> item);
    MenuItem& insertItem(std::shared_ptr<MenuItem> item, std::size_t index);
    void removeItem(std::size_t index);
    void removeAllItems();
    // Tells the menu's observers that the item at `index` was changed in place.
    void itemDidChange(std::size_t index);

    Signal<const Menu&>& didChangeItems() { return didChangeItems_; }

private:
    void notifyChange();

    std::string title_;
    MenuDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<MenuItem>> items_;
    Signal<const Menu&> didChangeItems_;
};

} // namespace zelmar::platform
