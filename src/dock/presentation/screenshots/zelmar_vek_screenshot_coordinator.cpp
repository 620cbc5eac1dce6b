/*
 * Turns a yes-or-no demand into staged Dock settings and running capture observation. The demand
 * lands in desired_, and stagedDemand_ records what the settings last accepted, empty when that is
 * unknown. Staging and ending observation happen at once in the caller's turn, while the timing
 * preparation, which can suspend, runs in the coroutine held by transition_. Observation is
 * started only from that coroutine, so it comes after staging. The state has no locks because
 * callers and coroutine share the main executor.
 */
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/exception_error.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<ZelmarVekScreenshotCoordinator>
ZelmarVekScreenshotCoordinator::create(std::shared_ptr<DockReservationSettings> dock, std::function<bool()> demand,
                                       std::function<Applications()> applications, Access access,
                                       Executor& mainExecutor) {
    return std::shared_ptr<ZelmarVekScreenshotCoordinator>(new ZelmarVekScreenshotCoordinator(
        std::move(dock), std::move(demand), std::move(applications), std::move(access), mainExecutor));
}

ZelmarVekScreenshotCoordinator::ZelmarVekScreenshotCoordinator(std::shared_ptr<DockReservationSettings> dock,
                                                               std::function<bool()> demand,
                                                               std::function<Applications()> applications,
                                                               Access access, Executor& mainExecutor)
    : dock_(std::move(dock)), demand_(std::move(demand)), applications_(std::move(applications)),
      access_(std::move(access)), mainExecutor_(mainExecutor) {}

// Ends capture observation without consulting observingCaptures_, so the stop operation can run
// when nothing was started. Protection is not staged off here; stop() does that.
ZelmarVekScreenshotCoordinator::~ZelmarVekScreenshotCoordinator() {
    if (access_.stop) {
        access_.stop();
    }
}

void ZelmarVekScreenshotCoordinator::start() {
    if (isActive_) {
        return;
    }
    isActive_ = true;
    generation_ = Uuid::random();
    update(true);
}

void ZelmarVekScreenshotCoordinator::update(bool force) {
    if (!isActive_) {
        return;
    }
    bool wanted = false;
    Applications applications;
    // Assigning the handle replaces the previous tracking, so each run watches just the values it
    // read itself.
    tracking_ = withObservationTracking(
        [&] {
            wanted = demand_ && demand_();
            if (wanted) {
                applications = currentApplications();
            }
        },
        [weak = weak_from_this(), generation = generation_, &main = mainExecutor_] {
            main.post([weak, generation] {
                const auto self = weak.lock();
                if (self && self->isActive_ && self->generation_ == generation) {
                    self->update(false);
                }
            });
        });
    const bool old = desired_;
    desired_ = wanted;
    if (!wanted && observingCaptures_) {
        observingCaptures_ = false;
        access_.stop();
    }
    if (observingCaptures_) {
        access_.update(std::move(applications));
    }
    if (force || wanted != old) {
        // An empty stagedDemand_ differs from both true and false, so the first start stages even
        // a false demand, and an earlier failed staging is tried again.
        if (stagedDemand_ != desired_) {
            stageProtection();
        }
        if (owesReconciliation()) {
            scheduleReconciliation();
        }
    }
}

// Reads the applications again but not the demand, which keeps its last value in desired_. It also
// gives owed or failed work another pass.
void ZelmarVekScreenshotCoordinator::refreshApplications() {
    if (!isActive_) {
        return;
    }
    if (observingCaptures_) {
        access_.update(currentApplications());
    }
    if (owesReconciliation()) {
        scheduleReconciliation();
    }
}

void ZelmarVekScreenshotCoordinator::stop() {
    isActive_ = false;
    generation_ = Uuid::random();
    // Must precede the staging below, because stageProtection() writes whatever desired_ holds.
    desired_ = false;
    tracking_ = {};
    if (observingCaptures_) {
        observingCaptures_ = false;
        access_.stop();
    }
    if (stagedDemand_ != false) {
        stageProtection();
    }
    // The pass that follows still completes an owed timing reload, so the Dock's own timing is back.
    scheduleReconciliation();
}

