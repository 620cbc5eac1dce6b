#pragma once

// CompositingWatch: whether a compositing manager runs on the X screen Qt shows its windows on, told
// by the owner of the screen's "_NET_WM_CM_S<n>" selection. Without one, the server draws the clear
// pixels of a translucent window black, so such windows shape themselves to what they draw
// (WindowShape); `changed` fires when a manager starts or stops, as the selection's owner changes
// (XFixes selection events, read through Qt's native event filter). Main thread only.

#include "foundation/observation/signal.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace zelmar::platform::qt {

class CompositingWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    // The watch of Qt's X connection, made on first use and kept by the application; null off X or
    // where the server lacks XFixes.
    static CompositingWatch* ofApplication();

    bool isCompositing() const { return isCompositing_; }
    Signal<>& changed() { return changed_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    CompositingWatch(std::uint32_t selection, std::uint8_t firstEvent, bool isCompositing);

    std::uint32_t selection_;
    std::uint8_t firstEvent_;
    bool isCompositing_;
    Signal<> changed_;
};

} // namespace zelmar::platform::qt
