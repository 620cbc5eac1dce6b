#include "platform/qt/windows/qt_window_stack.h"

namespace zelmar::platform::qt {

QtWindowStack::QtWindowStack(WindowRegistry& registry)
    : registry_(registry), orderChanged_(registry.orderChanged().connect([this] { restack(); })) {}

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

void QtWindowStack::restack() {
    // Raising can make Qt report changes that feed back into the registry.
    if (restacking_) {
        return;
    }
    restacking_ = true;
    const std::vector<WindowNumber> order = registry_.ownWindowsFrontToBack();
    for (auto number = order.rbegin(); number != order.rend(); ++number) {
        QWidget* widget = window(*number);
        if (widget != nullptr && widget->isVisible()) {
            widget->raise();
        }
    }
    ++restackCount_;
    restacking_ = false;
}

} // namespace zelmar::platform::qt
