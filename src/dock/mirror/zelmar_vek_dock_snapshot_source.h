#pragma once

// ZelmarVekDockSnapshotSource: every Dock read for a snapshot, on a queue of its own so that the
// main thread never waits for the Dock.
//
// - It keeps the Dock's element list between requests (the topology cache) and reads it again only
//   on a new session, a `topology` change, another Dock process, another demand or an empty cache;
//   otherwise it reads just the values that can have changed (status labels of identified
//   application items, the Handoff item's title and label).
// - Before every walk it gives the Dock's application element a short messaging time-out, so a Dock
//   that hangs costs each read a quarter second instead of the system's six.
// - Item URLs become bundle identifiers through the resolver; the Handoff title names an application
//   item of the Dock when one has that title.
// - Sessions: a request of an older session is answered with the empty snapshot; a newer one drops
//   every cache first. Each distinct diagnostic sentence is logged once, at error level.
// The source's state is touched only on its queue; the static entry points hop there and their
// caller resumes on its own executor.

#include "dock/mirror/dock_conditions_logged_once.h"
#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "platform/windows/accessibility.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

inline constexpr double kDockMessagingTimeout = 0.25;

class ZelmarVekDockSnapshotSource {
public:
    ZelmarVekDockSnapshotSource(std::shared_ptr<platform::Accessibility> accessibility,
                                std::unique_ptr<ZelmarVekDockBundleIdentifierResolver> resolver, Executor& queue);

    static Task<ZelmarVekDockSnapshot> snapshot(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                std::uint64_t session, std::optional<platform::Pid> dock,
                                                DockAccessibilityDemand demand, ZelmarVekDockChange change);
    static Task<void> invalidateSession(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session);

    // The parts of a request, on the source's queue.
    ZelmarVekDockSnapshot take(std::uint64_t session, std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                               const ZelmarVekDockChange& change);
    void moveToSession(std::uint64_t session);
    std::optional<HandoffActivityDescriptor> makeHandoffActivity();
    ZelmarVekDockSnapshot makeSnapshot(DockAccessibilityDemand demand);
    void reportUnexpectedCondition(const std::string& sentence);

private:
    bool rebuildTopology(platform::Pid dock, DockAccessibilityDemand demand);
    void invalidateTopology();
    std::optional<std::set<std::size_t>> changedElementIndices(const ZelmarVekDockChange& change) const;
    void refreshValues(DockAccessibilityDemand demand, const std::optional<std::set<std::size_t>>& positions);
    std::optional<std::pair<std::string, Url>> matchingApplicationItem(const std::string& name) const;

    std::shared_ptr<platform::Accessibility> accessibility_;
    std::unique_ptr<ZelmarVekDockBundleIdentifierResolver> resolver_;
    Executor& queue_;
    std::uint64_t sessionGeneration_ = 0;
    std::optional<platform::Pid> dockProcessIdentifier_;
    DockAccessibilityDemand demand_;
    std::vector<ZelmarVekDockAccessibilityElement> cachedDockElements_;
    std::map<std::size_t, std::vector<std::size_t>> cachedDockElementIndicesByHash_;
    std::optional<std::size_t> cachedHandoffElementIndex_;
    bool cachedHandoffSupportsPress_ = false;
    DockConditionsLoggedOnce conditions_;
};

} // namespace zelmar
