/*
 * Follows the application named by the Handoff item and, when the item has no bundle identifier,
 * finds its URL through the discovery. track stores a record and starts a name task if one is due;
 * resolveName registers the observation, looks the name up and writes the answer into the record;
 * discoveryChanged makes that answer due again. The counters, the record and the task handle are
 * shared without a lock, so all of this must run on the one queue. setContext has to come before
 * track, since the task works with the session and demand it stored.
 */
#include "dock/mirror/handoff/dock_handoff_application_tracker.h"

#include "foundation/async/cancellation.h"

#include <utility>

namespace zelmar {

namespace {

using Discovery = ZelmarVekHandoffApplicationDiscovery;

} // namespace

DockHandoffApplicationTracker::~DockHandoffApplicationTracker() {
    // Destruction can happen while a name task is suspended, because the task gives up its strong
    // reference before each await.
    nameTask_.cancel();
}

void DockHandoffApplicationTracker::setContext(std::uint64_t session, bool demandsHandoff) {
    session_ = session;
    demandsHandoff_ = demandsHandoff;
}

bool DockHandoffApplicationTracker::track(const HandoffActivityDescriptor& activity) {
    const bool hasIdentifier = activity.applicationBundleIdentifier.has_value();
    bool changed = false;
    // usesInstalledLookup is the opposite of having an identifier, so equality means the item
    // gained or lost one. A record made by lookup (true) that now meets an identifier (true) is
    // replaced, even under the same name.
    if (!application_ || application_->name != activity.applicationName ||
        application_->usesInstalledLookup == hasIdentifier) {
        ++applicationGeneration_;
        application_ = Record{activity.applicationName, !hasIdentifier,
                              hasIdentifier ? activity.applicationBundleURL : std::nullopt, std::nullopt, false};
        // Only URLs supplied by the Dock are compared; for a looked-up record the URL belongs to
        // the discovery's answer, and its absence from the activity is no change.
        changed = true;
    } else if (hasIdentifier && application_->url != activity.applicationBundleURL) {
        ++applicationGeneration_;
        application_->url = activity.applicationBundleURL;
        changed = true;
    }
    // Called even when nothing changed, so that a repeated snapshot of the same activity renews an
    // answer whose deadline has passed.
    scheduleNameResolution();
    return changed;
}

bool DockHandoffApplicationTracker::clear() {
    if (!application_) {
        return false;
    }
    // Makes a lookup still in flight discard its answer, and keeps resolveName from dereferencing
    // the record that is about to go.
    ++applicationGeneration_;
    const bool hadURL = application_->url.has_value();
    application_.reset();
    return hadURL;
}

void DockHandoffApplicationTracker::stop() {
    if (observationIsActive_) {
        observationIsActive_ = false;
        // Change reports already on their way carry the old number and are ignored by
        // discoveryChanged.
        ++observationGeneration_;
        if (discovery_) {
            spawn(queue_, Discovery::observe(discovery_, session_, observationGeneration_, nullptr));
        }
    }
    // Advanced before cancelling, so the ending task no longer matches and its finish cannot clear
    // the handle of a task started later.
    ++nameGeneration_;
    std::exchange(nameTask_, {}).cancel();
    ++applicationGeneration_;
}

// A record with no deadline is due at once. An answer stored at 100 gets the deadline 130: at 129
// it still holds, at 130 it is due.
bool DockHandoffApplicationTracker::isDue() const {
    return application_ && application_->usesInstalledLookup && !application_->isWaitingForDiscovery &&
           !(application_->revalidationDeadline && now_() < *application_->revalidationDeadline);
}

// A call made while a task runs can be dropped, because that task compares the counters after its
// awaits and goes round again if the record or the discovery moved on.
void DockHandoffApplicationTracker::scheduleNameResolution() {
    if (!discovery_ || nameTask_ || !demandsHandoff_ || !isDue()) {
        return;
    }
    nameTask_ = spawn(queue_, resolveName(weak_from_this(), ++nameGeneration_));
}

void DockHandoffApplicationTracker::noteBundleChange(std::uint64_t session) {
    if (!discovery_ || !observationIsActive_) {
        return;
    }
    const auto registration = discovery_->availabilityRegistration();
    // Session and observation must both match, so that an event is not credited to a registration
    // made for another session or an earlier observation.
    if (registration && registration->sessionGeneration == session &&
        registration->observationGeneration == observationGeneration_) {
        discovery_->quietPeriod().noteEvent(registration->quietLifetime);
    }
}

// Made outside the coroutine: the compiler mishandles lambdas that capture a coroutine's parameters.
ZelmarVekHandoffApplicationDiscovery::ChangeHandler
DockHandoffApplicationTracker::discoveryChangeHandler(std::weak_ptr<DockHandoffApplicationTracker> weak,
                                                      Executor* queue, std::uint64_t session,
                                                      std::uint64_t observation) {
    return [weak = std::move(weak), queue, session, observation] {
        return discoveryChanged(weak, queue, session, observation);
    };
}

void DockHandoffApplicationTracker::finish(std::uint64_t task) {
    if (task == nameGeneration_) {
        nameTask_ = {};
    }
}

// Each pass copies what it needs, drops its strong reference, awaits, then locks again and
// compares the counters. A changed task number ends the coroutine; a changed session or record
// starts another pass with the new values.
Task<void> DockHandoffApplicationTracker::resolveName(std::weak_ptr<DockHandoffApplicationTracker> weak,
                                                      std::uint64_t task) {
    while (true) {
        std::shared_ptr<DockHandoffApplicationTracker> self = weak.lock();
        if (!self) {
            co_return;
        }
        if (currentTaskIsCancelled() || task != self->nameGeneration_ || !self->demandsHandoff_ || !self->isDue()) {
            self->finish(task);
            co_return;
        }
        if (!self->observationIsActive_) {
            ++self->observationGeneration_;
            ++self->discoveryRevision_;
            self->observationIsActive_ = true;
        }
        const std::uint64_t generation = self->applicationGeneration_;
        const std::uint64_t session = self->session_;
        const std::uint64_t observation = self->observationGeneration_;
        const std::shared_ptr<Discovery> discovery = self->discovery_;
        Executor* queue = &self->queue_;
        self.reset();
        // Observation is set up before the lookup, so a change reported during the lookup advances
        // discoveryRevision_ and is noticed below.
        co_await Discovery::observe(discovery, session, observation,
                                    discoveryChangeHandler(weak, queue, session, observation));
        self = weak.lock();
        if (!self || currentTaskIsCancelled() || task != self->nameGeneration_) {
            co_return;
        }
        if (session != self->session_ || generation != self->applicationGeneration_) {
            continue;
        }
        // Taken before the lookup starts; comparing it afterwards shows whether the answer may
        // already be outdated.
        const std::uint64_t revision = self->discoveryRevision_;
        const std::string name = self->application_->name;
        self.reset();
        const Discovery::LookupResult result = co_await Discovery::lookup(discovery, name, session, observation);
        self = weak.lock();
        if (!self || currentTaskIsCancelled() || task != self->nameGeneration_) {
            co_return;
        }
        if (session != self->session_ || generation != self->applicationGeneration_) {
            continue;
        }
        Record& application = *self->application_;
        if (result.isDeferred) {
            // Waiting is right only if no change arrived meanwhile. If one did, the report that
            // would end the wait has already passed, so the lookup is repeated at once.
            if (revision == self->discoveryRevision_) {
                application.isWaitingForDiscovery = true;
                self->finish(task);
                co_return;
            }
            continue;
        }
        const std::optional<Url> previousURL = application.url;
        const bool urlChanged = previousURL != result.url;
        application.url = result.url;
        application.isWaitingForDiscovery = false;
        // An answer overtaken by a change is stored but gets no deadline, which keeps the record
        // due for the next pass.
        application.revalidationDeadline =
            revision == self->discoveryRevision_ ? std::optional(self->now_() + kRevalidationInterval) : std::nullopt;
        if (urlChanged && self->urlDidChange_) {
            // Copied because the tracker, and the member with it, may be destroyed while the
            // callback is awaited.
            const auto urlDidChange = self->urlDidChange_;
            self.reset();
            co_await urlDidChange(previousURL);
            self = weak.lock();
            if (!self) {
                co_return;
            }
        }
        if (generation == self->applicationGeneration_ && revision == self->discoveryRevision_) {
            self->finish(task);
            co_return;
        }
    }
}

Task<void> DockHandoffApplicationTracker::discoveryChanged(std::weak_ptr<DockHandoffApplicationTracker> weak,
                                                           Executor* queue, std::uint64_t session,
                                                           std::uint64_t observation) {
    // The hop to the queue comes before any tracker state is read. The queue is passed separately
    // so that this needs no strong reference.
    co_await resumeOn(*queue);
    const std::shared_ptr<DockHandoffApplicationTracker> self = weak.lock();
    if (!self || session != self->session_ || observation != self->observationGeneration_ ||
        !self->observationIsActive_ || !self->application_ || !self->application_->usesInstalledLookup) {
        co_return;
    }
    // Tells a running lookup that its answer is outdated; clearing the wait and the deadline makes
    // the record due, so a new task starts if none is running.
    ++self->discoveryRevision_;
    self->application_->isWaitingForDiscovery = false;
    self->application_->revalidationDeadline.reset();
    self->scheduleNameResolution();
}

} // namespace zelmar
