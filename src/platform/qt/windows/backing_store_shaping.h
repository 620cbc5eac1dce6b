#pragma once

// BackingStoreShaping: keeps the shape (WindowShape) of a translucent top-level widget that Qt
// paints through its backing store. The region of each paint event the widget gets is what Qt drew
// anew; once Qt has painted and flushed it, the shape follows from the backing store's image there.
// Windows painted on screen shape themselves where they present (ShmWindowPresenter). Main thread
// only.

#include "platform/qt/windows/window_shape.h"

#include <QObject>
#include <QPointer>
#include <QRegion>

class QWidget;
class QWindow;

namespace zelmar::platform::qt {

class BackingStoreShaping final : public QObject {
public:
    // Shapes `window` from now on, for its life, where it has a translucent background; off X it does
    // nothing.
    static void attach(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BackingStoreShaping(QWidget& window);
    void watchNativeWindow();
    // Qt has painted: shapes the window from what it drew.
    void shapeDrawn();

    QWidget& window_;
    WindowShape shape_;
    QPointer<QWindow> nativeWindow_;
    // Drawn by Qt since the last shaping, in the widget's coordinates.
    QRegion drawn_;
    // A paint of Qt's is running through the filter, which shapes the window once it returns.
    bool isPainting_ = false;
    bool isShapingQueued_ = false;
};

} // namespace zelmar::platform::qt
