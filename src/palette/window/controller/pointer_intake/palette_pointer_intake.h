#pragma once

// PalettePointerIntake: how the pointer reaches a palette window and how each pointer event is
// judged. Events come by three paths: the local monitor of the program's own windows, the global
// subscription (other applications' windows) and the hosting view's tracking area. The intake keeps
// the local monitor and the subscription, remembers the event being judged (the hover sample), and
// hands each judged point on to the tooltip pointer and to magnification.
//
// - One event that reaches the window by two paths is judged once; the later path reuses the
//   judgement.
// - The local monitor is kept while the window is available and revealed and something follows the
//   pointer (tooltips, minimized windows, magnification); the subscription follows with it.
// - A hover sample lives for the handling of one event: hover eligibility and the window order it
//   reads are asked once per event and cached in the sample.
// - Local motion outside every interest region is judged once, when it leaves them (as the global
//   monitor does for other applications' windows): out there a judgement changes nothing until the
//   regions change, the pointer comes back, or another path judges. The tooltip pointer still
//   follows it.
// - Every closure handed to the monitors holds the owner weakly and does nothing once it is gone.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/owner_lifetime.h"
#include "palette/window/controller/pointer_intake/palette_global_pointer_subscription.h"
#include "palette/window/controller/status/palette_window_status.h"

#include "palette/window/auto_hide/auto_hide_transition.h"
#include "palette/window/auto_hide/palette_hover_eligibility.h"
#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/pointer_event_memory.h"
#include "palette_model/palette_model.h"

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"
#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zelmar {

class PalettePointerIntake {
public:
    struct Facilities {
        platform::PointerInput& pointerInput;
        // May be null: no window is then ever found covering the palette.
        platform::WindowServer* windowServer = nullptr;
        Clock& clock;
        // May be null: the palette then follows only the pointer events of its own windows.
        std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
        // The window the concealed Dock's input routing sends a point to, given the window found
        // there; may be empty: the window found then stays.
        std::function<std::optional<std::int64_t>(std::int64_t, Point)> dockMaskRoutedWindowNumber;
    };

    struct Environment {
        // Magnification follows a judged point (`event`: the event it came with, if any).
        std::function<void(const platform::InputEvent*, Point)> followPointer;
        // Magnification follows the pointer's current location.
        std::function<void()> followCurrentPointer;
        std::function<void()> clearMagnificationPointer;
        // The quick edit's check of whether the pointer is still at the palette.
        std::function<void()> refreshPointerPresence;
        std::function<const std::optional<AutoHideTransition>&()> autoHideTransition;
        std::function<const platform::OwnWindow*()> ghostWindow;
        std::function<const std::vector<Rect>&()> dockMaskFrames;
        // Screen space: the Done button while it is visible.
        std::function<std::optional<Rect>()> visibleDoneButtonFrame;
    };

    PalettePointerIntake(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                         PaletteHostingView& hostingView, const PaletteWindowStatus& status,
                         const PaletteWindowGeometryServices& geometry, Facilities facilities, OwnerLifetime lifetime,
                         Environment environment);
    PalettePointerIntake(const PalettePointerIntake&) = delete;
    PalettePointerIntake& operator=(const PalettePointerIntake&) = delete;

    // Monitors.
    bool wantsLocalPointerMonitor() const;
    void updateMonitors();
    void removeLocalMonitor();
    // Removes the local monitor and ends the global subscription.
    void stopMonitoring();
    bool hasLocalMonitor() const { return localMonitor_.has_value(); }
    const PaletteGlobalPointerSubscription& subscription() const { return subscription_; }

    // The global subscription. Inside the scope `deferSubscriptionUpdates` returns, its updates run
    // once, at the end of the outermost scope.
    PaletteGlobalPointerSubscription::DeferredUpdates deferSubscriptionUpdates() {
        return subscription_.deferUpdates();
    }
    void updateSubscription(std::optional<Point> point = std::nullopt) { subscription_.update(point); }
    // The regions the subscription follows the pointer in changed (`point`: where it is judged).
    void pointerInterestDidChange(std::optional<Point> point = std::nullopt);
    // Forgets what the global monitor remembers of the pointer for this palette.
    void resetGlobalPointerState() { subscription_.resetPointerState(); }

    // Feeds one event a path saw. `continuation`: the hosting view's own handling of a
    // tracking-area event, given the point it is judged at.
    void handleMonitoredPointerEvent(const platform::InputEvent& event, PointerEventSource source,
                                     GlobalPointerSample* global, const std::function<void(Point)>& continuation = {});
    // Judges the pointer where it is now, as if an event had come.
    // Judges the pointer where it is now as if `event` (none: no event) had arrived; `sourceName`
    // names the caller in the signpost of a given event.
    void refresh(const std::optional<platform::InputEvent>& event, std::string_view sourceName);
    void setIsDraggingPalette(bool dragging);
    // A previous path's judgement is not reused for the next event.
    void forgetEvents() {
        eventMemory_.forget();
        outsideJudgedAt_.reset();
    }

    // Judgement.
    bool isPointerButtonHeld(const platform::InputEvent* event = nullptr) const;
    bool isPointerHoverEligible(Point point);
    // What the hosting view asks: only while the window is available, revealed and visible.
    bool isViewPointerHoverEligible(Point point);
    // The window order, front to back, as the current sample reads it.
    std::optional<std::vector<std::int64_t>> windowOrderForHover();
    // The window order changed: the sample asks again (`keepsResult`: its own answer still holds).
    void invalidateHoverSample(bool keepsResult = false);
    const std::optional<PointerHoverSample>& hoverSample() const { return hoverSample_; }

    // The tooltip pointer the frame presentation follows.
    bool isTooltipPointerEligible(Point point);
    void setTooltipPointer(Point point);
    void clearTooltipPointer();

    // How many pointer events reached the judgement (a duplicate is judged once).
    int judgedPointerEvents() const { return judgedPointerEvents_; }

private:
    // Available, revealed and visible: the window follows the pointer only then.
    bool isShownForPointer() const;
    std::vector<Rect> interestRegions() const;
    // Whether `event` is local motion outside the interest regions that an earlier judgement already
    // covers; notes a first such event as judged.
    bool passesOverOutsideMotion(const platform::InputEvent& event, PointerEventSource source);
    void emitTooltipPointer(const platform::InputEvent& event, PointerEventSource source, Point point) const;
    double uptime() const;

    std::shared_ptr<PaletteModel> model_;
    const PalettePanel& panel_;
    PaletteHostingView& hostingView_;
    const PaletteWindowStatus& status_;
    const PaletteWindowGeometryServices& geometry_;
    platform::PointerInput& pointerInput_;
    Clock& clock_;
    OwnerLifetime lifetime_;
    Environment environment_;
    PaletteHoverEligibility hoverEligibility_;
    PaletteGlobalPointerSubscription subscription_;
    std::optional<platform::MonitorToken> localMonitor_;
    PointerEventMemory eventMemory_;
    std::optional<PointerHoverSample> hoverSample_;
    // The interest revision under which local motion outside the regions was last judged.
    std::optional<std::uint64_t> outsideJudgedAt_;
    bool isDraggingPalette_ = false;
    int judgedPointerEvents_ = 0;
};

} // namespace zelmar
