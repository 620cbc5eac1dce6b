#pragma once

// WindowDecoration: the title bar and bottom edge a window manager draws above and below one
// top-level Qt window, as Qt reads them from the server, and a call when they may have changed. A
// window manager frames a window once it maps it, after the program placed it, and may frame it
// anew later (another theme, a window state). Without a window manager, or off X, there is none.
// Main thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace zelmar::platform::qt {

class WindowDecoration final : public QAbstractNativeEventFilter {
public:
    // `changed` runs at a later turn than the server's news, once Qt has taken it in.
    WindowDecoration(QWidget& window, std::function<void()> changed);
    ~WindowDecoration() override;
    WindowDecoration(const WindowDecoration&) = delete;
    WindowDecoration& operator=(const WindowDecoration&) = delete;

    // The heights the decoration adds above and below the window; 0 while it has none.
    int top() const;
    int bottom() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    std::function<void()> changed_;
    // Owns the queued calls: none runs once the decoration is gone.
    QObject context_;
    std::uint32_t frameExtentsAtom_ = 0;
    bool isQueued_ = false;
};

} // namespace zelmar::platform::qt
