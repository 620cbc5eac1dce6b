/*
 * Runs a pop-up menu from opening to close inside one popUp call, with the user's part taken from
 * scripted answers. During that call an entry in tracking_, keyed by the menu's address, holds the
 * window, the cancel flag and the queued actions. The other calls find the menu through this
 * entry, so outside popUp cancelTracking and performOnFirstTrackingPass do nothing and menuWindow
 * fails. The result of size decides the window's frame, and choose follows the scripted titles
 * down through the submenus.
 */
#include "platform/sim/ui/sim_menus.h"

#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <utility>

namespace zelmar::platform::sim {

namespace {

constexpr double kItemHeight = 22;
constexpr double kSeparatorHeight = 11;
// Added once to the height of a menu, not once per edge.
constexpr double kMargins = 8;
constexpr double kCharacterWidth = 8;
constexpr double kTitlePadding = 40;
constexpr double kMinimumWidth = 100;
constexpr double kIndentationWidth = 10;
constexpr double kSubmenuArrowWidth = 20;

} // namespace

// The window of an open simulated menu: a content view holding one scroll view over all its items.
class SimMenuWindow final : public MenuWindow {
public:
    SimMenuWindow(World& world, Rect frame, Size menuSize) : world_(world), frame_(frame), menuSize_(menuSize) {}

    double alpha() const override { return alpha_; }
    void setAlpha(double alpha) override { alpha_ = alpha; }
    bool isVisible() const override { return visible_; }
    Rect frame() const override { return frame_; }
    void setFrame(Rect frame, bool) override {
        // A refused frame is dropped without an error; the caller can tell only by reading frame()
        // again.
        if (!world_.ui().refusesMenuWindowFrames()) {
            frame_ = frame;
        }
    }
    // The first rectangle has the size of the whole menu, the second that of the window, so they
    // differ once the window is shorter than its items.
    std::optional<std::vector<MenuScrollView>> scrollViews() const override {
        return std::vector<MenuScrollView>{
            {Rect(0, 0, menuSize_.width, menuSize_.height), Rect(0, 0, frame_.width(), frame_.height())}};
    }

