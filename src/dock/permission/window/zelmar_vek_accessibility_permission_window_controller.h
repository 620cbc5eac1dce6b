#pragma once

// ZelmarVekAccessibilityPermissionWindowController: the window that asks the user for Accessibility
// permission, run as the application's modal window above the Dock and the palettes. It shows its
// model (`ZelmarVekAccessibilityPermissionModel`) through a content that draws it: the Qt view in
// the program, a window that only stands in the window registry in headless runs.
//
// - `requestPermission` answers true only when the user pressed Continue while trusted. The window
//   is presented in a later turn of the main executor: the application comes forward, the window
//   is centred and becomes the application's modal window, with a Dock icon required while it is
//   shown. Cancel, Escape, the close button and a cancelled caller answer false; a request that
//   ends before the presentation shows nothing. The answer is given once, after the window closed.
// - While modal, a lowered level is raised back to the permission level; becoming key restores it.
// - `controllerOf(number)` is the live controller whose window has that number, so palette windows
//   let its clicks through; `windowLevel()` is one above the Dock's level, never below the
//   modal-panel level, computed once per process.
// Main thread only.

#include "dock/permission/window/zelmar_vek_accessibility_permission_model.h"

#include "platform/apps/application.h"
#include "platform/identifiers.h"
#include "platform/windows/own_window.h"
#include "platform/windows/screens.h"

#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// The permission window's level for a Dock at `dockWindowLevel`.
std::int32_t accessibilityPermissionWindowLevel(std::int32_t dockWindowLevel);
// `frame` moved to the middle of the primary screen's visible area (unchanged without a screen).
Rect centredOnPrimaryScreen(Rect frame, const platform::Screens* screens);

// What draws one permission window: it owns the window, shows the model's texts and buttons and
// follows their changes, and sizes the window to its content at the window's fixed width.
class ZelmarVekAccessibilityPermissionWindowContent {
public:
    static constexpr double width = 460;

    virtual ~ZelmarVekAccessibilityPermissionWindowContent() = default;
    virtual platform::OwnWindow& window() = 0;
    // Centres the window on the main screen.
    virtual void centre() = 0;
    // Closes the window without reporting it as the user's close.
    virtual void close() = 0;
};

class ZelmarVekAccessibilityPermissionWindowController
    : public std::enable_shared_from_this<ZelmarVekAccessibilityPermissionWindowController> {
public:
    struct Events {
        // The user closed the window (its close button).
        std::function<void()> windowWillClose;
        std::function<void()> windowDidBecomeKey;
        // The window's level changed (by anyone).
        std::function<void()> levelChanged;
    };
    using ContentFactory = std::function<std::unique_ptr<ZelmarVekAccessibilityPermissionWindowContent>(
        std::shared_ptr<ZelmarVekAccessibilityPermissionModel>, Events)>;

    struct Environment {
        Executor* mainExecutor = nullptr;
        platform::Application* application = nullptr;
        // The application's modal window while the window runs modal; none afterwards.
        std::function<void(std::optional<platform::WindowNumber>)> setModalWindow;
        std::function<void(bool)> setDockIconRequired;
        ContentFactory makeContent;
    };

    static std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController>
    create(std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model, Environment environment);
    ~ZelmarVekAccessibilityPermissionWindowController();
    ZelmarVekAccessibilityPermissionWindowController(const ZelmarVekAccessibilityPermissionWindowController&) = delete;
    ZelmarVekAccessibilityPermissionWindowController&
    operator=(const ZelmarVekAccessibilityPermissionWindowController&) = delete;

    static ZelmarVekAccessibilityPermissionWindowController* controllerOf(platform::WindowNumber number);
    static std::int32_t windowLevel();
    // The open permission windows, oldest first.
    static std::vector<ZelmarVekAccessibilityPermissionWindowController*> openControllers();

    // Holds the controller until the answer.
    static Task<bool> requestPermission(std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController> controller);

    platform::OwnWindow& window() const { return content_->window(); }
    ZelmarVekAccessibilityPermissionModel& model() const { return *model_; }
    bool isRunningModal() const { return isRunningModal_; }

private:
    ZelmarVekAccessibilityPermissionWindowController(std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model,
                                                     Environment environment);
    void present();
    void finished(bool authorized);
    void endModal();
    void resume();
    void guardLevel();

    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model_;
    Environment environment_;
    std::unique_ptr<ZelmarVekAccessibilityPermissionWindowContent> content_;
    std::optional<Continuation<bool>> completion_;
    bool isRunningModal_ = false;
    bool authorized_ = false;
    // Set by the caller's cancellation, from whichever thread cancels.
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace zelmar
