#pragma once

// ZelmarVekHandoffApplicationDiscoveryObservation watches the application folders and calls its
// change handler, at most once per batch, when a batch holds an event that may change which
// applications are installed or the names they show under. Inside a bundle only its information
// files, resources folder and localization folders count; outside bundles every creation, removal
// or renaming, and any event on a folder or link; lost events, mounts and changed roots always.
// - `invalidate` ends it for good (any thread, more than once); releasing it does the same.
// - Batches arrive on the stream's queue; the handler runs there, never under the lock.

#include "dock/mirror/availability/dock_bundle_event_stream.h"
#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace zelmar {

class ZelmarVekHandoffApplicationDiscoveryObserving {
public:
    virtual ~ZelmarVekHandoffApplicationDiscoveryObserving() = default;
    virtual void invalidate() = 0;
};

class ZelmarVekHandoffApplicationDiscoveryObservation final
    : public ZelmarVekHandoffApplicationDiscoveryObserving,
      public std::enable_shared_from_this<ZelmarVekHandoffApplicationDiscoveryObservation> {
public:
    // None when no stream could be made (the stream logged why).
    static std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObservation>
    create(const DockBundleUrls& folders, std::function<void()> onChange, const DockBundleStreamFactory& streamFactory);
    static bool isRelevant(std::string_view path, std::uint32_t flags);

    ~ZelmarVekHandoffApplicationDiscoveryObservation() override;
    void invalidate() override;

private:
    explicit ZelmarVekHandoffApplicationDiscoveryObservation(std::function<void()> onChange)
        : onChange_(std::move(onChange)) {}
    void handleEvents(const std::vector<platform::FileEvent>& events);

    std::mutex mutex_;
    std::shared_ptr<ZelmarVekDockBundleStreamAccess> stream_;
    std::function<void()> onChange_;
};

} // namespace zelmar
