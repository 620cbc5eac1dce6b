#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "platform/windows/window_server.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zelmar {

namespace {

// Main thread only, like the controllers; in the order they were made.
std::vector<ZelmarVekAccessibilityPermissionWindowController*>& liveControllers() {
    static std::vector<ZelmarVekAccessibilityPermissionWindowController*> controllers;
    return controllers;
}

Task<bool> awaitAnswer(std::function<void(Continuation<bool>)> begin) {
    co_return co_await withCheckedContinuation<bool>(begin);
}

} // namespace

std::int32_t accessibilityPermissionWindowLevel(std::int32_t dockWindowLevel) {
    return std::max(dockWindowLevel + 1, platform::windowLevel(platform::WindowLevelKey::modalPanel));
}

Rect centredOnPrimaryScreen(Rect frame, const platform::Screens* screens) {
    if (const std::optional<platform::ScreenInfo> screen = screens ? screens->primary() : std::nullopt) {
        const Rect area = screen->visibleFrame;
        frame.origin = {area.origin.x + (area.size.width - frame.size.width) / 2,
                        area.origin.y + (area.size.height - frame.size.height) / 2};
    }
    return frame;
}

std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController>
ZelmarVekAccessibilityPermissionWindowController::create(std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model,
                                                         Environment environment) {
    std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController> controller(
        new ZelmarVekAccessibilityPermissionWindowController(std::move(model), std::move(environment)));
    const std::weak_ptr<ZelmarVekAccessibilityPermissionWindowController> weak = controller;
    Events events;
    events.windowWillClose = [weak] {
        if (const auto alive = weak.lock()) {
            alive->model_->finish(false);
        }
    };
    events.windowDidBecomeKey = [weak] {
        if (const auto alive = weak.lock()) {
            alive->window().setLevel(windowLevel());
        }
    };
    events.levelChanged = [weak] {
        if (const auto alive = weak.lock()) {
            alive->guardLevel();
        }
    };
    controller->content_ = controller->environment_.makeContent(controller->model_, std::move(events));
    controller->window().setLevel(windowLevel());
    liveControllers().push_back(controller.get());
    controller->model_->setOnFinish([weak](bool authorized) {
        if (const auto alive = weak.lock()) {
            alive->finished(authorized);
        }
    });
    return controller;
}

ZelmarVekAccessibilityPermissionWindowController::ZelmarVekAccessibilityPermissionWindowController(
    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model, Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {}

ZelmarVekAccessibilityPermissionWindowController::~ZelmarVekAccessibilityPermissionWindowController() {
    std::erase(liveControllers(), this);
    if (isRunningModal_ && environment_.setModalWindow) {
        environment_.setModalWindow(std::nullopt);
    }
}

ZelmarVekAccessibilityPermissionWindowController*
ZelmarVekAccessibilityPermissionWindowController::controllerOf(platform::WindowNumber number) {
    for (ZelmarVekAccessibilityPermissionWindowController* controller : liveControllers()) {
        if (controller->content_ && controller->window().windowNumber() == number) {
            return controller;
        }
    }
    return nullptr;
}

std::vector<ZelmarVekAccessibilityPermissionWindowController*>
ZelmarVekAccessibilityPermissionWindowController::openControllers() {
    std::vector<ZelmarVekAccessibilityPermissionWindowController*> open;
    for (ZelmarVekAccessibilityPermissionWindowController* controller : liveControllers()) {
        if (controller->content_ && controller->window().isVisible()) {
            open.push_back(controller);
        }
    }
    return open;
}

std::int32_t ZelmarVekAccessibilityPermissionWindowController::windowLevel() {
    static const std::int32_t level =
        accessibilityPermissionWindowLevel(platform::windowLevel(platform::WindowLevelKey::dock));
    return level;
}

Task<bool> ZelmarVekAccessibilityPermissionWindowController::requestPermission(
    std::shared_ptr<ZelmarVekAccessibilityPermissionWindowController> controller) {
    ZelmarVekAccessibilityPermissionModel& model = *controller->model_;
    if (currentTaskIsCancelled() || model.phase() == ZelmarVekAccessibilityPermissionModel::Phase::finished) {
        model.finish(false);
        co_return false;
    }
    const std::weak_ptr<ZelmarVekAccessibilityPermissionWindowController> weak = controller;
    Executor* main = controller->environment_.mainExecutor;
    const auto onCancel = [weak, main, cancelled = controller->cancelled_] {
        cancelled->store(true);
        main->post([weak] {
            if (const auto alive = weak.lock()) {
                alive->model_->finish(false);
            }
        });
    };
    std::function<void(Continuation<bool>)> begin = [weak, main](Continuation<bool> continuation) {
        if (const auto alive = weak.lock()) {
            alive->completion_.emplace(std::move(continuation));
        }
        main->post([weak] {
            if (const auto alive = weak.lock()) {
                alive->present();
            }
        });
    };
    co_return co_await withCancellationHandler(awaitAnswer(std::move(begin)), onCancel);
}

void ZelmarVekAccessibilityPermissionWindowController::present() {
    if (!completion_) {
        return;
    }
    if (cancelled_->load()) {
        model_->finish(false);
        return;
    }
    if (!content_) {
        Loggers::windows.error("Could not present Accessibility permission because its window is missing");
        model_->finish(false);
        return;
    }
    isRunningModal_ = true;
    if (environment_.setDockIconRequired) {
        environment_.setDockIconRequired(true);
    }
    if (environment_.application) {
        environment_.application->activate(true);
    }
    content_->centre();
    if (model_->phase() == ZelmarVekAccessibilityPermissionModel::Phase::finished) {
        endModal();
        return;
    }
    window().makeKeyAndOrderFront();
    if (environment_.setModalWindow) {
        environment_.setModalWindow(window().windowNumber());
    }
}

void ZelmarVekAccessibilityPermissionWindowController::finished(bool authorized) {
    authorized_ = authorized;
    if (isRunningModal_) {
        endModal();
        return;
    }
    content_->close();
    resume();
}

// The modal session's end: the window goes, and with it the Dock icon it needed.
void ZelmarVekAccessibilityPermissionWindowController::endModal() {
    model_->finish(false);
    isRunningModal_ = false;
    if (environment_.setModalWindow) {
        environment_.setModalWindow(std::nullopt);
    }
    content_->close();
    if (environment_.setDockIconRequired) {
        environment_.setDockIconRequired(false);
    }
    resume();
}

void ZelmarVekAccessibilityPermissionWindowController::resume() {
    if (std::optional<Continuation<bool>> completion = std::exchange(completion_, std::nullopt)) {
        completion->resume(authorized_);
    }
}

void ZelmarVekAccessibilityPermissionWindowController::guardLevel() {
    if (isRunningModal_ && window().level() < windowLevel()) {
        window().setLevel(windowLevel());
    }
}

} // namespace zelmar
