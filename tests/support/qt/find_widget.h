#pragma once

// The first widget of type T under `root` (itself included). Most of our widgets carry no Q_OBJECT,
// so `findChild<T*>` would take any widget for one of them; this asks the C++ type instead.

#include <QWidget>

namespace zelmar::test_support {

template <typename T> T* findWidget(QWidget* root) {
    if (!root) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace zelmar::test_support
