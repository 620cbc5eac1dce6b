#pragma once

// VolumeChangeIntake: where volume changes reach the model, on the main thread. Changes are
// collected in a set (equal changes collapse); the first one starts a refresh task, and changes
// that arrive before that task runs join its batch. The refresh hands the whole batch, in no
// particular order, to the application identity service and then to the item store.
//
// VolumeObservation: the application controller's watch on the workspace's mount, unmount and
// rename notices. Each notice becomes a VolumeChange; a task on the main thread hands it to the
// intake, which is held weakly (an intake already gone ends the task). `stop` drops the watch.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/signal.h"
#include "items/volumes/volume_change.h"
#include "platform/files/volumes.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zelmar {

class VolumeChangeIntake : public std::enable_shared_from_this<VolumeChangeIntake> {
public:
    using BatchHandler = std::function<void(const std::vector<VolumeChange>&)>;

    static std::shared_ptr<VolumeChangeIntake> make(MainExecutor& mainExecutor, BatchHandler identityService,
                                                    BatchHandler itemStore);

    void receive(VolumeChange change);
    std::size_t pendingCount() const { return pendingVolumeChanges_.size(); }

private:
    VolumeChangeIntake(MainExecutor& mainExecutor, BatchHandler identityService, BatchHandler itemStore)
        : mainExecutor_(mainExecutor), identityService_(std::move(identityService)), itemStore_(std::move(itemStore)) {}
    static Task<void> refresh(std::weak_ptr<VolumeChangeIntake> weak);

    MainExecutor& mainExecutor_;
    BatchHandler identityService_;
    BatchHandler itemStore_;
    std::unordered_set<VolumeChange> pendingVolumeChanges_;
    std::optional<TaskHandle<void>> volumeRefreshTask_;
};

class VolumeObservation {
public:
    VolumeObservation(std::shared_ptr<platform::Volumes> volumes, MainExecutor& mainExecutor,
                      std::weak_ptr<VolumeChangeIntake> intake)
        : volumes_(std::move(volumes)), mainExecutor_(mainExecutor), intake_(std::move(intake)) {}

    void start();
    void stop() { volumeObservers_.clear(); }

private:
    std::shared_ptr<platform::Volumes> volumes_;
    MainExecutor& mainExecutor_;
    std::weak_ptr<VolumeChangeIntake> intake_;
    std::vector<Connection> volumeObservers_;
};

} // namespace zelmar