bool ZelmarVekScreenshotCoordinator::owesReconciliation() const {
    return stagedDemand_ != desired_ || (desired_ && !observingCaptures_) ||
           dock_->pendingAutoHideTimingReloadID().has_value() || timingPreparationFailed_;
}

void ZelmarVekScreenshotCoordinator::stageProtection() {
    if (const auto staged = dock_->setScreenshotProtectionEnabled(desired_); staged) {
        stagedDemand_ = desired_;
    } else {
        // After a failure the settings' state is unknown, and the empty value makes
        // owesReconciliation() true for either demand.
        stagedDemand_.reset();
        Loggers::dock.error("Staging screenshot protection failed: %{public}@", staged.error());
    }
}

void ZelmarVekScreenshotCoordinator::scheduleReconciliation() {
    needsReconcile_ = true;
    if (transition_) {
        return;
    }
    transition_ = spawn(mainExecutor_, runTransition(weak_from_this()));
}

Task<void> ZelmarVekScreenshotCoordinator::runTransition(std::weak_ptr<ZelmarVekScreenshotCoordinator> weak) {
    for (auto self = weak.lock(); self && self->needsReconcile_; self = weak.lock()) {
        // Cleared before the pass, so a request made while the pass is suspended sets it again and
        // the loop runs once more.
        self->needsReconcile_ = false;
        // No strong reference is kept across the suspension, so a waiting pass does not prolong
        // the coordinator's life.
        self.reset();
        co_await reconcile(weak);
    }
    // Nothing suspends between the loop's last check and this reset, so no request can slip in
    // between and be lost.
    if (const auto self = weak.lock()) {
        self->transition_.reset();
    }
}

Task<void> ZelmarVekScreenshotCoordinator::reconcile(std::weak_ptr<ZelmarVekScreenshotCoordinator> weak) {
    auto self = weak.lock();
    if (!self) {
        co_return;
    }
    const bool atStart = self->desired_;
    if (self->stagedDemand_ != atStart) {
        self->stageProtection();
        // Without staged protection, neither timing nor observation is attempted. The pass ends
        // without asking for another, so a lasting failure does not loop.
        if (!self->stagedDemand_) {
            co_return;
        }
    }
    if (!self->dock_->pendingAutoHideTimingReloadID() && !self->timingPreparationFailed_) {
        if (self->desired_ != atStart) {
            self->needsReconcile_ = true;
        }
        self->startObservingIfNeeded();
        co_return;
    }
    std::optional<Error> failure;
    try {
        Task<void> preparation = self->access_.prepareTiming();
        // The task is made while the coordinator is certainly alive; then the reference is dropped
        // and locked again after the wait.
        self.reset();
        co_await std::move(preparation);
    } catch (...) {
        // Whatever the preparation throws, the failure is kept and capture observation goes on.
        failure = errorOfException(std::current_exception());
    }
    self = weak.lock();
    if (!self) {
        co_return;
    }
    if (failure) {
        // The flag keeps reconciliation owed without queuing a pass, so the retry waits for the
        // next request.
        self->timingPreparationFailed_ = true;
        Loggers::dock.error("Completing masked screenshot Dock reload failed: %{public}@. Recovery remains journaled.",
                            *failure);
    } else {
        self->timingPreparationFailed_ = false;
        if (self->desired_ != atStart) {
            self->needsReconcile_ = true;
        }
    }
    self->startObservingIfNeeded();
}

void ZelmarVekScreenshotCoordinator::startObservingIfNeeded() {
    // The demand may have ended during the wait: if it was true at the start and is now false,
    // this check keeps observation off. After stop(), isActive_ does the same.
    if (desired_ && stagedDemand_ == true && isActive_ && !observingCaptures_) {
        observingCaptures_ = true;
        access_.start(currentApplications());
    }
}

ZelmarVekScreenshotCoordinator::Applications ZelmarVekScreenshotCoordinator::currentApplications() const {
    return applications_ ? applications_() : Applications{};
}

} // namespace zelmar
