#include "dock/permission/window/zelmar_vek_accessibility_permission_model.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<ZelmarVekAccessibilityPermissionModel>
ZelmarVekAccessibilityPermissionModel::create(ZelmarVekAccessibilityPermissionPurpose purpose,
                                              Environment environment) {
    return std::shared_ptr<ZelmarVekAccessibilityPermissionModel>(
        new ZelmarVekAccessibilityPermissionModel(std::move(purpose), std::move(environment)));
}

ZelmarVekAccessibilityPermissionModel::ZelmarVekAccessibilityPermissionModel(
    ZelmarVekAccessibilityPermissionPurpose purpose, Environment environment)
    : purpose_(std::move(purpose)), environment_(std::move(environment)) {}

ZelmarVekAccessibilityPermissionModel::~ZelmarVekAccessibilityPermissionModel() {
    pollingTask_.cancel();
}

void ZelmarVekAccessibilityPermissionModel::performPrimaryAction() {
    if (phase_.get() == Phase::finished) {
        return;
    }
    if (phase_.get() == Phase::ready && environment_.isTrusted()) {
        finish(true);
        return;
    }
    errorMessage_.set(std::nullopt);
    if (environment_.onProceed) {
        environment_.onProceed();
    }
    if (const Expected<void, Error> opened = environment_.openSettings(); !opened) {
        Loggers::items.error("Could not open Accessibility settings: %{public}@", opened.error().debugDescription());
        errorMessage_.set(accessibilityPermissionSettingsErrorMessage());
    }
    phase_.set(Phase::waiting);
    startPolling();
}

void ZelmarVekAccessibilityPermissionModel::finish(bool authorized) {
    if (phase_.get() == Phase::finished) {
        return;
    }
    phase_.set(Phase::finished);
    stopPolling();
    if (std::function<void(bool)> onFinish = std::exchange(onFinish_, {})) {
        onFinish(authorized);
    }
}

void ZelmarVekAccessibilityPermissionModel::startPolling() {
    if (pollingTask_) {
        return;
    }
    pollingTask_ = spawn(*environment_.mainExecutor, poll(weak_from_this(), environment_.sleep));
}

void ZelmarVekAccessibilityPermissionModel::refreshTrust() {
    if (phase_.get() != Phase::waiting || !environment_.isTrusted()) {
        return;
    }
    phase_.set(Phase::ready);
    errorMessage_.set(std::nullopt);
    stopPolling();
}

void ZelmarVekAccessibilityPermissionModel::stopPolling() {
    std::exchange(pollingTask_, {}).cancel();
}

Task<void> ZelmarVekAccessibilityPermissionModel::poll(std::weak_ptr<ZelmarVekAccessibilityPermissionModel> weak,
                                                       std::function<Task<void>(Duration)> sleep) {
    while (!currentTaskIsCancelled()) {
        try {
            co_await sleep(pollingInterval);
            checkCancellation();
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            Loggers::items.error("Accessibility permission polling failed: %{public}@", std::string(error.what()));
            if (const std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model = weak.lock()) {
                model->pollingTask_ = {};
            }
            co_return;
        }
        const std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model = weak.lock();
        if (!model) {
            co_return;
        }
        model->refreshTrust();
        if (model->phase_.get() != Phase::waiting) {
            co_return;
        }
    }
}

} // namespace zelmar
