/*
 * Turns system volume notices into batches of changes on the main executor. Each notice that
 * yields a change spawns a task that delivers it to the intake, and the first pending change
 * starts the one refresh that empties the set into both handlers, identity service first. The
 * tasks hold the intake weakly, so a queued one does not prolong its life.
 */
#include "items/volumes/volume_change_intake.h"

namespace zelmar {

namespace {

Task<void> deliver(std::weak_ptr<VolumeChangeIntake> weak, VolumeChange change) {
    if (auto intake = weak.lock()) {
        intake->receive(std::move(change));
    }
    co_return;
}

} // namespace

std::shared_ptr<VolumeChangeIntake> VolumeChangeIntake::make(MainExecutor& mainExecutor, BatchHandler identityService,
                                                             BatchHandler itemStore) {
    return std::shared_ptr<VolumeChangeIntake>(
        new VolumeChangeIntake(mainExecutor, std::move(identityService), std::move(itemStore)));
}

void VolumeChangeIntake::receive(VolumeChange change) {
    pendingVolumeChanges_.insert(std::move(change));
    if (!volumeRefreshTask_) {
        volumeRefreshTask_ = spawn(mainExecutor_, refresh(weak_from_this()));
    }
}

Task<void> VolumeChangeIntake::refresh(std::weak_ptr<VolumeChangeIntake> weak) {
    auto intake = weak.lock();
    if (!intake) {
        co_return;
    }
    // The batch is copied out and both members are emptied before the handlers run, so a change
    // received during a handler call starts a new refresh.
    const std::vector<VolumeChange> batch(intake->pendingVolumeChanges_.begin(), intake->pendingVolumeChanges_.end());
    intake->pendingVolumeChanges_.clear();
    intake->volumeRefreshTask_.reset();
    if (intake->identityService_) {
        intake->identityService_(batch);
    }
    if (intake->itemStore_) {
        intake->itemStore_(batch);
    }
}

void VolumeObservation::start() {
    volumeObservers_.push_back(volumes_->notices().connect([this](const platform::VolumeNotice& notice) {
        if (std::optional<VolumeChange> change = VolumeChange::fromNotification(notice, *volumes_)) {
            spawn(mainExecutor_, deliver(intake_, std::move(*change)));
        }
    }));
}

} // namespace zelmar
