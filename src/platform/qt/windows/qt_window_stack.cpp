#include "platform/qt/windows/qt_window_stack.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace zelmar::platform::qt {

namespace {

// Stacks `windows` (back to front) over every other window of the screen, as raising each in turn
// would, where the X server stacks them itself (all are the root's children: no window manager
// framed them). Those already at the very top in that order stay; each of the others goes right
// beneath the one that follows it, one request a window that moves. Raising each in turn moved
// every window in front of a window ordered front, and each move costs the server a restack, a
// compositing manager a repaint and the program a round trip when the move's notice comes back:
// a palette window ordered front beneath the ghost windows of a hundred others moved all of them.
// False where it cannot (another platform, a window framed), and nothing was done.
bool stackOnTop(std::span<QWidget* const> windows) {
    xcb_connection_t* connection = qtX11Connection();
    const xcb_screen_t* screen = connection ? qtX11Screen(connection) : nullptr;
    if (screen == nullptr) {
        return false;
    }
    std::vector<xcb_window_t> ids;
    ids.reserve(windows.size());
    for (QWidget* window : windows) {
        const auto id = static_cast<xcb_window_t>(window->internalWinId());
        if (id == 0) {
            return false;
        }
        ids.push_back(id);
    }
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr), &std::free);
    if (!tree) {
        return false;
    }
    const std::span<const xcb_window_t> children(xcb_query_tree_children(tree.get()),
                                                 static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    const std::unordered_set<xcb_window_t> roots(children.begin(), children.end());
    if (!std::ranges::all_of(ids, [&roots](xcb_window_t id) { return roots.contains(id); })) {
        return false;
    }
    // Our own windows that are not shown (made, not yet mapped, or hidden) show nothing wherever
    // they stand; each is stacked when it is ordered front.
    std::unordered_set<xcb_window_t> hidden;
    for (const QWindow* window : QGuiApplication::allWindows()) {
        if (!window->isVisible() && window->handle() != nullptr) {
            hidden.insert(static_cast<xcb_window_t>(window->winId()));
        }
    }
    // How many of the windows, from the front, already stand at the top in their order: above them
    // only windows that are not shown, or windows of theirs that go beneath them now (a window
    // shown lately, which the server shows above all).
    const std::unordered_set<xcb_window_t> moving(ids.begin(), ids.end());
    std::size_t onTop = 0;
    for (auto child = children.rbegin(); child != children.rend() && onTop < ids.size(); ++child) {
        if (*child == ids[ids.size() - 1 - onTop]) {
            ++onTop;
        } else if (!hidden.contains(*child) && !moving.contains(*child)) {
            break;
        }
    }
    for (std::size_t index = ids.size() - onTop; index-- > 0;) {
        if (index + 1 < ids.size()) {
            const std::uint32_t values[] = {ids[index + 1], XCB_STACK_MODE_BELOW};
            xcb_configure_window(connection, ids[index], XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                 values);
        } else {
            const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
            xcb_configure_window(connection, ids[index], XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
    }
    xcb_flush(connection);
    return true;
}

} // namespace

QtWindowStack::QtWindowStack(WindowRegistry& registry, const WindowServer* server)
    : registry_(registry), server_(server), orderChanged_(registry.orderChanged().connect([this] { restack(); })) {}

QtWindowStack::~QtWindowStack() = default;

void QtWindowStack::add(WindowNumber number, QWidget& window) {
    windows_[number] = &window;
}

void QtWindowStack::remove(WindowNumber number) {
    windows_.erase(number);
}

QWidget* QtWindowStack::window(WindowNumber number) const {
    const auto found = windows_.find(number);
    return found == windows_.end() ? nullptr : found->second.data();
}

WindowNumber QtWindowStack::numberOf(const QWidget& window) const {
    const auto found = std::ranges::find_if(windows_, [&window](const auto& entry) { return entry.second == &window; });
    return found == windows_.end() ? WindowNumber{0} : found->first;
}

std::vector<std::pair<WindowNumber, QWidget*>> QtWindowStack::windows() const {
    std::vector<std::pair<WindowNumber, QWidget*>> listed;
    for (const auto& [number, window] : windows_) {
        if (window) {
            listed.emplace_back(number, window.data());
        }
    }
    return listed;
}

void QtWindowStack::restackFrom(const QWidget& window) {
    // Forgetting where it was raised makes the next pass raise it and every window in front of it.
    const auto found =
        std::ranges::find_if(raised_, [&window](const QPointer<QWidget>& raised) { return raised.data() == &window; });
    raised_.erase(found, raised_.end());
    restack();
}

std::shared_ptr<void> QtWindowStack::holdRestacking() {
    ++holds_;
    return {nullptr, [this, alive = std::weak_ptr<bool>(alive_)](void*) {
                if (alive.expired() || --holds_ > 0 || !std::exchange(restackHeld_, false)) {
                    return;
                }
                restack();
            }};
}

void QtWindowStack::restack() {
    if (holds_ > 0) {
        restackHeld_ = true;
        return;
    }
    // Raising can make Qt report changes that feed back into the registry.
    if (restacking_) {
        return;
    }
    restacking_ = true;
    // The offscreen platform has no stacking (and says so for every raise).
    const bool stacks = QGuiApplication::platformName() != QStringLiteral("offscreen");
    const std::vector<WindowNumber> order =
        server_ != nullptr
            ? server_->windowNumbers(WindowNumberScope::allApplications).value_or(std::vector<WindowNumber>{})
            : registry_.ownWindowsFrontToBack();
    std::vector<QPointer<QWidget>> shown;
    for (auto number = order.rbegin(); number != order.rend(); ++number) {
        if (QWidget* widget = window(*number); widget != nullptr && widget->isVisible()) {
            shown.emplace_back(widget);
        }
    }
    // Only the windows from the first one whose place changed are raised: the windows behind it
    // keep their place among the windows this stack does not hold (the settings window, dialogs),
    // which the user may have brought in front of them since. A window that left (hid or closed)
    // moves none of the others: they keep their order without it. Raising them then would stack
    // them over whatever the server had on top at that moment, such as the closing window that a
    // window manager gives back to the screen just before its program destroys it; a compositing
    // manager that learns of that window too late (xcompmgr) then paints ours beneath everything.
    // Looked up by a set: with a thousand palette windows, a search of the shown list for each
    // raised window cost a million comparisons at every change of the order.
    std::unordered_set<const QWidget*> shownSet;
    shownSet.reserve(shown.size());
    for (const QPointer<QWidget>& widget : shown) {
        shownSet.insert(widget.data());
    }
    std::vector<QWidget*> stillShown;
    for (const QPointer<QWidget>& raised : raised_) {
        if (raised && shownSet.contains(raised.data())) {
            stillShown.push_back(raised.data());
        }
    }
    std::size_t kept = 0;
    while (kept < shown.size() && kept < stillShown.size() && shown[kept] == stillShown[kept]) {
        ++kept;
    }
    if (stacks && kept < shown.size()) {
        std::vector<QWidget*> raising;
        raising.reserve(shown.size() - kept);
        for (std::size_t index = kept; index < shown.size(); ++index) {
            raising.push_back(shown[index].data());
        }
        if (raising.size() == 1 || !stackOnTop(raising)) {
            for (QWidget* widget : raising) {
                widget->raise();
            }
        }
    }
    raised_ = std::move(shown);
    // An open menu stands above every window, as the system's menus do: raising our windows under
    // it (a panel ordered front while it is tracked) must not bury it.
    if (stacks) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowType() == Qt::Popup && widget->isVisible()) {
                widget->raise();
            }
        }
        // The innermost open menu (a submenu) last.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->raise();
        }
    }
    ++restackCount_;
    restacking_ = false;
}

} // namespace zelmar::platform::qt
