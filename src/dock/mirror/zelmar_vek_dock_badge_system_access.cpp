/*
 * Answers the monitor's reads, checks and Handoff press on the running system, and reports Dock
 * changes to it. Reads and checks go to the environment's snapshot source with the Dock's process
 * identifier and a session number, and read then completes the Handoff application. While
 * observing, an Accessibility observer's notices are gathered by handleAccessibilityChange and
 * handed on together by deliverAccessibilityChange in a later turn of the main thread.
 * stopObserving raises the session and every new observer gets its own number, so late answers and
 * notices no longer match and are dropped. demand_ is shared by all of this: stopObserving empties
 * it, and startObserving, a read or a check sets it again.
 */
#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

namespace zelmar {
namespace {

using platform::AXElement;

constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";
// Registered on every element reached in time; the notice of created elements is registered on the
// root alone.
constexpr std::string_view kElementNotifications[] = {platform::kAXValueChangedNotification,
                                                      platform::kAXTitleChangedNotification,
                                                      platform::kAXUIElementDestroyedNotification};

ZelmarVekDockChange classifyNotification(std::string_view notification, const AXElement& element) {
    if (notification == platform::kAXValueChangedNotification ||
        notification == platform::kAXTitleChangedNotification) {
        return {ZelmarVekDockChange::Kind::elements, {static_cast<std::uint64_t>(element.hash())}};
    }
    // Whatever is no value or title change, such as a created or destroyed element, falls to the
    // widest kind. An unexpected notification thus leads to more reading, not to a missed change.
    return ZelmarVekDockChange::topology();
}

} // namespace

std::shared_ptr<ZelmarVekDockBadgeSystemAccess> ZelmarVekDockBadgeSystemAccess::create(Environment environment) {
    // Owned by a shared_ptr from the start, because reads, observers and reporters get their weak
    // pointers from weak_from_this. With an empty one each read would yield the empty snapshot.
    return std::shared_ptr<ZelmarVekDockBadgeSystemAccess>(new ZelmarVekDockBadgeSystemAccess(std::move(environment)));
}

ZelmarVekDockBadgeSystemAccess::ZelmarVekDockBadgeSystemAccess(Environment environment)
    : environment_(std::move(environment)) {}

ZelmarVekDockBadgeSystemAccess::~ZelmarVekDockBadgeSystemAccess() {
    // Deliveries already posted need no cancelling: they hold the access weakly and find it gone.
    stopAccessibilityObservation();
}

bool ZelmarVekDockBadgeSystemAccess::isTrusted() const {
    return environment_.accessibility->isProcessTrusted();
}

std::optional<platform::Pid> ZelmarVekDockBadgeSystemAccess::dockProcessIdentifier() const {
    for (const platform::RunningApplicationRef& application : environment_.runningApplications->runningApplications()) {
        if (application && application->bundleIdentifier == kDockBundleIdentifier) {
            // An application that is still listed but has terminated counts as no Dock, so no
            // process identifier of an ended process is handed out.
            return application->isTerminated ? std::nullopt : std::optional(application->processIdentifier);
        }
    }
    return std::nullopt;
}

Task<ZelmarVekDockSnapshot> ZelmarVekDockBadgeSystemAccess::snapshot(DockAccessibilityDemand demand,
                                                                     ZelmarVekDockChange change) {
    return read(weak_from_this(), demand, std::move(change));
}

Task<ZelmarVekDockSnapshot> ZelmarVekDockBadgeSystemAccess::read(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak,
                                                                 DockAccessibilityDemand demand,
                                                                 ZelmarVekDockChange change) {
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock();
    if (!self) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    // Noted before the early return, so that an empty demand is recorded too; pressHandoffItem and
    // startAccessibilityObservation decide by this field.
    self->demand_ = demand;
    if (!demand.any() || !self->isTrusted()) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    // The session, process and source are copied out so that self can be released before the
    // await; a slow Dock then does not keep the access alive.
    const std::uint64_t session = self->snapshotSessionGeneration_;
    const std::optional<platform::Pid> dock = self->dockProcessIdentifier();
    std::shared_ptr<ZelmarVekDockSnapshotSource> source = self->environment_.snapshotSource;
    self.reset();
    ZelmarVekDockSnapshot snapshot = co_await ZelmarVekDockSnapshotSource::snapshot(
        source, session, dock, demand, std::move(change), identifiersChangedReporter(weak, session));
    self = weak.lock();
    // stopObserving may have run during the await. A read begun in session 7 that returns in
    // session 8 yields the empty snapshot, whatever it found.
    if (!self || currentTaskIsCancelled() || self->snapshotSessionGeneration_ != session) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    if (!snapshot.handoffActivity) {
        // The source settled the Handoff application already.
        co_return snapshot;
    }
    // The running applications are tried first. The source's resolveHandoffApplication is awaited
    // afterwards whether or not one of them matched.
    self->completeHandoffApplication(snapshot);
    self.reset();
    snapshot = co_await ZelmarVekDockSnapshotSource::resolveHandoffApplication(std::move(source), std::move(snapshot),
                                                                               session);
    // The second await is another gap in which the access can go or the session end, so the same
    // tests are made again.
    self = weak.lock();
    if (!self || currentTaskIsCancelled() || self->snapshotSessionGeneration_ != session) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    co_return snapshot;
}

void ZelmarVekDockBadgeSystemAccess::check(DockAccessibilityDemand demand, ZelmarVekDockChange change,
                                           ZelmarVekDockSnapshot shown, std::function<void()> changed) {
    demand_ = demand;
    // A shown Handoff item may hold an application that read filled in after the source's first
    // answer, so the source's reading alone is not compared with it. This case counts as a change,
    // as do a missing demand or permission, and changed is called before this function returns.
    if (!demand.any() || !isTrusted() || shown.handoffActivity) {
        changed();
        return;
    }
    const std::uint64_t session = snapshotSessionGeneration_;
    ZelmarVekDockSnapshotSource::check(
        environment_.snapshotSource, session, dockProcessIdentifier(), demand, std::move(change), std::move(shown),
        identifiersChangedReporter(weak_from_this(), session), *environment_.mainExecutor, std::move(changed));
}

std::optional<ZelmarVekDockBadgeAccessing::Cancel>
ZelmarVekDockBadgeSystemAccess::standChecks(DockAccessibilityDemand demand, ZelmarVekDockSnapshot shown,
                                            std::vector<CheckTick> ticks,
                                            std::function<void(ZelmarVekDockChange)> changed) {
    // The same cases as in check, but answered with none: the monitor then keeps its own ticks,
    // and those come to check one by one.
    if (!demand.any() || !isTrusted() || shown.handoffActivity) {
        return std::nullopt;
    }
    demand_ = demand;
    const std::uint64_t session = snapshotSessionGeneration_;
    // The process identifier and session are fixed here for all later ticks. While observing, a
    // Dock that restarts is reported as a topology change, on which the monitor ends these checks
    // and stands new ones after its read.
    return ZelmarVekDockSnapshotSource::standCheck(
        environment_.snapshotSource, session, dockProcessIdentifier(), demand, std::move(shown), std::move(ticks),
        identifiersChangedReporter(weak_from_this(), session), *environment_.mainExecutor, std::move(changed));
}

// Made outside the coroutine: the compiler mishandles lambdas that capture a coroutine's parameters.
std::function<void()>
ZelmarVekDockBadgeSystemAccess::identifiersChangedReporter(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak,
                                                           std::uint64_t session) {
    // The session is compared when the report comes, so one from before a stop is dropped. The
    // handler is tested as well, because reads are possible while nothing is observed and calling
    // an empty std::function throws.
    return [weak = std::move(weak), session] {
        const std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access = weak.lock();
        if (access && access->snapshotSessionGeneration_ == session && access->changeHandler_) {
            access->changeHandler_(ZelmarVekDockChange::values());
        }
    };
}

void ZelmarVekDockBadgeSystemAccess::completeHandoffApplication(ZelmarVekDockSnapshot& snapshot) const {
    // An application identifier that is already there is left as it is.
    if (!snapshot.handoffActivity || snapshot.handoffActivity->applicationBundleIdentifier) {
        return;
    }
    HandoffActivityDescriptor& activity = *snapshot.handoffActivity;
    for (const platform::RunningApplicationRef& application : environment_.runningApplications->runningApplications()) {
        // A candidate must have a name, an identifier and a path, so that the identifier and the
        // URL are set together or not at all. Letter case does not count: an activity named notes
        // matches a running Notes. The first match ends the search.
        if (application && application->localizedName && application->bundleIdentifier && application->bundlePath &&
            localizedCaseInsensitiveCompare(*application->localizedName, activity.applicationName) ==
                std::weak_ordering::equivalent) {
            activity.applicationBundleIdentifier = application->bundleIdentifier;
            activity.applicationBundleURL = Url::fileURL(application->bundlePath->string(), DirectoryHint::isDirectory);
            return;
        }
    }
}

std::vector<AXElement> ZelmarVekDockBadgeSystemAccess::walkDock(platform::Pid dock, std::optional<double> deadline) {
    platform::Accessibility& accessibility = *environment_.accessibility;
    const AXElement root = accessibility.applicationElement(dock);
    // The timeout limits the wait for an answer from the Dock, while the deadline below limits the
    // walk as a whole.
    accessibility.setMessagingTimeout(root, kDockMessagingTimeout);
    ZelmarVekDockAccessibilityElement::StopCondition pastDeadline;
    // The deadline is a reading of environment_.now(), not a duration; without one the stop
    // condition stays empty.
    if (deadline) {
        pastDeadline = [this, deadline] { return environment_.now() >= *deadline; };
    }
    return ZelmarVekDockAccessibilityElement::collect(accessibility, root, pastDeadline, conditions_.reporter());
}

void ZelmarVekDockBadgeSystemAccess::startObserving(DockAccessibilityDemand demand, ChangeHandler onChange) {
    // This comes first because it empties demand_ and changeHandler_ and raises the session; set
    // before it, the new values would be lost.
    stopObserving();
    if (!demand.any()) {
        return;
    }
    demand_ = demand;
    changeHandler_ = std::move(onChange);
    // Notices about running applications are compared with this value, so that other programs
    // starting or quitting cause no work.
    observedDock_ = dockProcessIdentifier();
    const std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak = weak_from_this();
    applicationsChanged_ = environment_.runningApplications->runningApplicationsChanged().connect([weak] {
        if (const std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock()) {
            self->handleApplicationsChanged();
        }
    });
    if (environment_.volumes) {
        volumeNotices_ = environment_.volumes->notices().connect([weak](const platform::VolumeNotice&) {
            if (const std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock()) {
                self->handleVolumeNotice();
            }
        });
    }
    // Comes last because it returns at once unless changeHandler_ and demand_ are set. Without
    // permission or a running Dock no observer is made, but the two connections above stay.
    startAccessibilityObservation();
}

void ZelmarVekDockBadgeSystemAccess::handleVolumeNotice() {
    // The session is taken at the notice and not when the task runs, so a stop in between makes
    // the task end without telling the source.
    spawn(*environment_.mainExecutor, volumeChanged(weak_from_this(), snapshotSessionGeneration_));
}

Task<void> ZelmarVekDockBadgeSystemAccess::volumeChanged(std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak,
                                                         std::uint64_t session) {
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock();
    if (!self || self->snapshotSessionGeneration_ != session || !self->changeHandler_) {
        co_return;
    }
    std::shared_ptr<ZelmarVekDockSnapshotSource> source = self->environment_.snapshotSource;
    // Only the source is needed from here on, so the access may go while the source works.
    self.reset();
    co_await ZelmarVekDockSnapshotSource::handleBundleAvailabilityChange(std::move(source), std::nullopt, session);
}

void ZelmarVekDockBadgeSystemAccess::stopObserving() {
    changeHandler_ = nullptr;
    demand_ = {};
    // Raised at once, although the source hears of it only from the task spawned below. Reads,
    // reporters and notices of the old session already fail their comparison in the meantime.
    const std::uint64_t session = ++snapshotSessionGeneration_;
    applicationsChanged_.disconnect();
    volumeNotices_.disconnect();
    stopAccessibilityObservation();
    // The task is given the source and the new session number, not this access.
    spawn(*environment_.mainExecutor,
          ZelmarVekDockSnapshotSource::invalidateSession(environment_.snapshotSource, session));
}

// The Dock's process changed when it quit or started again: its old observer hears nothing more.
void ZelmarVekDockBadgeSystemAccess::handleApplicationsChanged() {
    const std::optional<platform::Pid> dock = dockProcessIdentifier();
    // A Dock that quits and starts again can come as two changes, from 300 to none and from none
    // to 412, or as one from 300 to 412. Each differs from observedDock_ and is reported.
    if (dock == observedDock_ || !changeHandler_) {
        return;
    }
    observedDock_ = dock;
    // The new observer is set up before the change is reported, so that what changes during or
    // after the following read is announced too.
    startAccessibilityObservation();
    changeHandler_(ZelmarVekDockChange::topology());
}

void ZelmarVekDockBadgeSystemAccess::startAccessibilityObservation() {
    // The old observer goes first, so every early return below leaves nothing observed and no
    // stale notice waiting.
    stopAccessibilityObservation();
    if (!changeHandler_ || !demand_.any() || !isTrusted()) {
        return;
    }
    const std::optional<platform::Pid> dock = dockProcessIdentifier();
    if (!dock) {
        return;
    }
    platform::Accessibility& accessibility = *environment_.accessibility;
    // One deadline covers both the walk and the registration: time spent walking is missing for
    // registering.
    const double deadline = environment_.now() + kObservationBudget;
    const std::vector<AXElement> elements = walkDock(*dock, deadline);
    // Counted up before use, so the first observer has number 1 and 0 can stand for none.
    const std::uint64_t observation = ++lastObservation_;
    const std::uint64_t session = snapshotSessionGeneration_;
    const std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak = weak_from_this();
    platform::AXObserverResult created = accessibility.createObserver(
        *dock, [weak, session, observation](const AXElement& element, std::string_view notification) {
            const std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock();
            if (!self) {
                return;
            }
            // The state behind this callback has no lock and belongs to the main thread, so a
            // notice from elsewhere is logged and dropped.
            if (!onMainThread()) {
                Loggers::dock.error("%{public}s",
                                    std::string("A Dock accessibility callback arrived off the main thread"));
                return;
            }
            self->handleAccessibilityChange(classifyNotification(notification, element), session, observation);
        });
    // accessibilityObservation_ is still 0 at this point, so after a failure no notice can pass as
    // current.
    if (created.error != platform::kAXErrorSuccess || !created.observer) {
        logUnexpectedCondition("Creating the Dock accessibility observer failed with error " +
                               std::to_string(created.error));
        return;
    }
    observer_ = created.observer;
    accessibilityObservation_ = observation;
    // This needs collect to yield the root as the first element, even when the deadline cuts the
    // walk short.
    const AXElement root = elements.front();
    // A failure here is logged and the registration goes on, so the existing elements are still
    // observed.
    if (const platform::AXError error =
            accessibility.addNotification(observer_, root, platform::kAXCreatedNotification);
        error != platform::kAXErrorSuccess) {
        logUnexpectedCondition("Observing created Dock elements failed with error " + std::to_string(error));
    }
    observedElements_ = 0;
    for (const AXElement& element : elements) {
        // A slow Dock would hold the main thread for minutes here; what is registered by then is observed.
        if (environment_.now() >= deadline) {
            logUnexpectedCondition("The Dock did not answer in time; its notifications are observed on " +
                                   std::to_string(observedElements_) + " of its " + std::to_string(elements.size()) +
                                   " elements");
            break;
        }
        // The results are ignored: an element that refuses one notification still gets the others,
        // and the loop goes on.
        for (const std::string_view notification : kElementNotifications) {
            (void)accessibility.addNotification(observer_, element, notification);
        }
        ++observedElements_;
    }
    // Callbacks arrive only once the observer is on a run loop. Adding it last means that
    // accessibilityObservation_ and the registrations are in place before the first one.
    accessibility.addToRunLoop(observer_, nullptr);
}

void ZelmarVekDockBadgeSystemAccess::stopAccessibilityObservation() {
    // Taken out of the field and invalidated last, when the state is already reset; a notice that
    // came in during that call would find observation 0 and be dropped.
    const std::shared_ptr<platform::AXObserver> observer = std::exchange(observer_, nullptr);
    accessibilityObservation_ = 0;
    // A posted delivery may still be queued, but it carries the old observation number and returns
    // without effect. If the flag stayed set, the next observer's notices would wait without ever
    // being posted.
    accessibilityRefreshIsScheduled_ = false;
    pendingAccessibilityChange_.reset();
    observedElements_ = 0;
    if (observer) {
        environment_.accessibility->invalidate(observer);
    }
}

bool ZelmarVekDockBadgeSystemAccess::isCurrentAccessibilityObservation(std::uint64_t session,
                                                                       std::uint64_t observation) const {
    // Both numbers are needed: the session stays the same when only the observer is replaced, as
    // after a topology change.
    return session == snapshotSessionGeneration_ && observation != 0 && observation == accessibilityObservation_ &&
           changeHandler_;
}

void ZelmarVekDockBadgeSystemAccess::handleAccessibilityChange(ZelmarVekDockChange change, std::uint64_t session,
                                                               std::uint64_t observation) {
    if (!isCurrentAccessibilityObservation(session, observation)) {
        return;
    }
    pendingAccessibilityChange_ = pendingAccessibilityChange_
                                      ? ZelmarVekDockChange::merged(*pendingAccessibilityChange_, change)
                                      : std::move(change);
    // The delivery already posted will take the merged change. Notices for elements 5, 9 and 5 in
    // one turn give one post and one change with {5, 9}.
    if (accessibilityRefreshIsScheduled_) {
        return;
    }
    accessibilityRefreshIsScheduled_ = true;
    // One later turn of the main thread: the notices of this turn arrive as one change.
    const std::weak_ptr<ZelmarVekDockBadgeSystemAccess> weak = weak_from_this();
    environment_.mainExecutor->post([weak, session, observation] {
        if (const std::shared_ptr<ZelmarVekDockBadgeSystemAccess> self = weak.lock()) {
            self->deliverAccessibilityChange(session, observation);
        }
    });
}

void ZelmarVekDockBadgeSystemAccess::deliverAccessibilityChange(std::uint64_t session, std::uint64_t observation) {
    // Tested again because the observer may have been replaced or stopped between the post and
    // this turn.
    if (!isCurrentAccessibilityObservation(session, observation)) {
        return;
    }
    accessibilityRefreshIsScheduled_ = false;
    // Taken into a local before the restart below, which clears pendingAccessibilityChange_ by way
    // of stopAccessibilityObservation. Left in the field, a topology change would be lost there.
    std::optional<ZelmarVekDockChange> change = std::exchange(pendingAccessibilityChange_, std::nullopt);
    if (!change) {
        return;
    }
    if (change->kind == ZelmarVekDockChange::Kind::topology) {
        // New elements must be registered too.
        startAccessibilityObservation();
    }
    // Called after any new registration, so the read it leads to starts with the new elements
    // already observed. The restart does not touch changeHandler_, which the test above found set.
    changeHandler_(std::move(*change));
}

bool ZelmarVekDockBadgeSystemAccess::pressHandoffItem() {
    if (!demand_.handoff || !isTrusted()) {
        return false;
    }
    const std::optional<platform::Pid> dock = dockProcessIdentifier();
    if (!dock) {
        logUnexpectedCondition("The Dock disappeared before AXPress could be performed");
        return false;
    }
    platform::Accessibility& accessibility = *environment_.accessibility;
    std::vector<ZelmarVekDockAccessibilityElement> elements;
    // The elements are collected and read anew for each press, since those of an earlier read may
    // no longer exist in the Dock.
    for (const AXElement& object : walkDock(*dock, environment_.now() + kObservationBudget)) {
        ZelmarVekDockAccessibilityElement element;
        element.element = object;
        element.metadata = ZelmarVekDockElementMetadata::read(accessibility, object, conditions_.reporter());
        elements.push_back(std::move(element));
    }
    // An index into elements, which must stay unchanged until the press is done because handoff
    // refers into it.
    const std::optional<std::size_t> index = ZelmarVekDockAccessibilityElement::locateHandoffElement(
        accessibility, elements, nullptr, conditions_.reporter());
    if (!index) {
        logUnexpectedCondition("The Dock's Handoff item disappeared before AXPress could be performed");
        return false;
    }
    const AXElement& handoff = elements[*index].element;
    // Asked before pressing, so that the log tells an item without the action from a press that
    // failed.
    if (!ZelmarVekDockAccessibilityElement::supportsPress(accessibility, handoff)) {
        logUnexpectedCondition("The Dock's Handoff item does not support the expected AXPress action");
        return false;
    }
    if (const platform::AXError error = accessibility.performAction(handoff, platform::kAXPressAction);
        error != platform::kAXErrorSuccess) {
        logUnexpectedCondition("AXPress failed for the Dock's Handoff item with error " + std::to_string(error));
        return false;
    }
    // True means that Accessibility reported the press as performed; it does not say that the
    // activity has opened.
    return true;
}

void ZelmarVekDockBadgeSystemAccess::logUnexpectedCondition(const std::string& text) {
    // Goes to the same conditions_ whose reporter is handed to the element walks and reads, so
    // their messages and the ones here meet in one place.
    conditions_.report(text);
}

} // namespace zelmar
