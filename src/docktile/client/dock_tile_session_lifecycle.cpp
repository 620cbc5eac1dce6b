/*
 * Keeps the progress and the single end of a session behind one mutex, and turns ends and errors
 * into text of limited length. Ends are recorded in finish; recordRequestFailure tries it first
 * and looks at the existing end only when it is refused. Both copy what they need under the lock
 * and call out after releasing it. The text functions at the end use no lifecycle state and work
 * on the values passed to them.
 */
#include "docktile/client/dock_tile_session_lifecycle.h"

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "foundation/text/utf.h"

#include <vector>

namespace zelmar {

namespace {

using Kind = DockTileSessionLifecycle::Reason::Kind;

// Limits count characters, so that no cut ends inside a character of any script.
std::string firstCharacters(std::string_view text, std::size_t limit) {
    return graphemePrefix(text, limit);
}

// Keeps the tail, which finish uses for worker exits, where the last words matter most.
std::string lastCharacters(std::string_view text, std::size_t limit) {
    return graphemeSuffix(text, limit);
}

} // namespace

std::string_view DockTileSessionLifecycle::Reason::text() const {
    switch (kind) {
    case Kind::workerExited:
        return "worker exited";
    case Kind::cancelled:
        return "cancelled";
    case Kind::setupFailed:
        return "setup failed";
    case Kind::connectionInvalidated:
        return "connection invalidated";
    case Kind::connectionInterrupted:
        return "connection interrupted";
    case Kind::requestFailed:
        return "request failed";
    case Kind::launchRejected:
        return "launch rejected";
    case Kind::invalidOutput:
        return "invalid output";
    case Kind::startupTimedOut:
        return "initial artwork timed out";
    case Kind::exitReportTimedOut:
        return "worker exit report timed out";
    case Kind::schedulingFailed:
        return "deadline scheduling failed";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "";
}

std::string_view phaseText(DockTileSessionLifecycle::Phase phase) {
    switch (phase) {
    case DockTileSessionLifecycle::Phase::preparing:
        return "preparing";
    case DockTileSessionLifecycle::Phase::launching:
        return "launching";
    case DockTileSessionLifecycle::Phase::waitingForExit:
        return "waitingForExit";
    }
    return "";
}

DockTileSessionLifecycle::DockTileSessionLifecycle(Url applicationURL,
                                                   std::function<void(const Termination&)> diagnostic)
    : applicationURL_(std::move(applicationURL)), sessionID_(Uuid::random()), diagnostic_(std::move(diagnostic)) {}

// The phase freezes once an end is recorded, so a late launch reply cannot change what the
// termination says. The order of phases is not checked here.
void DockTileSessionLifecycle::advance(Phase phase) {
    std::lock_guard lock(mutex_);
    if (!state_.termination) {
        state_.phase = phase;
    }
}

bool DockTileSessionLifecycle::finish(std::optional<Reason> reason, std::string_view details,
                                      std::optional<DockTileWorkerExit> workerExit) {
    std::optional<Termination> recorded;
    {
        std::lock_guard lock(mutex_);
        // Stored before the early return, so an exit is kept even when no reason is given or
        // another end came first. The call still returns false in those cases.
        if (workerExit) {
            state_.workerExit = std::move(workerExit);
        }
        if (!reason || state_.termination) {
            return false;
        }
        // With 5,000 characters of diagnostics, a worker exit loses the first 904 and keeps the
        // last 4,096. Other reasons keep the beginning of their details.
        state_.termination = Termination{sessionID_, applicationURL_, state_.phase, *reason,
                                         reason->kind == Kind::workerExited ? lastCharacters(details, kDetailsLimit)
                                                                            : firstCharacters(details, kDetailsLimit)};
        recorded = state_.termination;
    }
    // Runs on the copy after the lock is released: the mutex is not recursive, so a callback that
    // asked for phase or termination would otherwise deadlock.
    if (diagnostic_) {
        diagnostic_(*recorded);
    }
    return true;
}

bool DockTileSessionLifecycle::recordRequestFailure(std::string_view details) {
    if (finish(Reason::of(Kind::requestFailed), details)) {
        return true;
    }
    std::optional<Termination> termination;
    std::string stored;
    {
        std::lock_guard lock(mutex_);
        // The termination must be set here: finish was given a reason and refused it, which
        // happens only when an end exists, and an end is never cleared.
        const Kind kind = state_.termination->reason.kind;
        // If an interruption is followed by two request errors, the first is stored and logged and
        // the second is dropped. Both calls return false, since neither recorded the end.
        if ((kind == Kind::connectionInvalidated || kind == Kind::connectionInterrupted) &&
            !state_.additionalRequestFailure) {
            stored = firstCharacters(details, kDetailsLimit);
            state_.additionalRequestFailure = stored;
            termination = state_.termination;
        }
    }
    // Set only when this call stored the text, so the log line is written once, outside the lock.
    if (termination) {
        Loggers::dockTile.log("Dock tile session %{public}s for %{public}s, phase %{public}s, additional request "
                              "failure details: %{public}s",
                              termination->sessionID.uuidString(), applicationURL_.path(),
                              std::string(phaseText(termination->phase)), stored);
    }
    return false;
}

DockTileSessionLifecycle::Phase DockTileSessionLifecycle::phase() const {
    std::lock_guard lock(mutex_);
    return state_.phase;
}

std::optional<DockTileSessionLifecycle::Termination> DockTileSessionLifecycle::termination() const {
    std::lock_guard lock(mutex_);
    return state_.termination;
}

std::optional<DockTileWorkerExit> DockTileSessionLifecycle::workerExit() const {
    std::lock_guard lock(mutex_);
    return state_.workerExit;
}

std::optional<std::string> DockTileSessionLifecycle::additionalRequestFailure() const {
    std::lock_guard lock(mutex_);
    return state_.additionalRequestFailure;
}

// Builds the line from the termination alone. A worker exit with status 3 and the details "bad
// icon" ends in "worker exited: status 3, signalled false bad icon".
void DockTileSessionLifecycle::logTermination(const Termination& termination) {
    std::vector<std::string> parts;
    if (termination.reason.kind == Kind::workerExited) {
        parts.push_back("status " + std::to_string(termination.reason.status) + ", signalled " +
                        (termination.reason.wasSignalled ? "true" : "false"));
    }
    // The details may be a worker's own words: escaped, they stay on this one line.
    std::string_view details = termination.details;
    // Trailing newlines go before the emptiness test, so details made only of newlines add nothing
    // to the line.
    while (details.ends_with('\n')) {
        details.remove_suffix(1);
    }
    if (!details.empty()) {
        parts.push_back(printableExcerpt(details, details.size()));
    }
    std::string extra;
    for (const std::string& part : parts) {
        extra += (extra.empty() ? "" : " ") + part;
    }
    std::string line = "Dock tile session " + termination.sessionID.uuidString() + " for " +
                       termination.applicationURL.path() + ", phase " + std::string(phaseText(termination.phase)) +
                       ", " + std::string(termination.reason.text());
    if (!extra.empty()) {
        line += ": " + extra;
    }
    // A worker exit is quiet only with status 0 and no signal; status 0 with a signal is still
    // logged as an error.
    const bool quiet = termination.reason.kind == Kind::cancelled ||
                       (termination.reason.kind == Kind::workerExited && termination.reason.status == 0 &&
                        !termination.reason.wasSignalled);
    // The line is passed as an argument and not as the format, so a percent sign in a worker's
    // text is not read as a directive.
    Loggers::dockTile.log(quiet ? LogLevel::debug : LogLevel::error, "%{public}s", line);
}

// Walks from the error to the first underlying error of each link, giving text such as "A (1): x
// <- B (2): y". Further underlying errors beside the first are not shown.
std::string dockTileErrorText(const Error& error) {
    // Errors here are values, each holding its cause: a chain always ends, so no error can come
    // round again.
    std::string text;
    int visited = 0;
    for (const Error* current = &error; current && visited < 4;
         current = current->underlying.empty() ? nullptr : &current->underlying.front()) {
        // Only the outermost error, and only when it is a Dock tile failure, gives its raw
        // description; the others give their localized one.
        const std::string description =
            visited == 0 && isDockTileFailure(*current) ? current->description : current->localizedDescription();
        if (visited++ > 0) {
            text += " <- ";
        }
        // Four entries hold at most 4 x (256 + 512) = 3,072 characters of domain and description,
        // which leaves 1,024 of the 4,096 for codes and separators. One long description therefore
        // cannot push out the causes after it.
        text += firstCharacters(current->domain, 256) + " (" + std::to_string(current->code) +
                "): " + firstCharacters(description, 512);
    }
    return firstCharacters(text, DockTileSessionLifecycle::kDetailsLimit);
}

} // namespace zelmar
