#pragma once

// TransparentWindowWidget: the content of a window that shows nothing (an invisible panel that only
// stands in the window list or takes part in hit tests). On X its native window's background is the
// transparent pixel, so the server clears whatever is exposed and Qt neither paints it nor keeps a
// buffer as large as the window; elsewhere Qt clears it as any translucent widget. Without a
// compositing manager its shape is empty, or the server would show it black. Main thread only.

#include "platform/qt/windows/window_shape.h"

#include <QWidget>

#include <cstdint>

namespace zelmar::platform::qt {

class TransparentWindowWidget final : public QWidget {
public:
    TransparentWindowWidget();

    QPaintEngine* paintEngine() const override;
    // Whether the X server clears the window (after its first paint event).
    bool isClearedByServer() const { return clearedWindow_ != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The native window whose background was set: Qt may make the native window anew.
    std::uint32_t clearedWindow_ = 0;
    WindowShape shape_;
};

} // namespace zelmar::platform::qt
