/*
 * Shows menu models as QMenus and reports which item was chosen. popUp builds a QMenu from the
 * model, registers it in open_ and blocks in exec until the menu closes, then maps the chosen
 * action back to its item. While exec runs, the other methods reach the open menu through open_,
 * whose entries point at objects on popUp's stack. Submenus are filled only when they are about to
 * show, so their delegates can change them up to that point.
 */
#include "platform/qt/ui/qt_menus.h"

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_screens.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <utility>
#include <vector>

namespace zelmar::platform::qt {

namespace {

constexpr const char* kIndentation = "    ";

// Qt takes a single & as the mark of a shortcut letter, so "Cut & Paste" is passed as "Cut &&
// Paste". Each indentation level puts four spaces in front: level 2 gives eight.
QString menuTitle(const MenuItem& item) {
    QString title = QString::fromStdString(item.title);
    title.replace('&', "&&");
    for (int step = 0; step < item.indentationLevel; ++step) {
        title.prepend(kIndentation);
    }
    return title;
}

// The mixed state has no check mark of its own in Qt: a dash stands in its place.
QIcon mixedStateIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(4, 8, 12, 8);
    return QIcon(pixmap);
}

// Can outlive its QMenu, because callers share it. Once the menu is gone it reads as transparent,
// hidden and with an empty frame, it has no scroll views, and the setters do nothing.
class QtMenuWindow final : public MenuWindow {
public:
    explicit QtMenuWindow(QMenu* menu) : menu_(menu) {}

    double alpha() const override { return menu_ ? menu_->windowOpacity() : 0; }
    void setAlpha(double alpha) override {
        if (menu_) {
            menu_->setWindowOpacity(alpha);
        }
    }
    // Mapped on the screen: the QWidget counts as visible already while its show event runs.
    bool isVisible() const override {
        return menu_ && menu_->windowHandle() != nullptr && menu_->windowHandle()->isVisible();
    }
    Rect frame() const override { return menu_ ? appKitRectFromQt(menu_->geometry()) : Rect(); }
    // The second argument is ignored; the frame changes at once.
    void setFrame(Rect frame, bool) override {
        if (menu_) {
            menu_->setGeometry(qtRectFromAppKit(frame));
        }
    }
    std::optional<std::vector<MenuScrollView>> scrollViews() const override {
        if (!menu_) {
            return std::nullopt;
        }
        // One scroll view stands for the whole menu: first the size all items need, then the size
        // on screen. Items needing 900 points in a menu 600 high give heights of 900 and 600.
        const QSize items = menu_->sizeHint();
        const QSize shown = menu_->size();
        return std::vector<MenuScrollView>{
            {Rect(0, 0, items.width(), items.height()), Rect(0, 0, shown.width(), shown.height())}};
    }

private:
    QPointer<QMenu> menu_;
};

} // namespace

// One open menu: its QMenu, which model item each action stands for, and its window once shown.
struct QtMenus::Presentation {
    // Borrowed from popUp's stack; it stays null when a presentation is used only for measuring.
    QMenu* qmenu = nullptr;
    std::map<const QAction*, std::shared_ptr<MenuItem>> items;
    std::shared_ptr<QtMenuWindow> window;
    bool shown = false;
    std::vector<std::function<void()>> firstPassActions;

    void fill(QMenu& target, Menu& menu);
};

