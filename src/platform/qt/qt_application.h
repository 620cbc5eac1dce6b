#pragma once

// QtApplication: the Application facility on the running QApplication.
//
// - Activation follows Qt's application state; `activate` raises and activates the last visible
//   top-level window. `arrangeInFront` raises every visible top-level window in stacking order.
// - `terminate` asks the delegate; "now" runs `willTerminate` and quits the event loop, "later"
//   waits for `replyToShouldTerminate`.
// - Linux has no Dock: the activation policy is kept as state, and each change of it is told to
//   `onPolicyChanged` (the composition hands it to the simulated Dock, which shows the tile).
// - A window's identifier is its Qt object name.
// - None of our numbered windows runs modally yet (alerts are Qt dialogs of their own): there is no
//   modal window.
// Main thread only; create it after the QApplication.

#include "platform/apps/application.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>

namespace zelmar::platform::qt {

class QtApplication final : public Application {
public:
    // `initialPolicy` is the policy the system gave the process at its start; `onPolicyChanged`
    // hears each policy set afterwards.
    explicit QtApplication(ActivationPolicy initialPolicy = ActivationPolicy::regular,
                           std::function<void(ActivationPolicy)> onPolicyChanged = {});
    ~QtApplication() override;
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    void setDelegate(ApplicationDelegate* delegate) override { delegate_ = delegate; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(ActivationPolicy policy) override;
    bool isActive() const override;
    bool isHidden() const override { return false; }
    void activate(bool ignoringOtherApps) override;
    void arrangeInFront() override;
    std::vector<ApplicationWindow> windows() const override;
    std::optional<WindowNumber> modalWindow() const override { return std::nullopt; }
    void terminate() override;
    void replyToShouldTerminate(bool terminate) override;

private:
    ApplicationDelegate* delegate_ = nullptr;
    std::function<void(ActivationPolicy)> onPolicyChanged_;
    ActivationPolicy policy_ = ActivationPolicy::regular;
    TerminationSequence termination_{[] { QCoreApplication::quit(); }};
    QMetaObject::Connection stateConnection_;
};

} // namespace zelmar::platform::qt
