#pragma once

// SimApplication: this program's application object on the simulated Mac. Tests drive its
// lifecycle as the system would: `finishLaunching`, `open`, `becomeActive`, `resignActive` and
// `terminate` (the Quit command). Calls are recorded as "Application" in the World's call log.
//
// - `terminate` asks the delegate; "now" ends at once with `willTerminate`, "later" waits for
//   `replyToShouldTerminate`. `hasTerminated` tells that `willTerminate` ran.
// - The activation policy is the World's record of this program (WorldApps::self), which starts as
//   an accessory; a fault rule on "Application.setActivationPolicy" (argument: the policy) refuses
//   the change.
// - When the system asks the program to come forward or to quit (WorldApps::ownActivationRequested
//   and ownTerminationRequested: its tile in a palette was clicked or chose Quit), it becomes active
//   or terminates as through `activate` and `terminate`.
// - The system's presentation options are the frontmost simulated process's (WorldApps).
// - Windows are what the test sets with `setWindows`; `setModalWindow` starts (a window) or ends
//   (none) the modal session the system runs.
// Main thread only; the World outlives it.

#include "platform/apps/application.h"

namespace zelmar::platform::sim {

class World;

class SimApplication final : public Application {
public:
    explicit SimApplication(World& world);

    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    ActivationPolicy activationPolicy() const override;
    bool setActivationPolicy(ActivationPolicy policy) override;
    bool isActive() const override { return isActive_; }
    bool isHidden() const override { return false; }
    void activate(bool ignoringOtherApps) override;
    void arrangeInFront() override;
    void yieldActivation(const RunningApplicationRef& application) override;
    std::vector<ApplicationWindow> windows() const override { return windows_; }
    std::optional<WindowNumber> modalWindow() const override { return modalWindow_; }
    void terminate() override;
    void replyToShouldTerminate(bool terminate) override;
    std::uint64_t currentSystemPresentationOptions() const override;
    Signal<>& systemPresentationOptionsChanged() override;

    // The system's side.
    void finishLaunching();
    void open(const std::vector<Url>& urls);
    void becomeActive();
    void resignActive();
    void setWindows(std::vector<ApplicationWindow> windows) { windows_ = std::move(windows); }
    void setModalWindow(std::optional<WindowNumber> window) { modalWindow_ = window; }
    bool isWaitingForTerminationReply() const { return termination_.isWaitingForReply(); }
    bool hasTerminated() const { return termination_.hasTerminated(); }

private:
    World& world_;
    ApplicationDelegate* delegate_ = nullptr;
    bool isActive_ = false;
    TerminationSequence termination_;
    std::vector<ApplicationWindow> windows_;
    std::optional<WindowNumber> modalWindow_;
    Connection activationRequested_;
    Connection terminationRequested_;
};

} // namespace zelmar::platform::sim
