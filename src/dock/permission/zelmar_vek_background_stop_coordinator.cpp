#include "dock/permission/zelmar_vek_background_stop_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/logged_text.h"

namespace zelmar {

namespace {

struct BusyMark {
    explicit BusyMark(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyMark() { busy_ = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    bool& busy_;
};

} // namespace

ZelmarVekBackgroundStopCoordinator::ZelmarVekBackgroundStopCoordinator(Permission permission, Stopper stopper,
                                                                       std::shared_ptr<DockMenuConcealment> concealment)
    : state_(std::make_shared<State>(State{std::move(permission), std::move(stopper), std::move(concealment)})) {}

Task<Expected<void, Error>> ZelmarVekBackgroundStopCoordinator::stop(RunningApplicationDescriptor descriptor) const {
    return run(state_, std::move(descriptor));
}

Task<Expected<void, Error>> ZelmarVekBackgroundStopCoordinator::run(std::shared_ptr<State> state,
                                                                    RunningApplicationDescriptor descriptor) {
    if (state->busy) {
        Loggers::items.error("Ignored background stop for %{public}s because another stop request is in progress",
                             loggedForeignText(descriptor.localizedName));
        co_return unexpected(AccessibilityPermissionFailure::error(AccessibilityPermissionFailure::requestInProgress));
    }
    BusyMark mark(state->busy);
    Expected<void, Error> permitted = co_await state->permission(descriptor.localizedName);
    if (!permitted) {
        co_return permitted;
    }
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    if (state->concealment) {
        std::function<Task<Expected<void, Error>>()> operation = [state, descriptor] {
            return state->stopper(descriptor);
        };
        co_return co_await state->concealment->perform(std::move(operation));
    }
    co_return co_await state->stopper(std::move(descriptor));
}

} // namespace zelmar
