#pragma once

// ZelmarVekDockBundleEventStream: one file-event stream over a set of folders, handing each batch
// of events to its owner's handler on the owner's queue, as plain values with their flags exactly
// as the system delivered them.
// - It reports events from the moment it starts and never replays history.
// - A batch the system could not read in full (fewer readable events than it reported, or events
//   without an absolute path, which are left out) arrives with the events that could be read and
//   one synthetic dropped-events event ("/", userDropped) after them, so that the owner
//   revalidates everything; the shortfall is logged.
// - Like the system's folder streams it sees below its folders: it is a recursive platform stream
//   (FileEventStreamDepth::recursive, with that stream's bounds and its folders made later).
// - Owners hold a stream only as a ZelmarVekDockBundleStreamAccess, whose `stop` ends it for good
//   (again does nothing); dropping the last reference stops it too. No batch reaches the handler
//   after `stop` returns on the queue.

#include "platform/files/file_events.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

using DockBundleEventHandler = std::function<void(std::vector<platform::FileEvent>)>;

class ZelmarVekDockBundleStreamAccess {
public:
    virtual ~ZelmarVekDockBundleStreamAccess() = default;
    virtual void stop() = 0;
};

// Makes a stream over the paths whose batches reach the handler; none when it cannot be made.
using DockBundleStreamFactory = std::function<std::shared_ptr<ZelmarVekDockBundleStreamAccess>(
    const std::set<std::string>& paths, DockBundleEventHandler onEvents)>;

class ZelmarVekDockBundleEventStream final : public ZelmarVekDockBundleStreamAccess,
                                             public std::enable_shared_from_this<ZelmarVekDockBundleEventStream> {
public:
    // None (after a log line naming the paths) when the system stream cannot be made.
    static std::shared_ptr<ZelmarVekDockBundleEventStream> create(std::shared_ptr<platform::FileEvents> fileEvents,
                                                                  const std::set<std::string>& paths, Executor& queue,
                                                                  DockBundleEventHandler onEvents);
    // The standard factory of the stream's owners: streams made on `fileEvents`, delivered on `queue`.
    static DockBundleStreamFactory factory(std::shared_ptr<platform::FileEvents> fileEvents, Executor& queue);
    // The batch a callback hands on: the events read, and the dropped-events event when fewer
    // than `reportedCount` could be read.
    static std::vector<platform::FileEvent> deliveredBatch(std::size_t reportedCount,
                                                           std::vector<platform::FileEvent> events);

    ~ZelmarVekDockBundleEventStream() override;
    void stop() override;

private:
    explicit ZelmarVekDockBundleEventStream(DockBundleEventHandler onEvents) : onEvents_(std::move(onEvents)) {}
    void deliver(std::size_t reportedCount, std::vector<platform::FileEvent> events);

    DockBundleEventHandler onEvents_;
    std::mutex mutex_;
    bool stopped_ = false;
    std::unique_ptr<platform::FileEventStream> handle_;
};

} // namespace zelmar
