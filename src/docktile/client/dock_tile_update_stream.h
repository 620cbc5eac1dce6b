#pragma once

// DockTileUpdateStream: the tile updates of one session, from the output reader (any thread) to
// the session's receive loop (its executor). It keeps only the newest update not yet taken, so
// the consumer always sees the latest tile and never a backlog; its end, normal or with a failure,
// is always delivered, after the update still buffered. Each element is handed over in a job of
// its own on the consumer's executor, never inline. Elements after the end are dropped; a consumer
// that is dropped receives nothing more.

#include "docktile/shared/dock_tile_failure.h"
#include "docktile/shared/dock_tile_values.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace zelmar {

class DockTileUpdateStream : public std::enable_shared_from_this<DockTileUpdateStream> {
public:
    struct End {
        std::optional<DockTileFailure> failure;
    };
    using Element = std::variant<DockTileIconUpdate, End>;

    void yield(DockTileIconUpdate update);
    // The first end wins.
    void finish(std::optional<DockTileFailure> failure = std::nullopt);

    void consume(Executor& executor, std::function<void(Element)> onElement);
    void dropConsumer();

private:
    // Under the lock.
    void scheduleIfNeeded();
    void deliverOne();

    std::mutex mutex_;
    std::optional<DockTileIconUpdate> pending_;
    std::optional<End> end_;
    bool endDelivered_ = false;
    bool scheduled_ = false;
    Executor* executor_ = nullptr;
    std::shared_ptr<std::function<void(Element)>> consumer_;
};

} // namespace zelmar
