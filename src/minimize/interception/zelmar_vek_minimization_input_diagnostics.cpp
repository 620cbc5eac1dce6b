/*
 * Condenses lookup outcomes and tap-disabled notices into a few log lines. recordLookup hands
 * failures to fail, which opens or updates the operation's episode, and hands successes and
 * unavailable targets to end, which closes it. Disable notices have their own record per reason,
 * limited by time instead of by message. tapStopped closes whatever is open in both maps, so the
 * next run starts with fresh identifiers and counts.
 */
#include "minimize/interception/zelmar_vek_minimization_input_diagnostics.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cstdio>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationInputDiagnostics;

const char* rawValue(Diagnostics::Operation operation) {
    switch (operation) {
    case Diagnostics::Operation::button:
        return "button";
    case Diagnostics::Operation::focus:
        return "focus";
    case Diagnostics::Operation::keyboard:
        return "keyboard";
    }
    return "button";
}

const char* rawValue(Diagnostics::TapDisableReason reason) {
    return reason == Diagnostics::TapDisableReason::timeout ? "timeout" : "userInput";
}

std::string elapsed(double now, double startedAt) {
    char text[64];
    // A clock that steps back gives 0.000 instead of a negative time.
    std::snprintf(text, sizeof text, "%.3f", std::max(now - startedAt, 0.0));
    return text;
}

} // namespace

// `now` has no fallback: an empty one would throw at the first failure or disable notice.
ZelmarVekMinimizationInputDiagnostics::ZelmarVekMinimizationInputDiagnostics(Now now, Emit emit)
    : now_(std::move(now)), emit_(std::move(emit)) {
    if (!emit_) {
        emit_ = [](LogLevel level, const std::string& text) { Loggers::windows.log(level, "%{public}s", text); };
    }
}

void ZelmarVekMinimizationInputDiagnostics::recordLookup(Operation operation, std::int64_t recipient,
                                                         const LookupOutcome& outcome) {
    // Runs before the outcome is looked at, so even a notApplicable lookup for another process
    // closes the old episode. An episode therefore has one recipient throughout.
    if (const auto open = episodes_.find(operation); open != episodes_.end() && open->second.recipient != recipient) {
        end(operation, "recipientChanged");
    }
    switch (outcome.kind) {
    case LookupOutcome::Kind::succeeded:
        end(operation, "recovered");
        break;
    case LookupOutcome::Kind::targetUnavailable:
        end(operation, "targetUnavailable");
        break;
    // No lookup was made, which proves neither recovery nor failure, so an open episode stays
    // open.
    case LookupOutcome::Kind::notApplicable:
        break;
    case LookupOutcome::Kind::failed:
        fail(operation, recipient, outcome.message);
        break;
    }
}

void ZelmarVekMinimizationInputDiagnostics::fail(Operation operation, std::int64_t recipient,
                                                 const std::string& message) {
    const double now = now_();
    if (const auto open = episodes_.find(operation); open != episodes_.end()) {
        Episode& episode = open->second;
        ++episode.occurrences;
        // Compared with the latest message only. Failures A, A, B, A log "failed", nothing,
        // "changed", "changed", and end with 4 occurrences and 1 suppressed.
        if (episode.message == message) {
            ++episode.suppressed;
            return;
        }
        episode.message = message;
        emit_(episode.level, episodeLine("changed", operation, episode, now));
        return;
    }
    // A click whose event names no process is the system's business, not a fault of ours.
    const LogLevel level = operation == Operation::button && recipient == 0 ? LogLevel::debug : LogLevel::error;
    // Starts at one occurrence and none suppressed, as this failure is logged itself. The level is
    // stored so that later "changed" lines use it too.
    const Episode& episode =
        episodes_.emplace(operation, Episode{Uuid::random(), recipient, now, message, 1, 0, level}).first->second;
    emit_(level, episodeLine("failed", operation, episode, now));
}