    void setVisible(bool visible) { visible_ = visible; }

private:
    World& world_;
    Rect frame_;
    Size menuSize_;
    double alpha_ = 1;
    bool visible_ = false;
};

SimMenus::SimMenus(World& world, std::shared_ptr<Screens> screens) : world_(world), screens_(std::move(screens)) {}

SimMenus::~SimMenus() = default;

// Hidden items count for neither measure. A four-character item, a separator and a ten-character
// item with a submenu give a height of 8 + 22 + 11 + 22 = 63 and a width of 8 * 10 + 40 = 120,
// plus 20 for the arrow, so 140.
Size SimMenus::size(Menu& menu) {
    double height = kMargins;
    double width = kMinimumWidth;
    bool hasSubmenu = false;
    for (const auto& item : menu.items()) {
        if (item->isHidden) {
            continue;
        }
        height += item->isSeparator() ? kSeparatorHeight : kItemHeight;
        width = std::max(width, kCharacterWidth * static_cast<double>(item->title.size()) + kTitlePadding +
                                    kIndentationWidth * item->indentationLevel);
        hasSubmenu = hasSubmenu || item->submenu != nullptr;
    }
    return Size{width + (hasSubmenu ? kSubmenuArrowWidth : 0), height};
}

std::shared_ptr<MenuItem> SimMenus::popUp(Menu& menu, Point topLeft) {
    MenuDelegate* delegate = menu.delegate();
    if (delegate != nullptr) {
        // The delegate may change the items here, so this must come before size; the menu isn't
        // measured again later.
        delegate->menuNeedsUpdate(menu);
    }
    const Size menuSize = size(menu);
    auto window = std::make_shared<SimMenuWindow>(
        world_, menuFrame(menuSize, topLeft, menuBounds(menu, topLeft, screens_->screens())), menuSize);
    // Registered before beginTracking and menuWillOpen, so that code called from them can already
    // reach the window, cancel the menu or queue an action.
    tracking_[&menu] = Tracking{window, false, {}, false};
    beginTracking(menu);
    if (delegate != nullptr) {
        delegate->menuWillOpen(menu);
    }
    // The first pass of the tracking loop: what the program asked for, then what the user does.
    std::vector<std::function<void()>> firstPass = std::exchange(tracking_[&menu].firstPassActions, {});
    // Set before the actions run, so an action that queues another has it dropped. The list has
    // already left the entry, so nothing can change it during the loop.
    tracking_[&menu].pastFirstPass = true;
    for (auto& action : firstPass) {
        action();
    }
    if (auto action = world_.ui().takeTrackingAction()) {
        action(menu);
    }
    window->setVisible(true);
    // Taken after the first pass, so the record has the frame and the titles as the actions left
    // them.
    ShownMenu shown{menu.title(), {}, window->frame(), std::nullopt};
    for (const auto& item : menu.items()) {
        if (!item->isHidden) {
            shown.itemTitles.push_back(item->title);
        }
    }

    const std::vector<std::string> answer = world_.ui().takeMenuAnswer();
    // A cancelled menu skips choose altogether, so no submenu delegate is called, though the
    // scripted answer has been taken.
    std::shared_ptr<MenuItem> chosen = tracking_[&menu].cancelled ? nullptr : choose(menu, answer, 0);
    if (chosen) {
        shown.chosen = chosen->title;
    }
    world_.calls().record("Menus", "popUp", {menu.title(), topLeft.description()}, chosen ? chosen->title : "");
    world_.ui().recordMenu(std::move(shown));

    window->setVisible(false);
    // The entry goes before endTracking, so code called from there finds the menu closed. Whoever
    // still holds the window keeps it alive.
    tracking_.erase(&menu);
    return endTracking(menu, std::move(chosen));
}

// Uses one title of path per level. For the path File, Recent, depth 0 finds File, which must be
// enabled and have a submenu; depth 1 is the last title, so Recent is returned if it can be
// chosen. An empty path, an unknown title or a hidden item gives null.
std::shared_ptr<MenuItem> SimMenus::choose(Menu& menu, const std::vector<std::string>& path, std::size_t depth) {
    if (depth >= path.size()) {
        return nullptr;
    }
    std::shared_ptr<MenuItem> item = menu.itemWithTitle(path[depth]);
    if (!item || item->isHidden) {
        return nullptr;
    }
    if (depth + 1 == path.size()) {
        return item->isChoosable() ? item : nullptr;
    }
    if (!item->submenu || !item->enabled) {
        return nullptr;
    }
    Menu& submenu = *item->submenu;
    MenuDelegate* delegate = submenu.delegate();
    if (delegate != nullptr) {
        // The update comes before the next title is looked up, as the delegate may add that item
        // only now. A submenu gets no tracking_ entry of its own.
        delegate->menuNeedsUpdate(submenu);
        delegate->menuWillOpen(submenu);
    }
    std::shared_ptr<MenuItem> chosen = choose(submenu, path, depth + 1);
    // Also reached when the deeper levels chose nothing, so the delegate's open and close calls
    // stay paired.
    if (delegate != nullptr) {
        delegate->menuDidClose(submenu);
    }
    return chosen;
}

void SimMenus::cancelTracking(Menu& menu) {
    if (auto open = tracking_.find(&menu); open != tracking_.end()) {
        open->second.cancelled = true;
    }
}

void SimMenus::performOnFirstTrackingPass(const Menu& menu, std::function<void()> action) {
    const auto open = tracking_.find(&menu);
    // An action for a menu that isn't open, or is past its first pass, is discarded without being
    // run.
    if (open != tracking_.end() && !open->second.pastFirstPass) {
        open->second.firstPassActions.push_back(std::move(action));
    }
}

Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> SimMenus::menuWindow(const Menu& menu) {
    // A scripted failure takes precedence, even while the menu is open.
    if (const auto& failure = world_.ui().menuWindowFailure()) {
        return unexpected(*failure);
    }
    const auto open = tracking_.find(&menu);
    if (open == tracking_.end()) {
        return unexpected(MenuWindowFailure{MenuWindowFailure::Kind::noObject, "window", "NSMenu", {}});
    }
    return std::shared_ptr<MenuWindow>(open->second.window);
}

} // namespace zelmar::platform::sim
