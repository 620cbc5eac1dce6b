#include "minimize/tracking/zelmar_vek_minimization_discovery.h"

#include <algorithm>
#include <set>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;
using Reason = Diagnostics::Reason;
using Discovery = ZelmarVekMinimizationDiscovery;

LogLevel levelOf(platform::AXError error) {
    return isExpectedAXError(error) ? LogLevel::debug : LogLevel::error;
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        all += (all.empty() ? "" : " | ") + text;
    }
    return all;
}

struct EntryEvidence {
    std::optional<Reason> reason;
    std::string roleText;
    LogLevel level = LogLevel::debug;
};

// What an unverified entry's role says of it.
EntryEvidence roleEvidence(const Discovery::RoleResult& role) {
    using Kind = Discovery::RoleResult::Kind;
    switch (role.kind) {
    case Kind::value:
        if (role.role == platform::kAXApplicationRole) {
            return {Reason{Reason::Kind::applicationRole}, "role=" + role.role, LogLevel::error};
        }
        return {std::nullopt, "role=" + role.role, LogLevel::error};
    case Kind::unavailable:
        return {Reason{Reason::Kind::roleUnavailable, role.error},
                "role unavailable, AX error " + std::to_string(role.error), levelOf(role.error)};
    case Kind::budgetExceeded:
        return {Reason{Reason::Kind::roleBudgetExceeded}, "role validation budget exhausted", LogLevel::debug};
    case Kind::malformed:
        return {Reason{Reason::Kind::malformedRole}, "malformed role", LogLevel::error};
    }
    return {};
}

} // namespace

bool Discovery::Entry::isWindowCandidate() const {
    return !isApplicationRoot && role.kind == RoleResult::Kind::value && role.role == platform::kAXWindowRole;
}

bool Discovery::Entry::isUnverified() const {
    return isApplicationRoot || role.kind != RoleResult::Kind::value || role.role == platform::kAXApplicationRole;
}

