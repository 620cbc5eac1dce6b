#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

Task<bool> join(TaskHandle<bool> task) {
    co_return co_await task;
}

} // namespace

Error AccessibilityPermissionFailure::error(std::int64_t code) {
    Error failure;
    failure.domain = domain;
    failure.code = code;
    return failure;
}

std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>
ZelmarVekAccessibilityPermissionCoordinator::create(Executor& mainExecutor, std::function<bool()> isTrusted,
                                                    RequestPermission requestPermission) {
    return std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>(new ZelmarVekAccessibilityPermissionCoordinator(
        mainExecutor, std::move(isTrusted), std::move(requestPermission)));
}

ZelmarVekAccessibilityPermissionCoordinator::ZelmarVekAccessibilityPermissionCoordinator(
    Executor& mainExecutor, std::function<bool()> isTrusted, RequestPermission requestPermission)
    : mainExecutor_(mainExecutor), isTrusted_(std::move(isTrusted)), requestPermission_(std::move(requestPermission)) {}

bool ZelmarVekAccessibilityPermissionCoordinator::isTrusted() {
    const bool trusted = isTrusted_();
    if (lastTrust_ != trusted) {
        const bool announce = lastTrust_.has_value();
        lastTrust_ = trusted;
        if (announce) {
            mainExecutor_.post([weak = weak_from_this(), trusted] {
                const auto alive = weak.lock();
                if (alive && alive->lastTrust_ == trusted) {
                    alive->trustChanged_.emit(trusted);
                }
            });
        }
    }
    return trusted;
}

Task<Expected<void, Error>> ZelmarVekAccessibilityPermissionCoordinator::authorize(
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> self, Purpose purpose,
    std::function<void()> onProceed) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    if (self->isTrusted()) {
        co_return Expected<void, Error>{};
    }
    const Uuid id = Uuid::random();
    const std::string title = purpose.title();
    std::function<void()> proceed = onProceed ? std::move(onProceed) : [] {};
    TaskHandle<bool> task =
        spawn(self->mainExecutor_, request(self, self->pendingRequest_, std::move(purpose), std::move(proceed)));
    self->pendingRequest_ = task;
    self->pendingRequestID_ = id;
    bool proceeded = false;
    try {
        const auto onCancel = [task] { task.cancel(); };
        Task<bool> joining = join(task);
        proceeded = co_await withCancellationHandler(std::move(joining), onCancel);
    } catch (const CancellationError&) {
        proceeded = false;
    }
    self->clearPendingRequest(id);
    if (!proceeded || currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    if (self->isTrusted()) {
        co_return Expected<void, Error>{};
    }
    Loggers::items.error("Accessibility permission is unavailable after Continue for %{public}s", title);
    co_return unexpected(AccessibilityPermissionFailure::error(AccessibilityPermissionFailure::permissionRequired));
}

Task<bool>
ZelmarVekAccessibilityPermissionCoordinator::request(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> self,
                                                     std::optional<TaskHandle<bool>> previous, Purpose purpose,
                                                     std::function<void()> onProceed) {
    if (previous) {
        try {
            (void)co_await *previous;
        } catch (const CancellationError&) {
        }
    }
    if (currentTaskIsCancelled()) {
        co_return false;
    }
    if (self->isTrusted()) {
        co_return true;
    }
    co_return co_await self->requestPermission_(std::move(purpose), std::move(onProceed));
}

void ZelmarVekAccessibilityPermissionCoordinator::clearPendingRequest(const Uuid& id) {
    if (pendingRequestID_ == id) {
        pendingRequest_.reset();
        pendingRequestID_.reset();
    }
}

} // namespace zelmar
