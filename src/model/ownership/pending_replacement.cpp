#include "model/ownership/pending_replacement.h"

#include <algorithm>

#include "foundation/text/text.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/applications/application_identity_matching.h"

namespace zelmar {

namespace {

void release(const PendingReplacement& replacement, std::vector<RunningApplicationLifetime>& released) {
    const auto reserved = replacement.reservedLifetimes();
    released.insert(released.end(), reserved.begin(), reserved.end());
}

// Steps 1 to 6 of the decision: what is left of the slot's pending replacement once its holder is
// looked at; nothing when the decision ends there.
std::optional<PendingReplacement> upkeepForHolder(std::optional<PendingReplacement> pending,
                                                  const ReplacementSlot& slot,
                                                  const RunningApplicationDescriptor* holder,
                                                  const ReplacementPassContext& pass) {
    if (pending && slot.previousHolder && *slot.previousHolder != pending->owner &&
        !(holder && pending->owner.matches(*holder))) {
        release(*pending, pass.released);
        pending.reset();
    }
    if (holder) {
        const bool stillFits = slot.differs(*holder, false) != true;
        if (!stillFits || !holder->isRunningInBackground) {
            if (pending) {
                release(*pending, pass.released);
            }
            return std::nullopt;
        }
        if (!pending) {
            pending = PendingReplacement{RunningApplicationLifetime::of(*holder), std::nullopt, {}};
        } else {
            pending->owner = RunningApplicationLifetime::of(*holder);
        }
        if (auto path = standardizedBundlePath(holder->bundleURL)) {
            pending->bundlePath = std::move(path);
        }
    }
    if (!pending) {
        return std::nullopt;
    }
    const auto& ownerBundle = pending->owner.identity.bundleIdentifier;
    if (!ownerBundle || !equalsLowercased(*ownerBundle, slot.bundleIdentifier) || (!holder && !pending->bundlePath)) {
        release(*pending, pass.released);
        return std::nullopt;
    }
    return pending;
}

void addArrivals(PendingReplacement& pending, const ReplacementSlot& slot, const ReplacementPassContext& pass) {
    for (const RunningApplicationDescriptor* arrival : pass.arrivals) {
        const auto& bundle = arrival->id.bundleIdentifier;
        if (bundle && equalsLowercased(*bundle, slot.bundleIdentifier) && !pending.owner.matches(*arrival)) {
            pending.candidates.push_back(
                {RunningApplicationLifetime::of(*arrival), pass.now + kReplacementReservationLength});
        }
    }
}

void keepLiveCandidates(PendingReplacement& pending, const ReplacementPassContext& pass) {
    std::erase_if(pending.candidates, [&](const ReplacementCandidate& candidate) {
        return std::none_of(pass.visible.begin(), pass.visible.end(), [&](const RunningApplicationDescriptor* app) {
            return candidate.lifetime.matches(*app) && !app->isRunningInBackground && !pass.claimed.contains(app->id);
        });
    });
}

const RunningApplicationDescriptor* acceptedApplication(const PendingReplacement& pending, const ReplacementSlot& slot,
                                                        const ReplacementPassContext& pass) {
    for (const RunningApplicationDescriptor* application : pass.visible) {
        if (!application->hasLiveProcess || pass.claimed.contains(application->id)) {
            continue;
        }
        const bool isCandidate = std::any_of(
            pending.candidates.begin(), pending.candidates.end(),
            [&](const ReplacementCandidate& candidate) { return candidate.lifetime.matches(*application); });
        if (isCandidate && pending.bundlePathMatches(*application) == true &&
            slot.differs(*application, true) == false) {
            return application;
        }
    }
    return nullptr;
}

void upkeepReservations(PendingReplacement& pending, const ReplacementSlot& slot, const ReplacementPassContext& pass) {
    for (ReplacementCandidate& candidate : pending.candidates) {
        if (!candidate.reservationDeadline) {
            continue;
        }
        const RunningApplicationDescriptor* application = firstMatching(pass.visible, candidate.lifetime);
        if (!application) {
            continue;
        }
        const bool expired = pass.releasesExpiredReservations && pass.now >= *candidate.reservationDeadline;
        if (expired || pending.bundlePathMatches(*application) == false || slot.differs(*application, false) == true) {
            candidate.reservationDeadline.reset();
            pass.released.push_back(candidate.lifetime);
        }
    }
}

} // namespace

std::vector<RunningApplicationLifetime> PendingReplacement::reservedLifetimes() const {
    std::vector<RunningApplicationLifetime> reserved;
    for (const ReplacementCandidate& candidate : candidates) {
        if (candidate.reservationDeadline) {
            reserved.push_back(candidate.lifetime);
        }
    }
    return reserved;
}

std::optional<bool> PendingReplacement::bundlePathMatches(const RunningApplicationDescriptor& application) const {
    const auto path = standardizedBundlePath(application.bundleURL);
    if (!bundlePath || !path) {
        return std::nullopt;
    }
    return *path == *bundlePath;
}

std::optional<std::string> standardizedBundlePath(const std::optional<Url>& bundleURL) {
    if (!bundleURL || !bundleURL->isFileURL()) {
        return std::nullopt;
    }
    return bundleURL->standardized().path();
}

std::optional<bool> ReplacementSlot::differs(const RunningApplicationDescriptor& application,
                                             bool settleByBundleIdentifier) const {
    if (item) {
        return differsFromRunningApplication(*item, application);
    }
    return differsFromRunningApplication(ApplicationGroupingIdentifier::fromClaimKey(claimKey.value_or("")),
                                         application, settleByBundleIdentifier);
}

const RunningApplicationDescriptor* firstMatching(const ApplicationRefs& applications,
                                                  const RunningApplicationLifetime& lifetime) {
    const auto found = std::find_if(applications.begin(), applications.end(),
                                    [&](const RunningApplicationDescriptor* app) { return lifetime.matches(*app); });
    return found == applications.end() ? nullptr : *found;
}

std::optional<AcceptedReplacement> decideReplacement(PendingReplacements& pending, const ReplacementSlot& slot,
                                                     const ReplacementPassContext& pass) {
    const RunningApplicationDescriptor* holder =
        slot.previousHolder ? firstMatching(pass.visible, *slot.previousHolder) : nullptr;
    std::optional<PendingReplacement> replacement;
    if (const auto found = pending.find(slot.placement); found != pending.end()) {
        replacement = std::move(found->second);
        pending.erase(found);
    }
    replacement = upkeepForHolder(std::move(replacement), slot, holder, pass);
    if (!replacement) {
        return std::nullopt;
    }
    addArrivals(*replacement, slot, pass);
    keepLiveCandidates(*replacement, pass);
    if (const RunningApplicationDescriptor* accepted = acceptedApplication(*replacement, slot, pass)) {
        for (const RunningApplicationLifetime& reserved : replacement->reservedLifetimes()) {
            if (!reserved.matches(*accepted)) {
                pass.released.push_back(reserved);
            }
        }
        return AcceptedReplacement{replacement->owner, accepted};
    }
    upkeepReservations(*replacement, slot, pass);
    if (holder || !replacement->candidates.empty()) {
        pending.insert_or_assign(slot.placement, std::move(*replacement));
    }
    return std::nullopt;
}

std::optional<MonotonicInstant> earliestReservationDeadline(const PendingReplacements& pending) {
    std::optional<MonotonicInstant> earliest;
    for (const auto& [placement, replacement] : pending) {
        for (const ReplacementCandidate& candidate : replacement.candidates) {
            if (candidate.reservationDeadline && (!earliest || *candidate.reservationDeadline < *earliest)) {
                earliest = candidate.reservationDeadline;
            }
        }
    }
    return earliest;
}

} // namespace zelmar
