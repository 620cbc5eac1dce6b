#pragma once

// QtScreens: the Screens facility over Qt's screens (QScreen), for hosts with real displays (X11
// or Xvfb). The primary screen comes first and its bottom left is the origin of AppKit space.
//
// - A screen's DisplayID is derived from its name, so it stays the same while the screen is
//   attached and across runs; X11 reports no vendor, model or serial numbers, so they read as
//   unknown (0).
// - `screenParametersChanged` is emitted when a screen is added or removed, the primary changes,
//   or a screen's geometry, available area or scale changes. Main thread only.

#include "platform/windows/screens.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <memory>

class QScreen;

namespace zelmar::platform::qt {

// Qt's global coordinates (top-left origin of the primary screen, y down) and AppKit space (bottom
// left of the primary screen, y up), given the primary screen's geometry in each.
Rect appKitRectFromQt(const QRect& rect, const QRect& primaryGeometry);
QRect qtRectFromAppKit(const Rect& rect, const Rect& primaryFrame);
// The same against the primary screen as it is now, and a global point (the pointer) in AppKit
// space.
Rect appKitRectFromQt(const QRect& rect);
QRect qtRectFromAppKit(const Rect& rect);
Point appKitPointFromQt(QPointF global);

class QtScreens final : public Screens {
public:
    QtScreens();
    ~QtScreens() override;
    QtScreens(const QtScreens&) = delete;
    QtScreens& operator=(const QtScreens&) = delete;

    std::vector<ScreenInfo> screens() const override;
    Signal<>& screenParametersChanged() override { return changed_; }

    // The DisplayID for a screen name: a stable hash, never 0.
    static DisplayID displayIDForName(const QString& name);

private:
    void watch(QScreen* screen);

    std::unique_ptr<QObject> context_;
    Signal<> changed_;
};

} // namespace zelmar::platform::qt