void ZelmarVekMinimizationInputDiagnostics::end(Operation operation, const char* state) {
    const auto open = episodes_.find(operation);
    // Callers report every success, so having no open episode is the normal case and stays silent.
    if (open == episodes_.end()) {
        return;
    }
    // Copied because erasing destroys the entry the line is built from. An episode logged at debug
    // level also ends there, others end as a notice.
    const Episode episode = open->second;
    episodes_.erase(open);
    emit_(episode.level == LogLevel::debug ? LogLevel::debug : LogLevel::notice,
          episodeLine(state, operation, episode, now_()));
}

void ZelmarVekMinimizationInputDiagnostics::recordTapDisable(TapDisableReason reason, bool attempted) {
    const double now = now_();
    auto found = tapDisables_.find(reason);
    if (found == tapDisables_.end()) {
        // The count starts at 0 because the increment below also covers this first notice.
        found = tapDisables_.emplace(reason, TapDisables{Uuid::random(), now, now, 0, 0, 0, false}).first;
    }
    TapDisables& record = found->second;
    ++record.occurrences;
    if (attempted) {
        ++record.reenableAttempts;
    }
    record.lastReenableAttempted = attempted;
    const char* state = nullptr;
    // Notices at 0, 20, 59 and 61 seconds log "disabled" at 0 and "summary" at 61, the latter with
    // 4 occurrences and 2 suppressed. The next summary is due from 121 on; the counts are never
    // reset in between.
    if (record.occurrences == 1) {
        state = "disabled";
    } else if (now - record.lastReportedAt >= 60) {
        state = "summary";
    } else {
        ++record.suppressed;
        return;
    }
    record.lastReportedAt = now;
    emit_(LogLevel::error, tapDisableLine(state, reason, record, now));
}

void ZelmarVekMinimizationInputDiagnostics::tapStopped() {
    for (const Operation operation : {Operation::button, Operation::focus, Operation::keyboard}) {
        end(operation, "tapStopped");
    }
    // Unlike a lookup episode, which may have ended earlier, a disable record lasts until here and
    // is reported with its totals even after a single notice.
    const double now = now_();
    for (const TapDisableReason reason : {TapDisableReason::timeout, TapDisableReason::userInput}) {
        const auto found = tapDisables_.find(reason);
        if (found == tapDisables_.end()) {
            continue;
        }
        const TapDisables record = found->second;
        tapDisables_.erase(found);
        emit_(LogLevel::notice, tapDisableLine("tapStopped", reason, record, now));
    }
}

std::string ZelmarVekMinimizationInputDiagnostics::episodeLine(const char* state, Operation operation,
                                                               const Episode& episode, double now) const {
    return std::string("Minimization input: ") + state + ", operation=" + rawValue(operation) + ", " +
           "recipient=" + std::to_string(episode.recipient) + ", episode=" + episode.id.uuidString() + ", " +
           "elapsed=" + elapsed(now, episode.startedAt) + " s, " +
           "occurrences=" + std::to_string(episode.occurrences) + ", suppressed=" + std::to_string(episode.suppressed) +
           ", " + "failedLookupDisposition=" + (operation == Operation::button ? "passThrough" : "noTarget") +
           ", details={" + episode.message + "}";
}

std::string ZelmarVekMinimizationInputDiagnostics::tapDisableLine(const char* state, TapDisableReason reason,
                                                                  const TapDisables& record, double now) const {
    // Skipped attempts are derived, not stored: 5 occurrences with 3 attempts give 2.
    return std::string("Minimization event tap: ") + state + ", reason=" + rawValue(reason) +
           ", episode=" + record.id.uuidString() + ", " + "elapsed=" + elapsed(now, record.startedAt) + " s, " +
           "occurrences=" + std::to_string(record.occurrences) + ", suppressed=" + std::to_string(record.suppressed) +
           ", " + "reenableAttempts=" + std::to_string(record.reenableAttempts) +
           ", reenableSkipped=" + std::to_string(record.occurrences - record.reenableAttempts) + ", " +
           "lastReenableAttempted=" + (record.lastReenableAttempted ? "true" : "false");
}

} // namespace zelmar
