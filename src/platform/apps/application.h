#pragma once

// Application: this program's own application object, as the system's application delegate and
// activation rules see it.
//
// - The delegate hears the launch (`willFinishLaunching`, `didFinishLaunching`), documents handed to
//   the program (`openURLs`, possibly before launching has finished), its own activation, and the
//   two halves of termination: `shouldTerminate` answers now, later or cancel; after "later" the
//   program waits until `replyToShouldTerminate(true)` (false cancels the quit). `willTerminate` is
//   the last call before the process ends. Closing the last window never quits the program.
// - `setActivationPolicy` answers false when the system refuses the policy; the policy then stays
//   as it was. A regular program shows a Dock tile, an accessory one only its menu-bar item.
// - `windows` lists the program's own top-level windows with their identifier, title and
//   visibility, for rules that count the windows on screen.
// - `modalWindow` is the window of the modal session that runs now (none outside one); while it
//   runs, the program's other windows take no events unless they work when modal.
// - `didBecomeActive` and `didResignActive` are emitted on the main thread after the change.
// - `mainMenu` is the program's menu bar, as the program set it: the top-level items and their
//   submenus. None until it is set.
// - `currentSystemPresentationOptions` are the presentation options in force system-wide, as the
//   frontmost application asked for them (SystemPresentationOptions bits); a facility without
//   them answers none. `systemPresentationOptionsChanged` may be emitted on any thread.
// Main thread only; the delegate outlives its installation or is replaced by `setDelegate`.

#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"
#include "platform/ui/menu.h"

#include "foundation/observation/signal.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

enum class TerminateReply { now, later, cancel };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual void willFinishLaunching() {}
    virtual void didFinishLaunching() = 0;
    virtual void openURLs(const std::vector<Url>& urls) = 0;
    virtual void didBecomeActive() {}
    virtual TerminateReply shouldTerminate() = 0;
    virtual void willTerminate() = 0;
};

struct ApplicationWindow {
    std::string identifier;
    std::string title;
    bool isVisible = false;
};

std::string_view rawValue(ActivationPolicy policy);

// The presentation option bits the system code tests.
struct SystemPresentationOptions {
    static constexpr std::uint64_t autoHideDock = 1U << 0;
    static constexpr std::uint64_t hideDock = 1U << 1;
    static constexpr std::uint64_t fullScreen = 1U << 10;
};

// The two halves of termination as every Application runs them: `request` asks the delegate, and
// after "later" waits for `reply`; the delegate's `willTerminate`, then `onFinished`, run at most
// once. A request while one waits, or after termination, does nothing.
class TerminationSequence {
public:
    explicit TerminationSequence(std::function<void()> onFinished = {}) : onFinished_(std::move(onFinished)) {}

    void request(ApplicationDelegate* delegate);
    void reply(bool terminate, ApplicationDelegate* delegate);

    bool isWaitingForReply() const { return waitingForReply_; }
    bool hasTerminated() const { return terminated_; }

private:
    void finish(ApplicationDelegate* delegate);

    std::function<void()> onFinished_;
    bool waitingForReply_ = false;
    bool terminated_ = false;
};

class Application {
public:
    virtual ~Application() = default;

    virtual void setDelegate(ApplicationDelegate* delegate) = 0;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;

    virtual bool isActive() const = 0;
    virtual bool isHidden() const = 0;
    // Brings the program forward; with `ignoringOtherApps` even while another program is active.
    virtual void activate(bool ignoringOtherApps) = 0;
    // Orders every window of the program in front, keeping their order.
    virtual void arrangeInFront() = 0;
    // Lets the application that is about to be activated take activation from this program, as
    // the system's cooperative activation asks; where the system has no such step it does nothing.
    virtual void yieldActivation(const RunningApplicationRef&) {}
    virtual std::vector<ApplicationWindow> windows() const = 0;
    virtual std::optional<WindowNumber> modalWindow() const = 0;

    // Asks the delegate whether to quit, as the Quit command does.
    virtual void terminate() = 0;
    virtual void replyToShouldTerminate(bool terminate) = 0;

    Signal<>& didBecomeActive() { return didBecomeActive_; }
    Signal<>& didResignActive() { return didResignActive_; }

    virtual std::uint64_t currentSystemPresentationOptions() const { return 0; }
    virtual Signal<>& systemPresentationOptionsChanged() { return systemPresentationOptionsChanged_; }

    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<Menu> menu) { mainMenu_ = std::move(menu); }

private:
    std::shared_ptr<Menu> mainMenu_;
    Signal<> didBecomeActive_;
    Signal<> didResignActive_;
    Signal<> systemPresentationOptionsChanged_;
};

} // namespace zelmar::platform
