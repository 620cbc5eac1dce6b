/*
 * A lookup passes the session and revision gates, then resolveInstalledApplication tries the
 * registered name and the index from currentCandidates, and hands several matches to
 * disambiguated. observe sets up a quiet lifetime whose callback spawns notifyReadiness, and that
 * task checks that the session and lifetime still hold before it calls the handler. The index is
 * tied to the quiet lifetime and revision it was built under, so a change in either calls for a
 * new scan. moveToSession has to run before the revision and generation checks, since it resets
 * both counters.
 */
#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery.h"

#include "dock/mirror/string_list_description.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/logged_text.h"
#include "foundation/text/text.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace zelmar {
namespace {

// Trimmed, without a final ".app" in any letter case.
std::string applicationName(std::string_view text) {
    // Trimming comes first so that the suffix test sees the real end: " Notes.APP " becomes
    // "Notes". A text of just ".app" becomes empty, which resolveInstalledApplication treats as no
    // name.
    std::string name = trimmingWhitespaceAndNewlines(text);
    if (lowercased(name).ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

// The constructor is private, so a discovery is owned by a shared_ptr from the start;
// startObservation needs that for weak_from_this.
std::shared_ptr<ZelmarVekHandoffApplicationDiscovery>
ZelmarVekHandoffApplicationDiscovery::create(Configuration configuration) {
    assert(configuration.executor != nullptr && configuration.quietPeriod != nullptr);
    return std::shared_ptr<ZelmarVekHandoffApplicationDiscovery>(
        new ZelmarVekHandoffApplicationDiscovery(std::move(configuration)));
}

ZelmarVekHandoffApplicationDiscovery::~ZelmarVekHandoffApplicationDiscovery() {
    // The folder observation's callback holds its own reference to the quiet period, so that
    // object can outlive this one and is ended explicitly.
    configuration_.quietPeriod->end();
    if (observation_) {
        observation_->invalidate();
    }
}

// Returns a copy, which can be out of date once the lock is released. It is empty from
// stopObservation until the next accepted observe with a handler.
std::optional<ZelmarVekHandoffApplicationDiscovery::AvailabilityRegistration>
ZelmarVekHandoffApplicationDiscovery::availabilityRegistration() const {
    const std::lock_guard lock(registrationMutex_);
    return availabilityRegistration_;
}

Task<ZelmarVekHandoffApplicationDiscovery::LookupResult>
ZelmarVekHandoffApplicationDiscovery::lookup(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self,
                                             std::string title, std::uint64_t session,
                                             std::uint64_t availabilityRevision) {
    co_await resumeOn(*self->configuration_.executor);
    // An older session is answered as deferred, not as "no match", and changes nothing here; an
    // equal one passes.
    if (session < self->sessionGeneration_ || currentTaskIsCancelled()) {
        co_return LookupResult::deferred();
    }
    self->moveToSession(session);
    if (availabilityRevision < self->availabilityRevision_) {
        co_return LookupResult::deferred();
    }
    // With 4 stored, a lookup carrying 3 is deferred, while one carrying 5 makes currentCandidates
    // refuse the index built under 4.
    self->availabilityRevision_ = availabilityRevision;
    std::optional<Url> url;
    if (self->configuration_.applicationLocator) {
        if (!self->configuration_.quietPeriod->admit()) {
            co_return LookupResult::deferred();
        }
        url = self->configuration_.applicationLocator(title);
    } else {
        const Resolution resolution = self->resolveInstalledApplication(title);
        if (resolution.isDeferred) {
            co_return LookupResult::deferred();
        }
        url = resolution.url;
    }
    // Checked again after the search, because a cancelled search can come back empty and must not
    // be recorded as an unmatched title.
    if (currentTaskIsCancelled()) {
        co_return LookupResult::deferred();
    }
    if (!url) {
        // A title is logged once, until it resolves or the session changes; erasing it below lets
        // a later failure be logged again.
        if (self->unresolvedApplicationNames_.insert(title).second) {
            // Another device chose the title, and so its length.
            Loggers::dock.notice("No installed application matched Handoff title %{public}s", loggedForeignText(title));
        }
    } else {
        self->unresolvedApplicationNames_.erase(title);
    }
    co_return LookupResult::resolved(std::move(url));
}

Task<void>
ZelmarVekHandoffApplicationDiscovery::invalidateSession(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self,
                                                        std::uint64_t session) {
    co_await resumeOn(*self->configuration_.executor);
    // Takes effect only for a session number above the current one; otherwise nothing is dropped.
    self->moveToSession(session);
}

void ZelmarVekHandoffApplicationDiscovery::moveToSession(std::uint64_t session) {
    if (session <= sessionGeneration_) {
        return;
    }
    // Both counters restart at 0 so that the new session's first numbers pass even when they are
    // lower than the old session's last ones.
    sessionGeneration_ = session;
    availabilityRevision_ = 0;
    observationGeneration_ = 0;
    candidateIndex_.reset();
    unresolvedApplicationNames_.clear();
    stopObservation();
}

void ZelmarVekHandoffApplicationDiscovery::stopObservation() {
    // Readiness tasks already queued carry the former number and end at the comparison in
    // notifyReadiness.
    ++observationLifetime_;
    {
        const std::lock_guard lock(registrationMutex_);
        availabilityRegistration_.reset();
    }
    configuration_.quietPeriod->end();
    quietLifetime_.reset();
    lastNotifiedReadinessGeneration_.reset();
    onChange_ = nullptr;
    if (const auto observation = std::exchange(observation_, nullptr)) {
        observation->invalidate();
    }
    observedRoots_.clear();
}

Task<void> ZelmarVekHandoffApplicationDiscovery::observe(std::shared_ptr<ZelmarVekHandoffApplicationDiscovery> self,
                                                         std::uint64_t session, std::uint64_t observationGeneration,
                                                         ChangeHandler onChange) {
    co_await resumeOn(*self->configuration_.executor);
    if (session < self->sessionGeneration_) {
        co_return;
    }
    self->moveToSession(session);
    // An equal generation passes, so a repeated call can replace the handler.
    if (observationGeneration < self->observationGeneration_) {
        co_return;
    }
    self->observationGeneration_ = observationGeneration;
    if (!onChange) {
        self->stopObservation();
        co_return;
    }
    DockBundleUrls roots;
    if (self->configuration_.observesApplicationDirectories) {
        for (const Url& root : self->configuration_.applicationRoots()) {
            roots.insert(Url::fileURL(root.path(), DirectoryHint::isDirectory).standardized());
        }
    }
    // Unchanged roots keep the running lifetime and its folder observation. startObservation
    // clears the handler and the registration through stopObservation, so both are set after it,
    // and quietLifetime_ has a value by then.
    if (!self->quietLifetime_ || self->observedRoots_ != roots) {
        self->startObservation(session, roots);
    }
    self->onChange_ = std::move(onChange);
    {
        const std::lock_guard lock(self->registrationMutex_);
        self->availabilityRegistration_ =
            AvailabilityRegistration{session, observationGeneration, *self->quietLifetime_};
    }
    // Runs even when the lifetime was kept, so a folder observation that could not be made earlier
    // is tried again.
    self->ensureFolderObservation(roots);
}

void ZelmarVekHandoffApplicationDiscovery::ensureFolderObservation(const DockBundleUrls& roots) {
    if (configuration_.observesApplicationDirectories && !roots.empty() && !observation_ &&
        configuration_.makeObservation) {
        // The callback carries the quiet period and the lifetime instead of this object: it
        // touches no member here, and a late event from a replaced observation still bears its old
        // lifetime.
        observation_ =
            configuration_.makeObservation(roots, [quietPeriod = configuration_.quietPeriod,
                                                   lifetime = *quietLifetime_] { quietPeriod->noteEvent(lifetime); });
    }
}

void ZelmarVekHandoffApplicationDiscovery::startObservation(std::uint64_t session, const DockBundleUrls& roots) {
    ZelmarVekHandoffDiscoveryQuietPeriod& quietPeriod = *configuration_.quietPeriod;
    // Read first, because stopObservation ends the quiet period being asked.
    const bool wasSettling = quietPeriod.status().isSettling;
    stopObservation();
    observedRoots_ = roots;
    Executor* executor = configuration_.executor;
    // The lifetime is copied after stopObservation has raised observationLifetime_; an earlier
    // copy would make notifyReadiness discard its own signal. The weak reference keeps the
    // callback from prolonging the discovery's life.
    quietLifetime_ = quietPeriod.begin([weak = weak_from_this(), executor, session, lifetime = observationLifetime_] {
        if (!weak.expired()) {
            spawn(*executor, notifyReadiness(weak, session, lifetime));
        }
    });
    if (wasSettling) {
        // A burst in progress keeps deferring work in the new lifetime.
        quietPeriod.noteEvent(*quietLifetime_);
    }
}

Task<void>
ZelmarVekHandoffApplicationDiscovery::notifyReadiness(std::weak_ptr<ZelmarVekHandoffApplicationDiscovery> weak,
                                                      std::uint64_t session, std::uint64_t lifetime) {
    // Declared outside the block so that the strong reference is gone before the handler is
    // awaited; a slow handler then does not keep the discovery alive.
    ChangeHandler onChange;
    {
        const auto self = weak.lock();
        if (!self) {
            co_return;
        }
        co_await resumeOn(*self->configuration_.executor);
        if (session != self->sessionGeneration_ || lifetime != self->observationLifetime_) {
            co_return;
        }
        const ZelmarVekHandoffDiscoveryQuietPeriod::Status status = self->configuration_.quietPeriod->status();
        // An active quiet period must still be in the lifetime recorded here; an inactive one fits
        // only when none is recorded.
        const bool current = status.isActive ? self->quietLifetime_ == status.lifetime : !self->quietLifetime_;
        // Two tasks queued for readiness generation 3 give one call: the first stores 3, the
        // second finds it and ends.
        if (!current || status.readinessGeneration == 0 ||
            self->lastNotifiedReadinessGeneration_ == status.readinessGeneration) {
            co_return;
        }
        self->lastNotifiedReadinessGeneration_ = status.readinessGeneration;
        onChange = self->onChange_;
    }
    if (onChange) {
        co_await onChange();
    }
}

// Returns the index while it is valid, otherwise scans again. nullopt means that the quiet period
// refused the scan or the task was cancelled, unlike an empty list, which means nothing was found.
std::optional<std::vector<HandoffApplicationCandidate>> ZelmarVekHandoffApplicationDiscovery::currentCandidates() {
    const ZelmarVekHandoffDiscoveryQuietPeriod::Status status = configuration_.quietPeriod->status();
    const std::vector<std::string> languages = configuration_.preferredLanguages();
    const std::vector<Url> roots = configuration_.applicationRoots();
    if (candidateIndex_) {
        const CandidateIndex& index = *candidateIndex_;
        const bool sameLifetime =
            index.quietLifetime ? status.isActive && *index.quietLifetime == status.lifetime : !status.isActive;
        // An index finished at uptime 1000 with an interval of 300 serves until just before 1300,
        // provided that nothing else it was built from has changed.
        if (index.preferredLanguages == languages && index.roots == roots &&
            index.availabilityRevision == availabilityRevision_ && index.ingressRevision == status.revision &&
            sameLifetime && configuration_.now() < index.revalidationDeadline) {
            return index.candidates;
        }
    }
    const auto admission = configuration_.quietPeriod->admit();
    if (!admission) {
        return std::nullopt;
    }
    std::vector<HandoffApplicationCandidate> candidates = configuration_.candidateProvider(roots, languages);
    // A cancelled scan may return too little; storing it would hide applications until the
    // deadline.
    if (currentTaskIsCancelled()) {
        return std::nullopt;
    }
    // Revision and lifetime are those of the admission, taken before the scan, so a revision that
    // advances during the scan makes the next call rebuild.
    candidateIndex_ = CandidateIndex{candidates,
                                     languages,
                                     roots,
                                     availabilityRevision_,
                                     admission->revision,
                                     admission->lifetime,
                                     configuration_.now() + configuration_.revalidationInterval};
    return candidates;
}

ZelmarVekHandoffApplicationDiscovery::Resolution
ZelmarVekHandoffApplicationDiscovery::resolveInstalledApplication(const std::string& title) {
    const std::string name = applicationName(title);
    if (name.empty()) {
        return {};
    }
    if (std::optional<Url> registered = configuration_.registeredApplication(name)) {
        return {std::move(registered), false};
    }
    Resolution resolution;
    const auto candidates = currentCandidates();
    // Without candidates the loop below has nothing to visit, and this flag keeps lookup from
    // taking the missing URL for a failed match.
    resolution.isDeferred = !candidates;
    DockBundleUrls matches;
    for (const HandoffApplicationCandidate& candidate :
         candidates.value_or(std::vector<HandoffApplicationCandidate>{})) {
        // Both sides lose a final ".app", so the title "Notes" matches the file name "Notes.app".
        // One matching name is enough.
        const bool matching = std::ranges::any_of(candidate.names, [&](const std::string& shown) {
            return localizedCaseInsensitiveCompare(applicationName(shown), name) == 0;
        });
        if (matching) {
            // Resolving links first makes one bundle reached by two paths count once, so it needs
            // no disambiguation.
            matches.insert(standardizedResolved(candidate.url));
        }
    }
    if (matches.size() == 1) {
        resolution.url = *matches.begin();
    } else if (matches.size() > 1) {
        resolution.url = disambiguated(name, matches);
    }
    return resolution;
}

// The matches must not be empty, since pick reads the first identifier; the caller passes at least
// two.
std::optional<Url> ZelmarVekHandoffApplicationDiscovery::disambiguated(const std::string& name,
                                                                       const DockBundleUrls& matches) const {
    const auto pick = [&]() -> std::optional<Url> {
        std::vector<std::string> identifiers;
        for (const Url& url : matches) {
            if (auto identifier = configuration_.freshBundleIdentifier(url)) {
                identifiers.push_back(std::move(*identifier));
            }
        }
        // One unreadable identifier is enough to give up, and so is a pair such as com.example.a
        // and com.example.b. Letter case makes no difference.
        if (identifiers.size() < matches.size() || std::ranges::any_of(identifiers, [&](const std::string& identifier) {
                return lowercased(identifier) != lowercased(identifiers.front());
            })) {
            return std::nullopt;
        }
        const std::string& common = identifiers.front();
        if (trimmingWhitespaceAndNewlines(common).empty()) {
            return std::nullopt;
        }
        const std::optional<Url> preferred = configuration_.preferredApplication(common);
        if (!preferred) {
            return std::nullopt;
        }
        // Normalized the same way as the matches, or contains could miss it. A preferred
        // application that is not among them is refused.
        const Url chosen = standardizedResolved(*preferred);
        if (!matches.contains(chosen)) {
            return std::nullopt;
        }
        // Read once more, so a bundle whose identifier changed since the loop is turned down.
        const std::optional<std::string> fresh = configuration_.freshBundleIdentifier(chosen);
        if (!fresh || (*fresh != common && lowercased(*fresh) != lowercased(common))) {
            return std::nullopt;
        }
        return chosen;
    };
    if (std::optional<Url> chosen = pick()) {
        return chosen;
    }
    std::vector<std::string> paths;
    for (const Url& url : matches) {
        paths.push_back(url.path());
    }
    std::ranges::sort(paths);
    Loggers::dock.notice("Ambiguous installed Handoff application name %{public}s, matching paths %{public}s",
                         loggedForeignText(name), stringListDescription(paths));
    return std::nullopt;
}

// Without a resolver, links stay in place and the path is only standardized.
Url ZelmarVekHandoffApplicationDiscovery::standardizedResolved(const Url& url) const {
    return (configuration_.resolvingSymlinks ? configuration_.resolvingSymlinks(url) : url).standardized();
}

} // namespace zelmar
