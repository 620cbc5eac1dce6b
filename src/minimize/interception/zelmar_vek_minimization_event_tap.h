#pragma once

// ZelmarVekMinimizationEventTap: takes the user's minimize gestures away from the system while
// window minimizing is taken over. It owns an active tap at the head of the annotated session's
// event stream, on a thread of its own ("Zelmar Vek Minimize Input"), swallows the events of a
// click on a minimize button or of Command-M, and hands each gesture to its owner as a request.
//
// - Every operation is a command queued onto the tap thread (`perform`), run in the order sent,
//   also when sent before the thread started; after the thread has stopped they are dropped.
// - Switching interception off while a gesture is being swallowed keeps the tap until the gesture
//   ends, for at most 2 s, so the gesture's last event is still swallowed.
// - A tap the system disables is enabled again at once while interception is wanted, the process
//   is trusted and secure input is off. A notice that comes while secure input is on (a password
//   field has focus) leaves the tap off only until secure input ends: the tap looks once a second
//   and enables itself again, so interception never stays off while it is reported on. A
//   re-enabling that fails gives interception up through `interceptionFailed`.
// - The listener hears on the tap thread: `minimizeRequested` after the callback of the deciding
//   event returned; `interceptionFailed` when the tap cannot be made or the input permissions went;
//   `keyboardLayoutRequested` for a keyboard type without layout. The tap holds it until it is gone.
// - After `shutdown` interception switches are ignored and the thread stops once no tap remains;
//   a gesture that ends while the tap drains still sends its request before the thread stops.
// The clock times the drain and the secure-input look; it and the platform facilities outlive the
// tap. Destroying the tap stops its thread and waits for it; never destroy it on its own thread.

#include "minimize/interception/zelmar_vek_minimization_gesture_recognition.h"
#include "minimize/interception/zelmar_vek_minimization_input_diagnostics.h"
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "minimize/interception/zelmar_vek_minimization_tap_listener.h"
#include "minimize/interception/zelmar_vek_minimization_tap_state.h"
#include "minimize/tracking/zelmar_vek_minimization_input_tap.h"

#include "platform/input/event_taps.h"
#include "platform/system/permissions.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/run_loop.h"
#include "foundation/async/executors/run_loop_thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationEventTap final : public ZelmarVekMinimizationInputTap {
public:
    static constexpr const char* kThreadName = "Zelmar Vek Minimize Input";
    static constexpr Duration kDrainTime = std::chrono::seconds(2);
    static constexpr Duration kSecureInputLook = std::chrono::seconds(1);
    // Left mouse down, up and dragged, key down and up, flags changed.
    static constexpr platform::EventMask kMask = 0x1C46;

    struct Options {
        platform::EventTaps& taps;
        platform::Accessibility& accessibility;
        const platform::Permissions& permissions;
        Clock& clock;
        platform::Pid ownPid = 0;
        // Never null.
        std::shared_ptr<ZelmarVekMinimizationTapListener> listener;
    };

    // The tap thread's side: the state, the platform tap and the handling of its events.
    class Core;
    using Command = std::function<void(Core&)>;

    explicit ZelmarVekMinimizationEventTap(Options options);
    ~ZelmarVekMinimizationEventTap() override;
    ZelmarVekMinimizationEventTap(const ZelmarVekMinimizationEventTap&) = delete;
    ZelmarVekMinimizationEventTap& operator=(const ZelmarVekMinimizationEventTap&) = delete;

    // Any thread.
    void perform(Command command);

    void setTargets(std::vector<ZelmarVekMinimizationInputTarget> targets) override;
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                       std::optional<std::uint32_t> focusedWindow);
    void setFrontmostApplication(platform::Pid pid, std::optional<std::string> bundleIdentifier) override;
    void setCompatibility(ZelmarVekMinimizationCompatibility::Policy policy);
    void setCommandMPolicy(ZelmarVekMinimizationCommandMPolicy policy);
    void setKeyboardLayout(ZelmarVekMinimizationKeyboardLayout layout);
    void setInterceptionEnabled(bool enabled);
    void stopIntercepting() override { setInterceptionEnabled(false); }
    void shutdown() override;

private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<RunLoopThread> thread_;
};

class ZelmarVekMinimizationEventTap::Core final : public std::enable_shared_from_this<Core> {
public:
    Core(Options options, std::shared_ptr<RunLoop> loop);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    ZelmarVekMinimizationTapState& state() { return state_; }
    const ZelmarVekMinimizationTapState& state() const { return state_; }
    bool hasTap() const { return eventTap_ != nullptr; }
    bool isDraining() const { return drainTimer_.has_value(); }
    bool isStopped() const { return stopped_; }

    void setInterceptionEnabled(bool enabled);
    void shutdown();
    // The platform tap's callback.
    platform::TapVerdict handle(std::uint32_t type, platform::TapEvent& event);

private:
    void createTap();
    void disableInterception();
    void tearDown();
    void stopThread();
    void disabledBySystem(std::uint32_t notice);
    void lookAgainAfterSecureInput();
    void send(const ZelmarVekMinimizationRequest& request);
    void failInterception();
    bool mayReenable() const;

    Options options_;
    std::shared_ptr<RunLoop> loop_;
    ZelmarVekMinimizationTapState state_;
    ZelmarVekMinimizationInputDiagnostics diagnostics_;
    ZelmarVekMinimizationGestureRecognition recognition_;
    std::shared_ptr<platform::EventTap> eventTap_;
    std::optional<Timer> drainTimer_;
    std::optional<Timer> secureInputLook_;
    bool shutdownRequested_ = false;
    bool stopped_ = false;
};

} // namespace zelmar
