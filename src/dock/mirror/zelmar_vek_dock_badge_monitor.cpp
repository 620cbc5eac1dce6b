/*
 * Keeps observable copies of the Dock's badge labels and Handoff item and decides when they are
 * read again. Demand changes, Dock notices and reconciliation ticks that need a read go to
 * requestRefresh, which merges them into one waiting change; refreshLoop takes it, reads through
 * the access and publishes the result by applyRead. refreshGeneration_ ties each loop and each
 * check's callback to the state it started in, so raising it in cancelRefresh makes them end
 * without effect. Between reads the periodic checks run either as the monitor's own ticks or at
 * the access, and a new request brings them back to the monitor.
 */
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"

#include "dock/mirror/dock_badge_text.h"

#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/spawn.h"
#include "foundation/text/text.h"

#include <cmath>

namespace zelmar {
namespace {

// Whole seconds within 1…60; below 2 (and anything that is no number) counts as 1.
Duration clampedInterval(double seconds) {
    // The comparison is false for NaN, so NaN takes the 1.0 branch and never reaches the integer
    // cast. 2.9 gives 2, 75 and infinity give 60, and 1.5, 0 or a negative number give 1.
    const double whole = seconds >= 2 ? std::min(std::floor(seconds), 60.0) : 1.0;
    return std::chrono::seconds(static_cast<std::int64_t>(whole));
}

// Badges show only on application cells that are what they say: a resolved application item, or a
// running application by its own identity.
const std::string* badgedBundleIdentifier(const PalettePresentationItem& item) {
    // The result points into the item's data, not to a copy, so it is good only while that data
    // lives.
    const PalettePresentationItem::Content& content = item.content.value();
    if (const auto* file = std::get_if<PalettePresentationItem::File>(&content)) {
        const ResolvedItem& resolved = file->resolved;
        return resolved.item->kind == PaletteItemKind::app && resolved.status == ResolvedState::Status::resolved &&
                       resolved.applicationBundleIdentifier
                   ? &*resolved.applicationBundleIdentifier
                   : nullptr;
    }
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&content)) {
        // Bound by reference: the pointer returned below must not point at a local copy that ends
        // with this function.
        const std::optional<std::string>& identifier = running->application->id.bundleIdentifier;
        return identifier ? &*identifier : nullptr;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<ZelmarVekDockBadgeMonitor> ZelmarVekDockBadgeMonitor::create(ZelmarVekDockBadgeAccessing& access,
                                                                             Executor& mainExecutor,
                                                                             double reconciliationSeconds,
                                                                             ReconciliationScheduler scheduler) {
    // The constructor is private, which std::make_shared cannot reach. A shared_ptr must own the
    // monitor before it is used, because its tasks and handlers get their weak pointers from
    // weak_from_this.
    return std::shared_ptr<ZelmarVekDockBadgeMonitor>(
        new ZelmarVekDockBadgeMonitor(access, mainExecutor, reconciliationSeconds, std::move(scheduler)));
}

ZelmarVekDockBadgeMonitor::ReconciliationScheduler
ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(Executor& mainExecutor, Clock& clock, TickGrid& grid) {
    // The executor, clock and grid are captured by reference and must outlive the scheduler and
    // the tasks it starts.
    return [&mainExecutor, &clock, &grid](Duration interval, std::function<bool()> handler) -> Cancel {
        TaskHandle<void> task = spawn(mainExecutor, repeatOnGrid(clock, grid, interval, std::move(handler)));
        return [task]() mutable { task.cancel(); };
    };
}

ZelmarVekDockBadgeMonitor::ZelmarVekDockBadgeMonitor(ZelmarVekDockBadgeAccessing& access, Executor& mainExecutor,
                                                     double reconciliationSeconds, ReconciliationScheduler scheduler)
    : access_(access), mainExecutor_(mainExecutor), reconciliationScheduler_(std::move(scheduler)),
      reconciliationInterval_(clampedInterval(reconciliationSeconds)) {}

ZelmarVekDockBadgeMonitor::~ZelmarVekDockBadgeMonitor() {
    // cancelReconciliation is used here and not leaveStandingChecks, which would start the
    // monitor's own ticks again while isObservingChanges_ is still set.
    cancelRefresh();
    cancelReconciliation();
}

void ZelmarVekDockBadgeMonitor::setReconciliationInterval(double seconds) {
    const Duration interval = clampedInterval(seconds);
    // Compared after clamping, so that a setting of 10 followed by 10.4 leaves the running checks
    // and their timing alone.
    if (interval == reconciliationInterval_) {
        return;
    }
    reconciliationInterval_ = interval;
    // Standing checks were given the interval when they were stood, so they are ended and stood
    // anew. standChecks needs lastRead_, which is set whenever standing checks exist: they are
    // stood only after a read was applied, and apply drops both.
    if (cancelStandingChecks_) {
        std::exchange(cancelStandingChecks_, nullptr)();
        standChecks();
        return;
    }
    // Only the values' ticks follow the setting; the tree's keep their fixed interval. When
    // neither kind of check runs, the new interval waits for the next startReconciliation.
    if (cancelValueReconciliation_) {
        std::exchange(cancelValueReconciliation_, nullptr)();
        cancelValueReconciliation_ = scheduleReconciliation(reconciliationInterval_, ZelmarVekDockChange::values());
    }
}

void ZelmarVekDockBadgeMonitor::setDemand(DockAccessibilityDemand demand) {
    if (demand == demand_) {
        return;
    }
    demand_ = demand;
    // A feature no longer needed goes at once, before any read of the Dock.
    ZelmarVekDockSnapshot kept;
    if (demand_.notificationBadges) {
        kept.badgeLabelsByBundleIdentifier = badges_.get();
    }
    if (demand_.handoff) {
        kept.handoffActivity = handoff_.get();
    }
    // This also clears lastRead_, which was read for the old demand and must not be the base of a
    // check for the new one.
    apply(kept);
    if (demand_.notificationBadges || demand_.handoff) {
        updateObservation();
        return;
    }
    cancelRefresh();
    // The apply above may have moved standing checks back to the monitor's own ticks, so these
    // have to be ended here too.
    cancelReconciliation();
    access_.stopObserving();
    isObservingChanges_ = false;
    apply(ZelmarVekDockSnapshot::empty());
}

void ZelmarVekDockBadgeMonitor::updateObservation() {
    if (!access_.isTrusted()) {
        endObservation();
        return;
    }
    // Observation starts once; a later call with permission still granted only asks for a fresh
    // read.
    if (!isObservingChanges_) {
        const std::weak_ptr<ZelmarVekDockBadgeMonitor> weak = weak_from_this();
        access_.startObserving(demand_, [weak](ZelmarVekDockChange change) {
            if (const std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock()) {
                self->requestRefresh(std::move(change));
            }
        });
        isObservingChanges_ = true;
        startReconciliation();
    }
    requestRefresh(ZelmarVekDockChange::values());
}

void ZelmarVekDockBadgeMonitor::requestRefresh(ZelmarVekDockChange change) {
    if (!wantsReads()) {
        apply(ZelmarVekDockSnapshot::empty());
        return;
    }
    // The standing checks compare with a snapshot that this read is about to replace, so they end
    // before it starts.
    leaveStandingChecks();
    // Notices for elements {5} and {9} wait as {5, 9}; a values change joining them widens the
    // whole to values, and a topology change to topology.
    pendingRefresh_ = pendingRefresh_ ? ZelmarVekDockChange::merged(*pendingRefresh_, change) : std::move(change);
    if (refreshRunning_) {
        return;
    }
    refreshRunning_ = true;
    refreshTask_.start(mainExecutor_, refreshLoop(weak_from_this(), refreshGeneration_));
}

// Static and given a weak pointer, so that a suspended loop does not keep the monitor alive.
Task<void> ZelmarVekDockBadgeMonitor::refreshLoop(std::weak_ptr<ZelmarVekDockBadgeMonitor> weak,
                                                  std::uint64_t generation) {
    while (true) {
        std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock();
        if (!self || self->refreshGeneration_ != generation) {
            co_return;
        }
        if (currentTaskIsCancelled() || !self->wantsReads() || !self->pendingRefresh_) {
            break;
        }
        const DockAccessibilityDemand demand = self->demand_;
        // Taken out before the read begins: a change that arrives during the read then waits as a
        // new one and gets a read of its own.
        ZelmarVekDockChange change = std::move(*std::exchange(self->pendingRefresh_, std::nullopt));
        Task<ZelmarVekDockSnapshot> reading = self->access_.snapshot(demand, std::move(change));
        // Held across the await, this pointer would keep the monitor alive for as long as the Dock
        // takes to answer.
        self.reset();
        std::optional<ZelmarVekDockSnapshot> snapshot;
        try {
            snapshot = co_await std::move(reading);
        } catch (const CancellationError&) {
            // The flags are left alone: cancelRefresh resets them itself, and a newer loop may own
            // them by now.
            co_return;
        }
        self = weak.lock();
        if (!self || currentTaskIsCancelled() || self->refreshGeneration_ != generation) {
            co_return;
        }
        // setDemand can change the demand during a read without raising the generation. A read for
        // badges alone that ends after Handoff was added is dropped here, and the loop goes on to
        // the change that updateObservation left waiting.
        if (self->demand_ == demand && self->access_.isTrusted()) {
            self->applyRead(*snapshot);
        }
    }
    const std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock();
    if (!self || self->refreshGeneration_ != generation) {
        co_return;
    }
    // There is no suspension between finding nothing waiting and this line, so on the main thread
    // no request can slip in between and stay unread behind a set flag.
    self->refreshRunning_ = false;
    if (!self->wantsReads()) {
        self->pendingRefresh_.reset();
        self->apply(ZelmarVekDockSnapshot::empty());
    } else if (self->lastRead_ && self->isObservingChanges_) {
        self->standChecks();
    }
    // Emitted last, so that a listener finds isRefreshing false and the new state shown. Several
    // ticks that merged into one run of the loop give one signal, because the flag only records
    // that there was one.
    if (std::exchange(self->reconciling_, false)) {
        self->reconciled_.emit();
    }
}

bool ZelmarVekDockBadgeMonitor::openHandoffItem() {
    if (!demand_.handoff || !access_.isTrusted() || !handoff_.get()) {
        return false;
    }
    if (access_.pressHandoffItem()) {
        return true;
    }
    // The Dock's Handoff item may have gone: read again so that the cell goes with it.
    requestRefresh(ZelmarVekDockChange::values());
    return false;
}

std::optional<std::string> ZelmarVekDockBadgeMonitor::badgeLabel(const PalettePresentationItem& item,
                                                                 const PaletteConfiguration& palette) const {
    // Read before the early return, so that a view which finds no label now is still tracked and
    // drawn again when one appears.
    const std::map<std::string, std::string>& labels = badges_.get();
    // Asked for every cell of every frame: with nothing shown (the usual case) it answers at once.
    if (labels.empty() || !palette.showsRunningApplicationNotificationBadges) {
        return std::nullopt;
    }
    const std::string* identifier = badgedBundleIdentifier(item);
    if (!identifier || palette.hidesNotificationBadges(*identifier)) {
        return std::nullopt;
    }
    // apply stores the keys in lower case, so an item that says com.Example.App finds the label
    // under com.example.app.
    const auto found = labels.find(lowercased(*identifier));
    return found == labels.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void ZelmarVekDockBadgeMonitor::stop() {
    // Cleared first: a request that still comes in then finds wantsReads false and starts no read.
    demand_ = {};
    cancelRefresh();
    cancelReconciliation();
    access_.stopObserving();
    isObservingChanges_ = false;
    apply(ZelmarVekDockSnapshot::empty());
}

bool ZelmarVekDockBadgeMonitor::wantsReads() const {
    // The demand is tested first, so permission is not queried when nothing is wanted.
    return (demand_.notificationBadges || demand_.handoff) && access_.isTrusted();
}

// Identifiers that differ only in letter case become one entry: the one that sorts last wins. A
// label the Dock draws nothing for is no badge, and a long one is cut before any layout sees it.
void ZelmarVekDockBadgeMonitor::apply(const ZelmarVekDockSnapshot& snapshot) {
    std::map<std::string, std::string> badges;
    for (const auto& [identifier, label] : snapshot.badgeLabelsByBundleIdentifier) {
        if (std::optional<std::string> text = dockBadgeText(label)) {
            badges.insert_or_assign(lowercased(identifier), std::move(*text));
        } else {
            // The map is walked in byte order, capitals first. If com.A has the label 3 and com.a
            // one that draws nothing, this erase removes the 3 again and no badge is left.
            badges.erase(lowercased(identifier));
        }
    }
    badges_.set(std::move(badges));
    handoff_.set(snapshot.handoffActivity);
    lastRead_.reset();
    leaveStandingChecks();
}

void ZelmarVekDockBadgeMonitor::applyRead(const ZelmarVekDockSnapshot& snapshot) {
    apply(snapshot);
    // Set after apply, which clears it. It keeps the labels as read, before lowercasing and
    // cutting, because the access compares it with what it reads next.
    lastRead_ = snapshot;
}

// A difference found by the check is read as the reconciliation would have read it; the check's answer
// is dropped once a read was cancelled or the demand changed, as a read's would be.
void ZelmarVekDockBadgeMonitor::reconcileByCheck(const ZelmarVekDockChange& change) {
    const std::weak_ptr<ZelmarVekDockBadgeMonitor> weak = weak_from_this();
    // The caller must have made sure that lastRead_ is set. The access may call the lambda before
    // check returns, as the default check does, so requestRefresh can run within this call.
    access_.check(demand_, change, *lastRead_, [weak, change, generation = refreshGeneration_, demand = demand_] {
        const std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock();
        if (!self || self->refreshGeneration_ != generation || self->demand_ != demand || !self->wantsReads()) {
            return;
        }
        self->reconciling_ = true;
        self->requestRefresh(change);
    });
}

void ZelmarVekDockBadgeMonitor::cancelRefresh() {
    // A loop started under generation 4 finds 5 after its await and leaves, even if its read ended
    // before the cancellation reached it. The flags below can therefore be reset at once for a new
    // loop.
    ++refreshGeneration_;
    refreshTask_.cancel();
    refreshRunning_ = false;
    reconciling_ = false;
    pendingRefresh_.reset();
}

void ZelmarVekDockBadgeMonitor::startReconciliation() {
    // Each is tested on its own, so that calling this again neither doubles a tick nor restarts
    // its interval.
    if (!cancelValueReconciliation_) {
        cancelValueReconciliation_ = scheduleReconciliation(reconciliationInterval_, ZelmarVekDockChange::values());
    }
    if (!cancelTopologyReconciliation_) {
        cancelTopologyReconciliation_ =
            scheduleReconciliation(kTopologyReconciliationInterval, ZelmarVekDockChange::topology());
    }
}

void ZelmarVekDockBadgeMonitor::standChecks() {
    const std::weak_ptr<ZelmarVekDockBadgeMonitor> weak = weak_from_this();
    auto changed = [weak, generation = refreshGeneration_, demand = demand_](ZelmarVekDockChange change) {
        const std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock();
        if (!self || self->refreshGeneration_ != generation || self->demand_ != demand || !self->wantsReads()) {
            return;
        }
        self->reconciling_ = true;
        self->requestRefresh(std::move(change));
    };
    std::optional<Cancel> standing =
        access_.standChecks(demand_, *lastRead_,
                            {{reconciliationInterval_, ZelmarVekDockChange::values()},
                             {kTopologyReconciliationInterval, ZelmarVekDockChange::topology()}},
                            std::move(changed));
    if (!standing) {
        return;
    }
    cancelReconciliation();
    // Stored only after cancelReconciliation, which also ends whatever cancelStandingChecks_
    // holds; in the other order the checks just stood would end at once.
    cancelStandingChecks_ = std::move(*standing);
}

void ZelmarVekDockBadgeMonitor::leaveStandingChecks() {
    if (!cancelStandingChecks_) {
        return;
    }
    std::exchange(cancelStandingChecks_, nullptr)();
    if (isObservingChanges_) {
        startReconciliation();
    }
}

void ZelmarVekDockBadgeMonitor::cancelReconciliation() {
    if (cancelValueReconciliation_) {
        std::exchange(cancelValueReconciliation_, nullptr)();
    }
    if (cancelTopologyReconciliation_) {
        std::exchange(cancelTopologyReconciliation_, nullptr)();
    }
    if (cancelStandingChecks_) {
        std::exchange(cancelStandingChecks_, nullptr)();
    }
}

ZelmarVekDockBadgeMonitor::Cancel ZelmarVekDockBadgeMonitor::scheduleReconciliation(Duration interval,
                                                                                    ZelmarVekDockChange change) {
    const std::weak_ptr<ZelmarVekDockBadgeMonitor> weak = weak_from_this();
    return reconciliationScheduler_(interval, [weak, change] {
        const std::shared_ptr<ZelmarVekDockBadgeMonitor> self = weak.lock();
        if (!self) {
            return false;
        }
        // A check needs a snapshot to compare with and no read under way. Otherwise the change
        // goes to requestRefresh, where it starts a read or joins the waiting one.
        if (self->lastRead_ && !self->refreshRunning_ && self->wantsReads()) {
            self->reconcileByCheck(change);
            return true;
        }
        // Without demand or permission requestRefresh starts no loop, so a flag set here would
        // stay and be signalled after some later, unrelated read.
        if (self->wantsReads()) {
            self->reconciling_ = true;
        }
        self->requestRefresh(change);
        return true;
    });
}

// Unlike stop, this keeps demand_, so that updateObservation can begin again once permission is
// granted.
void ZelmarVekDockBadgeMonitor::endObservation() {
    cancelRefresh();
    cancelReconciliation();
    if (isObservingChanges_) {
        access_.stopObserving();
        isObservingChanges_ = false;
    }
    apply(ZelmarVekDockSnapshot::empty());
}

} // namespace zelmar
