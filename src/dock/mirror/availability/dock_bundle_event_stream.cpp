#include "dock/mirror/availability/dock_bundle_event_stream.h"

#include "dock/mirror/string_list_description.h"

#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {
std::vector<platform::FileEvent>
ZelmarVekDockBundleEventStream::deliveredBatch(std::size_t reportedCount, std::vector<platform::FileEvent> events) {
    if (events.size() > reportedCount) {
        events.resize(reportedCount);
    }
    // An event without an absolute path names nothing the owner could match; like an event the
    // system could not hand over, it is left out and the batch counts as short.
    std::erase_if(events, [](const platform::FileEvent& event) {
        return !event.path.starts_with('/') || event.path.find('\0') != std::string::npos;
    });
    if (events.size() != reportedCount) {
        Loggers::dock.error("Dock bundle event stream returned %{public}ld events instead of %{public}ld",
                            static_cast<long>(events.size()), static_cast<long>(reportedCount));
        events.push_back({"/", platform::FileEventFlag::userDropped});
    }
    return events;
}

std::shared_ptr<ZelmarVekDockBundleEventStream>
ZelmarVekDockBundleEventStream::create(std::shared_ptr<platform::FileEvents> fileEvents,
                                       const std::set<std::string>& paths, Executor& queue,
                                       DockBundleEventHandler onEvents) {
    std::shared_ptr<ZelmarVekDockBundleEventStream> stream(new ZelmarVekDockBundleEventStream(std::move(onEvents)));
    const std::vector<std::string> sorted(paths.begin(), paths.end());
    auto created = fileEvents->createStream(
        sorted, platform::FileEventStreamDepth::recursive, queue,
        [weak = stream->weak_from_this()](std::size_t reported, std::vector<platform::FileEvent> events) {
            if (const auto self = weak.lock()) {
                self->deliver(reported, std::move(events));
            }
        });
    if (!created) {
        Loggers::dock.error("Could not create Dock bundle event stream for %{public}s", stringListDescription(sorted));
        return nullptr;
    }
    stream->handle_ = std::move(*created);
    return stream;
}

void ZelmarVekDockBundleEventStream::deliver(std::size_t reportedCount, std::vector<platform::FileEvent> events) {
    {
        const std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
    }
    onEvents_(deliveredBatch(reportedCount, std::move(events)));
}

DockBundleStreamFactory ZelmarVekDockBundleEventStream::factory(std::shared_ptr<platform::FileEvents> fileEvents,
                                                                Executor& queue) {
    return [fileEvents = std::move(fileEvents),
            &queue](const std::set<std::string>& paths,
                    DockBundleEventHandler onEvents) -> std::shared_ptr<ZelmarVekDockBundleStreamAccess> {
        return create(fileEvents, paths, queue, std::move(onEvents));
    };
}

ZelmarVekDockBundleEventStream::~ZelmarVekDockBundleEventStream() {
    stop();
}

void ZelmarVekDockBundleEventStream::stop() {
    // Taken under the lock, so that two racing stops end the system stream once.
    std::unique_ptr<platform::FileEventStream> handle;
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    handle = std::move(handle_);
}

} // namespace zelmar
