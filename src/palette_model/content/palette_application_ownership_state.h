#pragma once

// PaletteApplicationOwnershipState: the long-lived home of one palette's application ownership,
// shared by the palette's models on every display so that a running application is placed the
// same way everywhere. Main thread only; create it with `create`.
//
// - It holds the inputs of the ownership pass (configuration, running applications, the last good
//   resolution of each pinned application item, the bundles given by explicit assignments), the
//   ownership value `policy` and a `revision` that readers compare; it notifies nobody of changes.
// - `revision` counts up by one in `applyConfiguration`, `updateRunningApplications`, each explicit
//   assignment, `recordResolvedItems` when the cache or the result changed, and an expiry that
//   changed the result. It never counts down.
// - One deadline task at most sleeps until the earliest relaunch reservation; it holds the state
//   weakly, ends silently when cancelled, when the state is gone or when another deadline was
//   scheduled meanwhile, and otherwise runs a releasing pass and tells the expiry observers when
//   the result changed. Destroying the state cancels the task.
// - Expiry observers are held weakly: one entry per object, dropped once the object is gone.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/shared_optional.h"
#include "model/items/resolved_item.h"
#include "model/ownership/palette_application_ownership.h"
#include "palette_model/application_ownership_access.h"

namespace zelmar {

class PaletteApplicationOwnershipState final : public ApplicationOwnershipAccess,
                                               public std::enable_shared_from_this<PaletteApplicationOwnershipState> {
public:
    // Reads the monotonic clock that keeps counting while the computer sleeps.
    using Now = std::function<MonotonicInstant()>;
    // Sleeps on that clock until the instant; fails with CancellationError when cancelled.
    using SleepUntil = std::function<Task<void>(MonotonicInstant)>;

    // `main` is the main executor the deadline task runs on; it outlives the state.
    static std::shared_ptr<PaletteApplicationOwnershipState> create(Executor& main, Now now, SleepUntil sleepUntil);
    // The application's form: reads and sleeps on `clock`'s continuous timeline, with no tolerance.
    // The clock outlives the state.
    static std::shared_ptr<PaletteApplicationOwnershipState> create(Executor& main, Clock& clock);
    ~PaletteApplicationOwnershipState() override;

    std::uint64_t revision() const override { return revision_; }
    const std::optional<PaletteConfiguration>& configuration() const { return configuration_; }
    const std::vector<RunningApplicationDescriptor>& runningApplications() const { return runningApplications_; }
    const PaletteApplicationOwnership& policy() const { return policy_; }
    std::optional<MonotonicInstant> scheduledReplacementDeadline() const { return scheduledDeadline_; }

    // Resolves and returns the current result; `releaseAt` (given only by the deadline task)
    // releases the reservations that expired by then. Without it, a pass whose inputs did not
    // change since it last ran is not run again; a configuration that changed only what a pass
    // does not read (anything but its application items, claim keys and saved applications)
    // leaves the inputs as they were.
    PaletteApplicationOwnershipSnapshot snapshot(std::optional<MonotonicInstant> releaseAt = std::nullopt);
    void applyConfiguration(const PaletteConfiguration& configuration) override;
    void adoptConfigurationIfNeeded(const PaletteConfiguration& configuration) override;
    PaletteApplicationOwnershipSnapshot updateRunningApplications(std::vector<RunningApplicationDescriptor> running);
    void assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID) override;
    void assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                  const std::string& claimKey) override;

    PaletteApplicationOwnershipSnapshot recordResolvedItems(const PaletteConfiguration& configuration,
                                                            const std::vector<ResolvedItem>& resolvedItems) override;
    std::vector<ResolvedItem> completeResolvedItems(std::vector<ResolvedItem> resolvedItems) const override;
    // The resolution the ownership pass uses for a pinned application item.
    ResolvedItem resolvedApplication(const PaletteItem& item) const;
    std::optional<std::string> bundleIdentifier(const PaletteItem& item) const;

    void addReplacementExpiryObserver(std::weak_ptr<const void> owner, std::function<void()> notify) override;

    // The name the file manager shows for a location, for placeholders of unresolved items.
    void setDisplayName(std::function<std::string(const std::string& path)> displayName) {
        displayName_ = std::move(displayName);
    }

private:
    // The last good resolution of a pinned application item. The item it was made for is the
    // configured one, kept apart only once a configuration changed it to another version of the
    // same application: most records then hold no copy of the item.
    struct RecordedApplication {
        ResolvedState state;
        SharedOptional<PaletteItem> item;
    };
    struct ExpiryObserver {
        std::weak_ptr<const void> observer;
        std::function<void()> notify;
    };

    PaletteApplicationOwnershipState(Executor& main, Now now, SleepUntil sleepUntil);

    // A pass reads no names, and the file manager's name of an unresolved item is a look at the
    // disk, so the placeholders a pass makes go without it.
    enum class PlaceholderName { named, unnamed };
    ResolvedItem resolvedApplication(const PaletteItem& item, PlaceholderName name) const;
    ResolvedItem placeholder(const PaletteItem& item, PlaceholderName name) const;
    // What `snapshot()` does, for callers that do not read the result, which is then not copied.
    void refreshSnapshot();
    // One pass over the current inputs; the result is the policy's snapshot.
    const PaletteApplicationOwnershipSnapshot& runPass(std::optional<MonotonicInstant> releaseAt);
    void rescheduleReplacementDeadline();
    void dropGoneObservers();
    // The items of a configuration by identifier, the first of each, sorted by identifier.
    using ItemIndex = std::vector<std::pair<Uuid, const PaletteItem*>>;
    void forgetChangedItems(const ItemIndex& oldItems, const ItemIndex& newItems);
    static Task<void> waitForReplacementDeadline(std::weak_ptr<PaletteApplicationOwnershipState> weak,
                                                 SleepUntil sleepUntil, MonotonicInstant deadline, std::string label);
    void expire(MonotonicInstant deadline);

    Executor& main_;
    Now now_;
    SleepUntil sleepUntil_;
    std::function<std::string(const std::string&)> displayName_;

    std::uint64_t revision_ = 0;
    // The revision the last pass ran at, while its result still stands.
    std::optional<std::uint64_t> resolvedAtRevision_;
    std::vector<RunningApplicationDescriptor> runningApplications_;
    std::optional<PaletteConfiguration> configuration_;
    // The items of `configuration_` by identifier, the first of each.
    ItemIndex items_;
    std::map<Uuid, RecordedApplication> resolvedApplications_;
    std::map<Uuid, std::string> assignedItemBundles_;
    PaletteApplicationOwnership policy_;
    TaskHandle<void> deadlineTask_;
    std::optional<MonotonicInstant> scheduledDeadline_;
    std::map<const void*, ExpiryObserver> expiryObservers_;
};

} // namespace zelmar
