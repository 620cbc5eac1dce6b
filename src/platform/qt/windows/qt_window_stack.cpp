#include "platform/qt/windows/qt_window_stack.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <QApplication>
#include <QGuiApplication>

namespace zelmar::platform::qt {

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
    if (stacks) {
        for (std::size_t index = kept; index < shown.size(); ++index) {
            shown[index]->raise();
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
