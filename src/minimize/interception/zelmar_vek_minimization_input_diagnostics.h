#pragma once

// ZelmarVekMinimizationInputDiagnostics: the log of the minimize event tap's lookups (the button hit
// test, the focused-window lookup, the keyboard-type check) and of the system disabling the tap.
//
// - Lookup failures form episodes, one per operation: the first failure is logged, identical
//   repeats are counted, a new message is logged as "changed", and the end (recovery, another
//   recipient, an unavailable target, the tap stopping) is logged once with the totals.
// - Tap-disabled notices are logged the first time per reason, then at most once a minute with
//   cumulative counts, until the tap stops.
// Tap thread only; the sink is called synchronously.

#include "foundation/logging/log_sink.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekMinimizationInputDiagnostics {
public:
    enum class Operation { button, focus, keyboard };
    enum class TapDisableReason { timeout, userInput };

    struct LookupOutcome {
        enum class Kind { succeeded, targetUnavailable, notApplicable, failed };
        Kind kind = Kind::succeeded;
        std::string message;

        static LookupOutcome succeeded() { return {Kind::succeeded, {}}; }
        static LookupOutcome targetUnavailable() { return {Kind::targetUnavailable, {}}; }
        static LookupOutcome notApplicable() { return {Kind::notApplicable, {}}; }
        static LookupOutcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
    };

    using Now = std::function<double()>;
    using Emit = std::function<void(LogLevel, const std::string&)>;

    // `emit` defaults to the "windows" log.
    explicit ZelmarVekMinimizationInputDiagnostics(Now now, Emit emit = {});

    void recordLookup(Operation operation, std::int64_t recipient, const LookupOutcome& outcome);
    void recordTapDisable(TapDisableReason reason, bool attempted);
    void tapStopped();

private:
    struct Episode {
        Uuid id;
        std::int64_t recipient = 0;
        double startedAt = 0;
        std::string message;
        std::int64_t occurrences = 0;
        std::int64_t suppressed = 0;
        LogLevel level = LogLevel::error;
    };
    struct TapDisables {
        Uuid id;
        double startedAt = 0;
        double lastReportedAt = 0;
        std::int64_t occurrences = 0;
        std::int64_t suppressed = 0;
        std::int64_t reenableAttempts = 0;
        bool lastReenableAttempted = false;
    };

    void fail(Operation operation, std::int64_t recipient, const std::string& message);
    void end(Operation operation, const char* state);
    std::string episodeLine(const char* state, Operation operation, const Episode& episode, double now) const;
    std::string tapDisableLine(const char* state, TapDisableReason reason, const TapDisables& record, double now) const;

    Now now_;
    Emit emit_;
    std::map<Operation, Episode> episodes_;
    std::map<TapDisableReason, TapDisables> tapDisables_;
};

} // namespace zelmar
