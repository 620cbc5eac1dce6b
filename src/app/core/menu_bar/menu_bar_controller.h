#pragma once

// MenuBarController: the application's item in the system menu bar. Its icon follows the global
// palette presentation mode live; a plain or right click opens the application's menu, while
// Option-click and Option-Shift-click toggle "hidden" and "auto-hidden" without opening it.
//
// - `install` once (again only after `stop`); `updatePresentation` swaps the observed presentation.
// - Every click and `stop` start a new menu generation, so a menu scheduled for an earlier click
//   never opens; `stop` and a swapped presentation make pending icon refreshes stale.
// - While installed it observes the application resigning active: a click on the item that took
//   activation away from a menu-bar-only application gives the application's windows back.
// Main thread only. Every system call is an injected operation, so each can be stood in for.

#include "app/core/identity/activation_policy.h"

#include "palette_model/palette_presentation.h"

#include "platform/ui/menu.h"
#include "platform/ui/status_item.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/observation/observation_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar::app {

class MenuBarController : public std::enable_shared_from_this<MenuBarController> {
public:
    struct Click {
        std::uint64_t modifiers = 0;
        bool isSecondary = false;
    };

    using ActivationPolicy = app::ActivationPolicy;

    struct ActivationContext {
        ActivationPolicy policy = ActivationPolicy::regular;
        // Bit 0 left, bit 1 right.
        std::uint32_t pressedMouseButtons = 0;
        Point mouseLocation;
        std::uint64_t modifiers = 0;
    };

    struct Environment {
        using Token = std::shared_ptr<void>;
        platform::StatusBar* statusBar = nullptr;
        // Named images of the application's resources.
        std::function<std::optional<Image>(const std::string& name)> image;
        // Shows the item's attached menu; default: a click on the item's button.
        std::function<void(platform::StatusItem&)> presentMenu;
        std::function<ActivationContext()> activationContext;
        std::function<void()> restoreActivation;
        // The frame of the window holding the item's button, while that window is visible and the
        // button is not hidden.
        std::function<std::optional<Rect>()> buttonWindowFrame;
        // Calls back each time the application resigns active, until the handle is dropped.
        std::function<Token(std::function<void()>)> observeDidResignActive;
    };

    using Perform = std::function<bool(PalettePresentationMode)>;

    static std::shared_ptr<MenuBarController> create(Environment environment, Executor& mainExecutor);

    void install(std::shared_ptr<platform::Menu> menu, PalettePresentation& presentation, Perform perform);
    void updatePresentation(PalettePresentation& presentation);
    void clicked(const platform::StatusItemClick& click);
    void stop();
    void applicationDidResignActive();

    bool isInstalled() const { return statusItem_ != nullptr; }
    const std::shared_ptr<platform::StatusItem>& statusItem() const { return statusItem_; }
    // The presentation the icon follows now; null before `install` and after `stop`.
    PalettePresentation* presentation() const { return presentation_; }

    static const char* imageName(PalettePresentationMode mode);

private:
    MenuBarController(Environment environment, Executor& mainExecutor);

    void refreshIcon();
    void showMenu(std::uint64_t generation);

    Environment environment_;
    Executor& mainExecutor_;
    std::shared_ptr<platform::StatusItem> statusItem_;
    std::shared_ptr<platform::Menu> menu_;
    PalettePresentation* presentation_ = nullptr;
    Perform perform_;
    std::uint64_t menuPresentationGeneration_ = 0;
    std::uint64_t observationGeneration_ = 0;
    ObservationHandle iconTracking_;
    Environment::Token resignActiveObservation_;
};

} // namespace zelmar::app
