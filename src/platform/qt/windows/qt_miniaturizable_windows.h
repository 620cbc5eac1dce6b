#pragma once

// QtMiniaturizableWindows: our real titled Qt windows (those in the window stack) as minimizing
// sees them. A window is a panel when it is a tool or frameless window; it is miniaturizable when
// it has a title bar with a minimize button. The window manager draws that button where it likes,
// so its frame is never known. A window that shows a modal window of its own has a sheet attached.
// Miniaturizing asks the window manager, which may do it later or never. Notices follow the Qt
// windows' own events and the screens' changes.
// Main thread only; it must not outlive the stack.

#include "platform/qt/windows/qt_window_stack.h"
#include "platform/windows/miniaturizable_windows.h"

#include <QObject>

namespace zelmar::platform::qt {

class QtMiniaturizableWindows final : public QObject, public MiniaturizableWindows {
public:
    explicit QtMiniaturizableWindows(QtWindowStack& stack);
    ~QtMiniaturizableWindows() override;

    std::vector<MiniaturizableWindow> windows() const override;
    std::optional<WindowNumber> keyWindow() const override;
    bool miniaturize(WindowNumber number) override;
    bool deminiaturize(WindowNumber number) override;
    void makeKeyAndOrderFront(WindowNumber number) override;
    Signal<WindowNotice, WindowNumber, std::uint64_t>& notices() override { return notices_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::uint64_t instanceOf(QWidget& widget) const;

    QtWindowStack& stack_;
    mutable std::uint64_t instances_ = 0;
    Signal<WindowNotice, WindowNumber, std::uint64_t> notices_;
};

} // namespace zelmar::platform::qt