namespace {

// Hears the first show event of a QMenu and runs `onShow` inside it.
class ShowFilter final : public QObject {
public:
    explicit ShowFilter(std::function<void()> onShow) : onShow_(std::move(onShow)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && onShow_) {
            // The callback is emptied before it runs, so a later show event can't run it a second
            // time.
            std::exchange(onShow_, {})();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onShow_;
};

} // namespace

// Fills one level only; a submenu gets an empty QMenu here and its items when it opens. Hidden
// items get no action, and separators are not entered in `items`.
void QtMenus::Presentation::fill(QMenu& target, Menu& menu) {
    for (const std::shared_ptr<MenuItem>& item : menu.items()) {
        if (item->isHidden) {
            continue;
        }
        if (item->isSeparator()) {
            target.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (std::shared_ptr<Menu> submenu = item->submenu) {
            auto* child = new QMenu(menuTitle(*item), &target);
            action = target.addMenu(child);
            // The order matters: the delegate updates the model first, the QMenu is rebuilt from
            // it, and only then does the delegate hear that the menu opens. The lambda uses this
            // presentation, which therefore has to live as long as a submenu can still open.
            QObject::connect(child, &QMenu::aboutToShow, child, [this, child, submenu] {
                if (MenuDelegate* delegate = submenu->delegate()) {
                    delegate->menuNeedsUpdate(*submenu);
                }
                // Submenus of the last opening go with their actions.
                for (QMenu* stale : child->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
                    stale->deleteLater();
                }
                child->clear();
                fill(*child, *submenu);
                if (MenuDelegate* delegate = submenu->delegate()) {
                    delegate->menuWillOpen(*submenu);
                }
            });
            QObject::connect(child, &QMenu::aboutToHide, child, [submenu] {
                if (MenuDelegate* delegate = submenu->delegate()) {
                    delegate->menuDidClose(*submenu);
                }
            });
        } else {
            action = target.addAction(menuTitle(*item));
        }
        if (item->isSectionHeader()) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // A section header is disabled whatever its own flag says, so it can't be chosen.
        action->setEnabled(item->enabled && !item->isSectionHeader());
        if (!item->toolTip.empty()) {
            action->setToolTip(QString::fromStdString(item->toolTip));
            // QMenu hides its actions' tooltips by default, and the switch applies to the whole
            // menu.
            target.setToolTipsVisible(true);
        }
        // The icon slot is shared: an item with an image in the mixed state shows the image and no
        // dash.
        if (item->image) {
            action->setIcon(QIcon(QPixmap::fromImage(toQImage(*item->image))));
        } else if (item->state == MenuItemState::mixed) {
            action->setIcon(mixedStateIcon());
        }
        // Only an item that is on becomes checkable, so the others are not drawn with an empty
        // check box.
        action->setCheckable(item->state == MenuItemState::on);
        action->setChecked(item->state == MenuItemState::on);
        // Assignment replaces an older entry, which matters when a refilled submenu gets a new
        // action at the address of a deleted one.
        items[action] = item;
    }
}

QtMenus::QtMenus(const Screens& screens, EventLoop* eventLoop) : screens_(screens), eventLoop_(eventLoop) {}

QtMenus::~QtMenus() = default;

std::shared_ptr<MenuItem> QtMenus::popUp(Menu& menu, Point topLeft) {
    if (MenuDelegate* delegate = menu.delegate()) {
        delegate->menuNeedsUpdate(menu);
    }
    QMenu qmenu;
    Presentation presentation;
    presentation.qmenu = &qmenu;
    presentation.fill(qmenu, menu);

    const QSize hint = qmenu.sizeHint();
    const Rect frame = menuFrame(Size{static_cast<double>(hint.width()), static_cast<double>(hint.height())}, topLeft,
                                 menuBounds(menu, topLeft, screens_.screens()));
    ShowFilter onShow([this, &menu, &presentation] {
        // The window exists before menuWillOpen, so the delegate can already ask for it there.
        // `shown` is set after that call, so actions the delegate queues in it still run in the
        // loop below; one queued by a running action is dropped.
        presentation.window = std::make_shared<QtMenuWindow>(presentation.qmenu);
        if (MenuDelegate* delegate = menu.delegate()) {
            delegate->menuWillOpen(menu);
        }
        presentation.shown = true;
        for (auto& action : std::exchange(presentation.firstPassActions, {})) {
            action();
        }
    });
    qmenu.installEventFilter(&onShow);

    // From here until the erase below, the other methods find this menu. The entry is a plain
    // pointer to a local, so it has to be gone before popUp returns.
    open_[&menu] = &presentation;
    beginTracking(menu);
    std::optional<EventLoop::TrackingScope> tracking;
    if (eventLoop_ != nullptr) {
        tracking.emplace(eventLoop_->enterEventTracking());
    }
    // Blocks until the menu closes and returns null if nothing was chosen. Only the frame's top
    // left is passed on.
    const QAction* chosenAction = qmenu.exec(qtRectFromAppKit(frame).topLeft());
    // Ends the event tracking mode before endTracking deals with the choice.
    tracking.reset();
    open_.erase(&menu);

    std::shared_ptr<MenuItem> chosen;
    // A null action is not in the map, so a dismissed menu leaves `chosen` null.
    if (const auto found = presentation.items.find(chosenAction); found != presentation.items.end()) {
        chosen = found->second;
    }
    // The window is gone with its menu; a caller still holding it reads an empty window.
    presentation.window.reset();
    return endTracking(menu, std::move(chosen));
}

// Hiding the menu makes exec return without an action, and popUp then finishes as it does for a
// dismissed menu. A menu that is not open is left alone.
void QtMenus::cancelTracking(Menu& menu) {
    if (const auto open = open_.find(&menu); open != open_.end()) {
        open->second->qmenu->hide();
    }
}

// Measures a throwaway QMenu that is never shown or registered. The delegate is not asked to
// update, so the size is that of the model as it stands.
Size QtMenus::size(Menu& menu) {
    QMenu qmenu;
    Presentation measuring;
    measuring.fill(qmenu, menu);
    const QSize hint = qmenu.sizeHint();
    return Size{static_cast<double>(hint.width()), static_cast<double>(hint.height())};
}

Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> QtMenus::menuWindow(const Menu& menu) {
    const auto open = open_.find(&menu);
    // An open menu still fails here until its first show event, which is what creates the window.
    if (open == open_.end() || !open->second->window) {
        return unexpected(MenuWindowFailure{MenuWindowFailure::Kind::noObject, "window", "QMenu", {}});
    }
    return std::shared_ptr<MenuWindow>(open->second->window);
}

// For a menu that is not open or has already been shown, the action is dropped without being run.
void QtMenus::performOnFirstTrackingPass(const Menu& menu, std::function<void()> action) {
    if (const auto open = open_.find(&menu); open != open_.end() && !open->second->shown) {
        open->second->firstPassActions.push_back(std::move(action));
    }
}

QMenu* QtMenus::openQMenu(const Menu& menu) const {
    const auto open = open_.find(&menu);
    return open != open_.end() ? open->second->qmenu : nullptr;
}

} // namespace zelmar::platform::qt