Discovery::Outcome
Discovery::reconcile(const std::vector<Entry>& entries,
                     const std::unordered_map<ZelmarVekMinimizedWindowID, platform::AXElement>& knownWindows,
                     const Operations& operations) {
    std::vector<platform::AXElement> candidates;
    for (const Entry& entry : entries) {
        if (entry.isWindowCandidate()) {
            candidates.push_back(entry.element);
        }
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> present;
    for (const auto& [window, element] : knownWindows) {
        if (std::find(candidates.begin(), candidates.end(), element) != candidates.end()) {
            present.insert(window);
        }
    }
    std::vector<std::pair<platform::AXElement, platform::WindowNumber>> resolved;
    for (const Entry& entry : entries) {
        if (!entry.isWindowCandidate()) {
            operations.recordIdentityResult(entry, std::nullopt);
            hasUnverifiedWindowElements = hasUnverifiedWindowElements || entry.isUnverified();
            continue;
        }
        const auto [error, number] = operations.queryNativeWindowID(entry.element);
        if (error != platform::kAXErrorSuccess) {
            hasUnavailableIdentity = true;
            operations.recordIdentityResult(entry, IdentityResult{IdentityResult::Kind::unavailable, 0, error});
        } else if (number == 0) {
            hasMalformedIdentity = true;
            operations.recordIdentityResult(entry, IdentityResult{IdentityResult::Kind::malformed, 0, 0});
        } else {
            operations.recordIdentityResult(entry, IdentityResult{IdentityResult::Kind::valid, number, 0});
            resolved.emplace_back(entry.element, number);
        }
    }
    std::vector<platform::WindowNumber> numbers;
    for (const auto& [element, number] : resolved) {
        numbers.push_back(number);
    }
    operations.windowListNames(numbers);
    for (const auto& [element, number] : resolved) {
        // An element that now stands for another native window no longer vouches for the old one.
        for (const auto& [window, known] : knownWindows) {
            if (window.windowID != number && known == element) {
                present.erase(window);
            }
        }
        present.insert(operations.observeWindow(element, number));
    }
    const std::optional<bool> hidden = operations.readApplicationHidden();

    Outcome outcome;
    const auto retainMissing = [&] {
        for (const auto& [window, element] : knownWindows) {
            if (!present.contains(window)) {
                outcome.retainedWindows.insert(window);
            }
        }
    };
    if (hasUnverifiedWindowElements) {
        retainMissing();
        return outcome;
    }
    outcome.malformedCapability = hasMalformedIdentity && !hasUnavailableIdentity && present.empty();
    if (hidden != false) {
        retainMissing();
        return outcome;
    }
    for (const auto& [window, element] : knownWindows) {
        if (!present.contains(window)) {
            operations.forgetWindow(window);
        }
    }
    outcome.removesMissingWindows = true;
    return outcome;
}

void Discovery::report(Diagnostics& diagnostics, const std::vector<Entry>& entries, const Evidence& evidence,
                       const Outcome& outcome,
                       const std::unordered_set<ZelmarVekMinimizedWindowID>& pendingOperations) {
    Diagnostics::Impact impact;
    impact.retainedWindows = static_cast<std::int64_t>(outcome.retainedWindows.size());
    for (const ZelmarVekMinimizedWindowID& window : outcome.retainedWindows) {
        impact.retainedOperations += pendingOperations.contains(window) ? 1 : 0;
    }
    const auto queries = std::to_string(evidence.identityResults.size());

    std::set<Reason> entryReasons;
    std::set<std::string> entryDetails;
    LogLevel entryLevel = LogLevel::debug;
    std::size_t unverified = 0;
    for (const Entry& entry : entries) {
        if (!entry.isUnverified()) {
            continue;
        }
        ++unverified;
        const EntryEvidence role = roleEvidence(entry.role);
        if (entry.isApplicationRoot) {
            entryReasons.insert(Reason{Reason::Kind::applicationRoot});
        }
        if (role.reason) {
            entryReasons.insert(*role.reason);
        }
        if (entry.isApplicationRoot || role.level == LogLevel::error) {
            entryLevel = LogLevel::error;
        }
        entryDetails.insert("root=" + boolText(entry.isApplicationRoot) + ", " + role.roleText +
                            ", native ID not queried");
    }
    const Diagnostics::Scope membership = Diagnostics::Scope::of(Diagnostics::Scope::Kind::membership);
    if (!entryReasons.empty()) {
        diagnostics.record(membership,
                           Diagnostics::Failure{entryReasons, entryLevel,
                                                "entries=" + std::to_string(entries.size()) +
                                                    ", unverifiedEntries=" + std::to_string(unverified) +
                                                    ", nativeIdentityQueries=" + queries + ", removesMissingWindows=" +
                                                    boolText(outcome.removesMissingWindows) + ", entryEvidence=[" +
                                                    joined({entryDetails.begin(), entryDetails.end()}) + "]"},
                           impact);
    } else if (outcome.removesMissingWindows) {
        diagnostics.record(membership, std::nullopt, impact);
    }

    std::set<Reason> identityReasons;
    LogLevel identityLevel = LogLevel::debug;
    std::size_t failed = 0;
    for (const IdentityResult& result : evidence.identityResults) {
        if (result.kind == IdentityResult::Kind::unavailable) {
            identityReasons.insert({Reason::Kind::axError, result.error});
            identityLevel = levelOf(result.error) == LogLevel::error ? LogLevel::error : identityLevel;
            ++failed;
        } else if (result.kind == IdentityResult::Kind::malformed) {
            identityReasons.insert(Reason{Reason::Kind::invalidWindowID});
            identityLevel = LogLevel::error;
            ++failed;
        }
    }
    const Diagnostics::Scope nativeIdentity = Diagnostics::Scope::of(Diagnostics::Scope::Kind::nativeIdentity);
    if (!identityReasons.empty()) {
        const std::size_t shown = std::min<std::size_t>(2, evidence.candidateDescriptions.size());
        const std::vector<std::string> candidates(evidence.candidateDescriptions.begin(),
                                                  evidence.candidateDescriptions.begin() +
                                                      static_cast<std::ptrdiff_t>(shown));
        diagnostics.record(
            nativeIdentity,
            Diagnostics::Failure{
                identityReasons, identityLevel,
                "nativeIdentityQueries=" + queries + ", failedIdentityQueries=" + std::to_string(failed) +
                    ", unverifiedEntries=" + std::to_string(unverified) +
                    ", malformedCapability=" + boolText(outcome.malformedCapability) + ", candidates=[" +
                    joined(candidates) + "], omittedCandidates=" + std::to_string(failed > shown ? failed - shown : 0)},
            impact);
    } else if (outcome.removesMissingWindows) {
        diagnostics.record(nativeIdentity, std::nullopt, impact);
    }

    const bool healthy = outcome.removesMissingWindows && identityReasons.empty();
    const Diagnostics::Scope discoveryTimeout = Diagnostics::Scope::of(Diagnostics::Scope::Kind::discoveryTimeout);
    if (const std::optional<Diagnostics::Failure> timeouts = evidence.timeouts.failure()) {
        diagnostics.record(discoveryTimeout, timeouts, impact);
    } else if (unverified == 0 && healthy) {
        diagnostics.record(discoveryTimeout, std::nullopt, impact);
    }

    const Diagnostics::Scope initialState = Diagnostics::Scope::of(Diagnostics::Scope::Kind::initialWindowState);
    if (evidence.initialWindowState) {
        diagnostics.record(initialState, evidence.initialWindowState, impact);
    } else if (healthy) {
        diagnostics.end(initialState, {Diagnostics::Kind::Case::cleared});
    }
}

} // namespace zelmar
